#pragma once
// The operator menu's touch keyboard: a strip as wide as the screen that slides in at the bottom
// (or, once the operator moved it, the top) edge so that the setup panels' fields can be filled in
// on a touch screen. Its keys, glyphs, sizes and codes come from "KeyboardLayout.xml" in the
// resource directory, shrunk in one proportion on a screen narrower than the layout was drawn for
// (keyboard::FitToScreenWidth), so that every key stays on it. A touched key goes into the
// application's ordinary event path as an SDL key-down event, and as a key-up when the finger
// lifts or slides off, so the focused text field gets it like a key of a real keyboard; the
// events carry the on-screen keyboard's mark, which
// keeps the station's own service keys (Escape, the F-keys) out of its reach. Every key is also
// posted as "screenKeyboardKeyPressed" or "screenKeyboardKeyReleased" to every queue. Shift, Caps
// Lock, Ctrl, Alt, AltGr, Windows and Fn latch. Three control keys sit at the right: move to the
// other edge, close, and the service console.
//
// "ToggleKeyboard" (queue 0): 0 toggle, 1 show, -1 hide, 2 hexadecimal entry (only 0-9, a-f
// and the editing keys, Caps latched), -2 normal entry. A slide lasts 700 ms and eases
// logarithmically; one turned around mid-way goes on from where the keyboard is.
//
// Threads: Load and the drawing on the draw thread, touches and the action handler in the main
// loop's GUI step; the application's GUI lock keeps them apart.
#include "app/MenuLayer.h"
#include "gui/comp/TStyleContainer.h"
#include "menu/keyboard/KeyboardLayoutFile.h"
#include "menu/keyboard/TKeyboardButton.h"

