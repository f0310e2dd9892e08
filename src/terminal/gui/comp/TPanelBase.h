#pragma once
// The base of the station's panels: the operator menu's panels (through TMenuPanelBase), the PIN
// dialog and the player screen's panels. A styled container that fades in and out over 200 ms on
// the draw thread with hooks at the start and end of each fade, applies its opacity to everything
// drawn inside it, keeps a small list of numbered entries, builds labels for its subclasses, and
// shares with every other panel the modules looked up by name, the currency text, the operator
// menu's language and the panel background pictures.
//
// Widget factories for the subclasses, fifteen of them, each virtual so that a subclass's form
// (the menu panels' click sound) also reaches the buttons the other factories make: the basic ones
// at panel coordinates (radio buttons, buttons, glyph buttons, confirmation buttons, text-image and
// state buttons), the "At" ones at coordinates of the panel's parent, and the screen and track ones
// whose pictures are cut out of the betting area's skins (ISkinSource, filled by the application),
// so they sit seamlessly on the skin. Labels come from the class-wide AddLabel. The panel owns what
// its factories make; a label goes with the container it was put in.
//
// Key navigation: the buttons of the factories (not radio or state buttons) and the widgets the
// subclasses append to mActionElements are walked with the player keyboard's keys ("btnPayout"
// back, "btnGameSelect" forward, "btnSpin" presses, "btnGambleBlack"/"btnGambleRed" step a slider)
// by the default action of a panel.
//
// A modal panel (SetModal) asks the GUI for the modal focus ("requestGUICHAN_MODAL_FOCUS", the
// panel as value) when it is shown and gives it back ("releaseGUICHAN_MODAL_FOCUS") when it hides.
//
// Threads: built on the draw thread. Show, Hide and SetVisible may be called from the main loop or
// the draw thread; the fade starts and steps, draw, drawLogic and the "OnMenuLanguageChange"
// handler (queue 1) run on the draw thread. The main loop and the draw thread take turns on the
// GUI lock, so the panel keeps no lock of its own; the fade flags are written on the draw thread.
#include "gui/TAnimation.h"
#include "gui/comp/TStyleContainer.h"

#include <guichan/color.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gcn {
class Font;
class Image;
class Label;
class TImage;
} // namespace gcn
class ISkinSource;
namespace wsfwk_sdl2 {
class TAppModule;
}
class TActionElement;
class TStyleButton2;
class TStyleConfirmButton2;
class TStyleLabel;
class TStyleRadioButton;
class TStyleStateButton;

class TPanelBase : public TStyleContainer {
public:
    static constexpr int64_t kFadeMs = 200;

    // Added to the parent at (x, y) with that size, hidden (without fade), opacity 255. The first
    // panel that finds them missing looks up the modules, reads the currency text and the menu
    // language and loads the shared pictures.
    TPanelBase(gcn::Container* parent, int x, int y, int width, int height);
    ~TPanelBase() override;

    // The container drawn with the panel's opacity multiplied into the graphics' alpha.
    void draw(gcn::Graphics* graphics) override;
    // The fade step, then the children's.
    void drawLogic(gcn::Graphics* graphics) override;

    // Key navigation over mActionElements (the header's comment); other ids do nothing.
    void action(const gcn::ActionEvent& event) override;

    // Shows or hides at once, without fade and without hooks. Shown while no fade runs, the panel is
    // opaque (also after a faded hide). Showing a panel that stays unseen because an ancestor is
    // hidden starts a fading show as well.
    virtual void SetVisible(bool visible);
    // Fading show: refused (0, nothing done) when the panel is visible or already fading in.
    // Otherwise the widget is visible at once, moves to the top of its parent, takes the focus and
    // re-reads its captions; the fade starts on the draw thread. Always 0.
    virtual int Show();
    // Fading hide: refused when the panel is hidden or already fading out; the panel stays visible
    // until its fade-out ends. Always 0.
    virtual int Hide();
    virtual void OnShowBegin() {}
    virtual void OnShowEnd() {}
    virtual void OnHideBegin() {}
    virtual void OnHideEnd() {}
    // Subclasses set their captions in the menu language here; run by every accepted Show and by
    // "OnMenuLanguageChange".
    virtual void SetCaptions() {}

    // Four pictures of a button: normal, highlight, pressed, disabled (any may be null).
    struct ButtonImageSet {
        gcn::TImage* normal = nullptr;
        gcn::TImage* highlight = nullptr;
        gcn::TImage* pressed = nullptr;
        gcn::TImage* disabled = nullptr;
    };

