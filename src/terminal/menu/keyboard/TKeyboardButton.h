#pragma once
// One key of the on-screen keyboard: a face picture with up to three glyphs (main, shift and alt)
// or an icon in place of the main glyph, a pressed look, an enabled state and the codes the
// keyboard sends for it. A drawing component of the station's own kind: the keyboard widget
// creates, places, hit-tests and draws its keys and is their parent widget, so a key's x and y are
// relative to the keyboard. The key decides nothing about input; the keyboard reads its codes.
//
// Threads: the setters run in the main loop's GUI step or while the GUI loads, Draw on the draw
// thread; the application's GUI lock keeps them apart.
#include "gui/TGuiComponent.h"

#include <SDL_pixels.h>

#include <cstdint>
#include <string>

class Tlabel;
typedef struct _TTF_Font TTF_Font;
namespace gcn {
class Widget;
}

// The pictures and fonts every key of a keyboard shares; the keyboard loads them and keeps them.
struct KeyboardResources {
    SDL_Texture* keyFace = nullptr;       // "KeyboardKey.png"; a disabled key draws it half-transparent
    SDL_Texture* pressedFace = nullptr;   // "KeyboardKeyPressed.png"
    SDL_Texture* arrow = nullptr;         // "KeyboardDownArrow.png"
    SDL_Texture* penguin = nullptr;       // "LinuxPenguin.png", the Windows key's icon
    SDL_Rect keySource{0, 0, 0, 0};       // the whole key face
    TTF_Font* largeFont = nullptr;
    TTF_Font* smallFont = nullptr;
};

class TKeyboardButton : public TGuiComponent {
public:
    static constexpr int kDisabledAlpha = 128;
    // Alignment of the glyphs (SetAlign).
    enum Align : int { ALIGN_LEFT = -1, ALIGN_CENTRE = 0, ALIGN_RIGHT = 1 };

    TKeyboardButton(gcn::Widget* parentWidget, SDL_Renderer* renderer, const KeyboardResources& resources,
                    const std::string& symbol, int x, int y, int w, int h, bool disabled, const std::string& id);
    ~TKeyboardButton() override;

    void Draw() override;
    // Relative to the parent widget as well.
    void SetX(int x) override;
    void SetY(int y) override;

    void SetCode(int32_t code) { mCode = code; }
    void SetShiftCode(int32_t code) { mShiftCode = code; }
    void SetAltCode(int32_t code) { mAltCode = code; }
    int32_t GetCode() const { return mCode; }
    int32_t GetShiftCode() const { return mShiftCode; }
    int32_t GetAltCode() const { return mAltCode; }

    // A key the layout disabled never becomes enabled. The glyphs take the key's colour when
    // enabled, else grey; the face changes at once.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return mEnabled; }
    bool IsLetter() const { return mLetter; }
    bool IsUpperCase() const { return mUpperCase; }
    // The face of the new state is taken at once unless a change waits for the next frame; it
    // becomes the waiting change in any case, so a press and a release between two frames still
    // show the pressed face for one frame.
    void SetPressed(bool pressed);
    bool IsPressed() const { return mPressed; }
    void SetShiftSymbol(const std::string& text);
    void SetAltSymbol(const std::string& text);
    void SetAlign(int align);
    int GetAlign() const { return mAlign; }
    void SetFont(TTF_Font* font);
    // The main glyph takes it at once; the shift and alt glyphs at the next SetEnabled.
    void SetTextColour(SDL_Color colour);
    SDL_Color GetTextColour() const { return mTextColour; }
    void SetModifierSource(const int* source) { mpModifierSource = source; }
    void SetLetter(bool letter);
    // The icon in place of the main glyph, at scale times the size that fits the key, turned by angle
    // degrees; the disabled icon (may be null) is drawn half-transparent for a disabled key.
    void SetIcon(SDL_Texture* icon, SDL_Texture* disabledIcon, float scale, float angle);
    void SetKeyScale(float scale);
    float GetKeyScale() const { return mKeyScale; }
    void SetIconFlip(int flip) { mIconFlip = flip; }
    int GetIconFlip() const { return mIconFlip; }

    const std::string& GetSymbol() const { return mSymbol; }
    const std::string& GetShiftSymbol() const { return mShiftSymbol; }
    const std::string& GetAltSymbol() const { return mAltSymbol; }
    bool HasShiftSymbol() const { return mHasShiftSymbol; }
    bool HasAltSymbol() const { return mHasAltSymbol; }
    Tlabel* GetMainLabel() const { return mpMainLabel; }
    Tlabel* GetShiftLabel() const { return mpShiftLabel; }
    Tlabel* GetAltLabel() const { return mpAltLabel; }
    SDL_Texture* GetIcon() const { return mpIcon; }
    SDL_Rect GetIconRect() const { return mIconRect; }
    float GetIconAngle() const { return mIconAngle; }
    float GetIconScale() const { return mIconScale; }
    // The face in use and the one waiting for the next frame (null when none waits).
    SDL_Texture* GetFace() const { return mpTexture; }
    SDL_Texture* GetPendingFace() const { return mpPendingFace; }
    // The face the state calls for.
    SDL_Texture* FaceForState() const;
    // The key's place relative to the keyboard.
    int GetRelativeX() const { return mRelX; }
    int GetRelativeY() const { return mRelY; }

private:
    Tlabel* MakeLabel(const std::string& text, TTF_Font* font, const std::string& suffix);
    void ApplyAlign();
    void LayoutIcon();
    void ShowCase(bool upper);

    const KeyboardResources& mResources;
    int32_t mCode = 0;
    int32_t mShiftCode = 0;
    int32_t mAltCode = 0;
    const int* mpModifierSource = nullptr;
    bool mEnabled = false;
    bool mDisabledByLayout = false;
    bool mUpperCase = false;
    bool mHasShiftSymbol = false;
    bool mHasAltSymbol = false;
    bool mLetter = false;
    std::string mSymbol;
    std::string mShiftSymbol;
    std::string mAltSymbol;
    Tlabel* mpMainLabel = nullptr;    // children of the key, deleted with it
    Tlabel* mpShiftLabel = nullptr;
    Tlabel* mpAltLabel = nullptr;
    gcn::Widget* mpParentWidget = nullptr;
    SDL_Texture* mpIcon = nullptr;
    SDL_Texture* mpIconDisabled = nullptr;
    SDL_Texture* mpPendingFace = nullptr;
    SDL_Rect mIconSource{0, 0, 0, 0};
    SDL_Rect mIconRect{0, 0, 0, 0};
    float mIconAngle = 0.0f;
    float mIconScale = 1.0f;
    int mIconFlip = 0;
    SDL_Color mTextColour{255, 255, 255, 255};
    bool mPressed = false;
    int mAlign = ALIGN_CENTRE;
    float mKeyScale = 1.0f;
};