#include <guichan/mouselistener.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TKeyboard : public TStyleContainer, public gcn::MouseListener, public station::IOnScreenKeyboard {
public:
    static constexpr int kMaxRows = 6;
    static constexpr uint32_t kSlideMs = 700;
    static constexpr int kMoveCode = -1;
    static constexpr int kCloseCode = -2;
    static constexpr int kConsoleCode = -3;

    // Slide states (GetSlideState).
    enum SlideState : int { HIDDEN = 0, SLIDING_IN = 1, SHOWN = 2, SWITCHING_EDGES = 3, SLIDING_OUT = 4, OTHER = 5 };

    // Not focusable, no font; the menu GUI passes (0, ScreenH, ScreenW, 0).
    TKeyboard(gcn::Container* parent, int x, int y, int width, int height);
    ~TKeyboard() override;

    gcn::Widget& Widget() override { return *this; }
    // The menu layer's entry: Load, whose result the menus do not need.
    void LoadLayout() override { Load(); }
    // Reads the layout file and builds the keys; false on success, true on failure. A broken file
    // (not XML, a missing required attribute, a key without name or symbol, a colour of fewer than
    // three numbers, a seventh row) or a font that cannot be opened fails with one log line and
    // leaves the keyboard without keys, never shown.
    bool Load();

    // The mouse listener: one touch at a time; every press, drag and release is consumed.
    void mousePressed(gcn::MouseEvent& event) override;
    void mouseDragged(gcn::MouseEvent& event) override;
    void mouseReleased(gcn::MouseEvent& event) override;
    // Keys that reach the keyboard are consumed.
    void keyPressed(gcn::KeyEvent& event) override;
    void keyReleased(gcn::KeyEvent& event) override;

    // The enabled key under (x, y), relative to the keyboard, or a shown control key; else null.
    TKeyboardButton* KeyAt(int x, int y) const;
    // A touch (down) or lift (up) of the key.
    void HandleKey(TKeyboardButton* key, bool down);
    // The first key with the id, else the control key with it; null when none.
    TKeyboardButton* FindKey(const std::string& id) const;

    // Shows when hidden, hides when shown, turns a running slide around.
    void Toggle();
    // The "ToggleKeyboard" handler.
    void OnToggleKeyboard(const std::string& name, void* data, void* user);
    void ShowHex();
    void ShowNormal();
    // The move key's switch to the other screen edge.
    void SwitchDock();
    int GetSlideState() const;
    // The state of a keyboard of height h on a screen of height s, by its visibility and slide path.
    static int SlideStateOf(bool visible, bool sliding, int from, int to, int s, int h);
    // The time into the new path C -> D at which the running slide's eased position is reached,
    // clamped to the slide's length.
    double SlideTimeOffset(int c, int d) const;
    // The eased share of the way, t seconds into a slide.
    static double Ease(double seconds);

    // The widget library's per-frame step (the slide) and the drawing (the swap of the control keys,
    // the background, the keys).
    void drawLogic(gcn::Graphics* graphics) override;
    void draw(gcn::Graphics* graphics) override;
    // While visible the keyboard belongs to any modal focus, so a modal panel never shuts it out.
    bool isModalFocused() const override;
    bool isModalMouseInputFocused() const override;

    const std::vector<TKeyboardButton*>& GetKeys() const { return mKeys; }
    TKeyboardButton* GetMoveKey() const { return mpMoveKey; }
    TKeyboardButton* GetCloseKey() const { return mpCloseKey; }
    TKeyboardButton* GetConsoleKey() const { return mpConsoleKey; }
    int GetRowY(int row) const { return mRowY[row]; }
    int GetRowHeight(int row) const { return mRowHeight[row]; }
    int GetRowKeyCount(int row) const { return mRowKeyCount[row]; }
    int GetRowsBottom() const { return mRowsBottom; }
    int GetMargin() const { return mMargin; }
    int GetModifierState() const { return mModifierState; }
    bool IsDockedAtBottom() const { return mDockedAtBottom; }
    bool IsSliding() const { return mSliding; }
    bool IsDockSwapRunning() const { return mDockSwapRunning; }
    int GetSlideFrom() const { return mSlideFrom; }
    int GetSlideTo() const { return mSlideTo; }
    TKeyboardButton* GetPressedKey() const { return mpPressedKey; }
    // True after a successful Load: the keyboard has its keys and hears "ToggleKeyboard".
    bool IsLoaded() const { return mLoaded; }

private:
    void Build(const keyboard::LayoutDef& layout);
    void ClearKeys();
    void ReleasePressedKey();
    void StartSlide(int from, int to, uint32_t start);
    // The new path of a running slide turned around.
    void TurnAround(int from, int to);
    void SwapStep();
    int ScreenHeight() const;
    // "ScreenW", else the width the keyboard was made with.
    int ScreenWidth() const;
    void SetModifierLook();

    KeyboardResources mResources;
    std::vector<TKeyboardButton*> mKeys;   // owned
    TKeyboardButton* mpMoveKey = nullptr;  // owned
    TKeyboardButton* mpCloseKey = nullptr;
    TKeyboardButton* mpConsoleKey = nullptr;
    int mRowY[kMaxRows] = {};
    int mRowHeight[kMaxRows] = {};
    int mRowKeyCount[kMaxRows] = {};
    int mVerticalSpacing = 0;
    int mHorizontalSpacing = 0;
    TKeyboardButton* mpPressedKey = nullptr;
    bool mPressedIsModifier = false;
    bool mPointerDown = false;
    int mModifierState = 0;
    int mMargin = 0;
    int mSavedModifierState = 0;
    int mRowsBottom = 0;
    bool mSliding = false;
    uint32_t mSlideStart = 0;
    int mSlideFrom = 0;
    int mSlideTo = 0;
    bool mDockSwapRunning = false;
    uint32_t mDockSwapStart = 0;
    bool mDockedAtBottom = true;
    bool mLoaded = false;
    bool mHandlerRegistered = false;   // "ToggleKeyboard", once for every load
    int mScreenHeight = 0;   // the screen height when the parameter is missing
};