    // A new picture holding that rectangle of the image (a texture image); the part outside the
    // image stays transparent. Null without a renderer or for an image that is no texture. Its
    // first holder (SetImage... of a widget) owns it. Draw thread.
    static gcn::TImage* CropTexture(gcn::Image* texture, int x, int y, int width, int height, int blendCode);

    // ---- widget factories, in slot order -----------------------------------------------------
    // Every factory makes the panel the widget's key and action listener, shows the widget and adds
    // it to the panel. images may be null (no pictures); caption2 is the second caption line, drawn
    // only with a player keyboard; the caption colour opaque white is black in the QUENDO layout.

    // "At": x, y in the panel's parent; the caption offset, and the font when given.
    virtual TStyleRadioButton* AddRadioButtonAt(const std::string& id, const std::string& caption,
                                                const std::string& group, int x, int y, int width, int height,
                                                const ButtonImageSet* images, gcn::Font* font, int dx, int dy,
                                                const gcn::Color& colour);
    // The glyph form takes only the normal and pressed pictures of images (required).
    virtual TStyleRadioButton* AddGlyphRadioButtonAt(const std::string& id, const std::string& caption,
                                                     const std::string& group, int x, int y, int width, int height,
                                                     const ButtonImageSet* images, const std::string& glyphFont,
                                                     int dx, int dy);
    // Screen and track radio buttons: x, y on the screen; normal, pressed and disabled pictures are
    // that rectangle of the board view's (Screen) or the racetrack view's (Track) skins (a missing
    // skin leaves its picture empty); caption offset always; the font when given.
    // blendMode: gui/BlendModeCode.h.
    virtual TStyleRadioButton* AddScreenRadioButton(const std::string& id, const std::string& caption,
                                                    const std::string& group, int x, int y, int width, int height,
                                                    gcn::Font* font, int dx, int dy, const gcn::Color& colour,
                                                    int blendMode);
    virtual TStyleRadioButton* AddTrackRadioButton(const std::string& id, const std::string& caption,
                                                   const std::string& group, int x, int y, int width, int height,
                                                   gcn::Font* font, int dx, int dy, const gcn::Color& colour,
                                                   int blendMode);
    // Basic radio buttons: not in key navigation, no click sound, image border 10 (TrueType form).
    virtual TStyleRadioButton* AddRadioButton(const std::string& id, const std::string& caption,
                                              const std::string& group, int x, int y, int width, int height,
                                              const ButtonImageSet* images, const gcn::Color& colour);
    virtual TStyleRadioButton* AddGlyphRadioButton(const std::string& id, const std::string& caption,
                                                   const std::string& group, int x, int y, int width, int height,
                                                   const ButtonImageSet* images, const std::string& glyphFont);
    // Screen buttons: as the screen radio buttons; the caption offset only when dx or dy is not 0.
    virtual TStyleButton2* AddScreenButton(const std::string& id, const std::string& caption, int x, int y, int width,
                                           int height, const std::string& caption2, gcn::Font* font, int dx, int dy,
                                           const gcn::Color& colour, int blendMode);
    // Cut with blend mode 1; neither offset nor font.
    virtual TStyleButton2* AddScreenGlyphButton(const std::string& id, const std::string& caption, int x, int y,
                                                int width, int height, const std::string& caption2,
                                                const std::string& glyphFont);
    // Cut with blend mode 1.
    virtual TStyleConfirmButton2* AddScreenConfirmButton(const std::string& id, const std::string& caption, int x,
                                                         int y, int width, int height, const std::string& caption2,
                                                         gcn::Font* font, int dx, int dy, const gcn::Color& colour);
    // The caption offset always.
    virtual TStyleButton2* AddTrackButton(const std::string& id, const std::string& caption, int x, int y, int width,
                                          int height, const std::string& caption2, gcn::Font* font, int dx, int dy,
                                          const gcn::Color& colour, int blendMode);
    // Basic buttons, all in key navigation: click sound "button_press.wav"; image border 10 for
    // AddButton; a confirmation button asks "Confirm?" and answers "OK!".
    virtual TStyleButton2* AddButton(const std::string& id, const std::string& caption, int x, int y, int width,
                                     int height, const ButtonImageSet* images, const std::string& caption2,
                                     const gcn::Color& colour);
    virtual TStyleButton2* AddGlyphButton(const std::string& id, const std::string& caption, int x, int y, int width,
                                          int height, const ButtonImageSet* images, const std::string& caption2,
                                          const std::string& glyphFont);
    virtual TStyleConfirmButton2* AddConfirmButton(const std::string& id, const std::string& caption, int x, int y,
                                                   int width, int height, const ButtonImageSet* images,
                                                   const std::string& caption2, const gcn::Color& colour);
    // The caption is the text image of textId in the current language (a plain caption below 1).
    virtual TStyleButton2* AddTextImageButton(const std::string& id, const std::string& caption, int x, int y,
                                              int width, int height, int textId);
    // The state pictures of textId in the current language; not in key navigation.
    virtual TStyleStateButton* AddStateButton(const std::string& id, const std::string& name, int x, int y,
                                              int width, int height, int textId);

    // A shown label at that rectangle (height + 1) with the text and foreground colour, in the font
    // when given, added to the container; it is deleted when the container is.
    static TStyleLabel* AddLabel(gcn::Container* container, const std::string& text, int x, int y, int width,
                                 int height, const gcn::Color& colour, gcn::Font* font = nullptr);
    // The same in the panel.
    TStyleLabel* AddLabel(const std::string& text, int x, int y, int width, int height, const gcn::Color& colour)
    {
        return AddLabel(this, text, x, y, width, height, colour, nullptr);
    }

    // ---- key navigation ------------------------------------------------------------------------
    // Stores the index; no element is told.
    void SelectElement(int index) { mSelectedElement = index; }
    int GetSelectedElement() const { return mSelectedElement; }
    const std::vector<TActionElement*>& GetActionElements() const { return mActionElements; }
    // The widget that has the focus in the focus handler the widget is attached to; null when it
    // is attached to none.
    static gcn::Widget* GetFocusedWidget(gcn::Widget* widget);

    // The skins the screen and track buttons are cut from (not owned; null: none).
    static void SetSkinSource(const ISkinSource* source);
    static const ISkinSource* GetSkinSource();

    // Numbered entries (value and text, the text mirrored into a label when there is one).
    void AddEntry(int id, int value, const std::string& text, gcn::Label* label);
    void SetEntryValue(int id, int value);
    int GetEntryValue(int id) const;
    void SetEntryText(int id, const std::string& text);
    std::string GetEntryText(int id) const;

    void SetModal(bool modal) { mModal = modal; }
    bool IsModal() const { return mModal; }
    int GetAlpha() const { return mAlpha; }
    bool IsShowing() const { return mShowing; }
    bool IsHiding() const { return mHiding; }

    // ---- shared by every panel ---------------------------------------------------------------
    struct Shared {
        wsfwk_sdl2::TAppModule* langMessages = nullptr;    // "LangMessages1"
        wsfwk_sdl2::TAppModule* adminKeySystem = nullptr;  // "AdminKeySystem1"
        wsfwk_sdl2::TAppModule* counterSystem = nullptr;   // "CounterSystem1"
        wsfwk_sdl2::TAppModule* systemDevices = nullptr;   // "SystemDevices1"
        wsfwk_sdl2::TAppModule* moneyAcceptor = nullptr;   // "MoneyAcceptor1"
        wsfwk_sdl2::TAppModule* jackpotClient = nullptr;   // "JackpotClient1"
        wsfwk_sdl2::TAppModule* dbManager = nullptr;       // "DBManager1"
        wsfwk_sdl2::TAppModule* gameSA = nullptr;          // "GameSA1"
        wsfwk_sdl2::TAppModule* bets = nullptr;            // "Bets1"
        wsfwk_sdl2::TAppModule* gameClient = nullptr;      // "GameClient1"
        wsfwk_sdl2::TAppModule* hid = nullptr;             // "HID1"
        wsfwk_sdl2::TAppModule* rngManager = nullptr;      // "RNGManager1"
        std::string currency;                              // "BILL_CURRENCY"
        int menuLanguage = -1;                             // "MENU_LANGUAGE"; -1 the current language
        // Background pictures of the panels, each held once for all of them.
        gcn::TImage* adminPanelImage = nullptr;            // "AdminPanel2.png"
        gcn::TImage* countersPanelImage = nullptr;         // "CountersPanel2.png"
        gcn::TImage* keyProgrammPanelImage = nullptr;      // "KeyProgrammPanel2.png", only when the file exists
        gcn::TImage* otherStationsPanelImage = nullptr;    // "OtherStationsPanel2.png"
        gcn::TImage* powerPanelImage = nullptr;            // "PowerPanel2.png"
        gcn::TImage* setupPanelImage = nullptr;            // "SetupPanel2.png"
        gcn::TImage* payPanelImage = nullptr;              // "PayPanel2.png"
        gcn::TImage* logPanelImage = nullptr;              // "SetupPanel2.png" again, for the log viewers
        gcn::TImage* msgPanelImage = nullptr;              // "MsgPanel.png"
        // Button pictures, given back (and forgotten) when the last panel goes.
        ButtonImageSet smallButtonImages;                  // "smallButtonN.png", ...H, ...P, ...D
        ButtonImageSet bigButtonImages;                    // "bigButton..."
        ButtonImageSet longButtonImages;                   // "longButton..."
        ButtonImageSet playerSelectImages;                 // "PlayerSelectButtonN.png", ...H, ...P, ...D
        int panelCount = 0;
        // The menu panels' message boxes' font ("FONT_SZ_MSG_BOX"), made by the first menu panel.
        std::shared_ptr<gcn::Font> messageBoxFont;
    };
    static Shared& Common();
    static wsfwk_sdl2::TAppModule* GetModule(wsfwk_sdl2::TAppModule* Shared::*member) { return Common().*member; }
    static const std::string& GetCurrency() { return Common().currency; }
    static int GetMenuLanguage() { return Common().menuLanguage; }
    static void SetMenuLanguage(int language) { Common().menuLanguage = language; }
    static gcn::TImage* GetAdminPanelImage() { return Common().adminPanelImage; }
    static gcn::TImage* GetPayPanelImage() { return Common().payPanelImage; }
    // A player keyboard is connected: buttons show their second caption line (the key's name). A
    // panel made before the key deck was loaded asks again when it opens.
    static bool HasPlayerKeyboard();
    static gcn::TImage* GetMsgPanelImage() { return Common().msgPanelImage; }
    static const ButtonImageSet& GetSmallButtonImages() { return Common().smallButtonImages; }
    static const ButtonImageSet& GetBigButtonImages() { return Common().bigButtonImages; }
    static const ButtonImageSet& GetLongButtonImages() { return Common().longButtonImages; }
    static const ButtonImageSet& GetPlayerSelectImages() { return Common().playerSelectImages; }
    // Gives the shared pictures back and forgets the modules and texts (the GUI's unload; tests).
    static void ResetShared();

protected:
    // Takes a widget that this panel's factories or AddLabel made off its container, out of the key
    // navigation, and deletes it (panels that rebuild part of themselves on a showing).
    void DestroyWidget(gcn::Widget* widget);
    void StartShowFade();
    void FinishShowFade();
    void StartHideFade();
    void FinishHideFade();

    gcn::Widget* mpFocusWidget = nullptr;
    // The selectable widgets in the order they were added (not owned).
    std::vector<TActionElement*> mActionElements;
    int mSelectedElement = 0;
    int mAlpha = 255;
    bool mShowing = false;
    bool mHiding = false;

private:
    struct Entry {
        int id = 0;
        int value = 0;
        std::string text;
        gcn::Label* label = nullptr;
    };
    void StartFade(bool fadeIn);
    // The first selectable element walking from the selection by the steps, or -1.
    int NextSelectable(bool forward) const;
    // What every factory does last: listeners, shown, added at (x, y), owned by the panel.
    template <typename W>
    W* Adopt(std::unique_ptr<W> widget, int x, int y);
    // The normal, pressed (hover skin) and disabled pictures of a skin rectangle, none highlighted.
    static ButtonImageSet SkinCrops(bool track, int x, int y, int width, int height, int blendMode);
    TStyleButton2* AddSkinButton(bool track, const std::string& id, const std::string& caption, int x, int y,
                                 int width, int height, const std::string& caption2, gcn::Font* font, int dx, int dy,
                                 bool offsetAlways, const gcn::Color& colour, int blendMode);
    TStyleRadioButton* AddSkinRadioButton(bool track, const std::string& id, const std::string& caption,
                                          const std::string& group, int x, int y, int width, int height,
                                          gcn::Font* font, int dx, int dy, const gcn::Color& colour, int blendMode);
    // Runs the call on the draw thread while the panel lives.
    void OnDrawThread(void (TPanelBase::*step)());

    TAnimation mFade{kFadeMs, 0, 0.0f, 255.0f};
    std::vector<Entry> mEntries;
    // What the factories made, deleted with the panel.
    std::vector<std::unique_ptr<gcn::Widget>> mMadeWidgets;
    bool mModal = false;
    // Deferred fade starts hold it weakly: a panel gone before its draw-thread step is skipped.
    std::shared_ptr<TPanelBase*> mSelf;
};
