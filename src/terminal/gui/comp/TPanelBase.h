#pragma once
// The base of the station's panels: the operator menu's panels (through TMenuPanelBase), the PIN
// dialog and the player screen's panels. A styled container that fades in and out over 200 ms on
// the draw thread with hooks at the start and end of each fade, applies its opacity to everything
// drawn inside it, keeps a small list of numbered entries, builds labels for its subclasses, and
// shares with every other panel the modules looked up by name, the currency text, the operator
// menu's language and the panel background pictures.
//
// Widget factories for the subclasses: labels (in the panel or in a container of it), buttons with
// a picture set, radio buttons placed by screen position, and screen and track buttons whose
// pictures are cut out of the betting area's skins (ISkinSource, filled by the application), so
// they sit seamlessly on the skin. The panel owns what its factories make.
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
class TStyleButton2;
class TStyleLabel;
class TStyleRadioButton;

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

    // Shows or hides at once, without fade and without hooks. Showing a panel that stays unseen
    // because an ancestor is hidden starts a fading show as well.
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

    // A shown label at that rectangle (height + 1) with the text and foreground colour; the panel
    // owns it as its child.
    TStyleLabel* AddLabel(const std::string& text, int x, int y, int width, int height, const gcn::Color& colour);
    // The same in a container of the panel (the panel itself when null), in the font when given.
    TStyleLabel* AddLabel(gcn::Container* container, const std::string& text, int x, int y, int width, int height,
                          const gcn::Color& colour, gcn::Font* font);

    // Four pictures of a button: normal, highlight, pressed, disabled (any may be null).
    struct ButtonImageSet {
        gcn::TImage* normal = nullptr;
        gcn::TImage* highlight = nullptr;
        gcn::TImage* pressed = nullptr;
        gcn::TImage* disabled = nullptr;
    };
    // A TrueType button with the action id at that rectangle, the pictures when given, the second
    // caption line (shown only with a player keyboard) and the click sound "button_press.wav"; the
    // panel hears its actions and keys and owns it. In the QUENDO layout a white caption is black.
    TStyleButton2* AddButton(const std::string& id, const std::string& caption, int x, int y, int width, int height,
                             const ButtonImageSet* images, const std::string& caption2, const gcn::Color& colour);

    // A radio button of the group at a screen position (made panel coordinates by subtracting the
    // panel's position on the screen), with the pictures given (any may be null), the caption in the
    // font (the widget's own when null) at the offsets and colour; the panel hears its actions.
    TStyleRadioButton* AddRadioButtonAt(const std::string& id, const std::string& caption, const std::string& group,
                                        int screenX, int screenY, int width, int height, const ButtonImageSet* images,
                                        gcn::Font* font, int captionX, int captionY, const gcn::Color& colour);
    // Buttons in screen coordinates whose normal, pressed and disabled pictures are that rectangle of
    // the board view's (Screen) or the racetrack view's (Track) normal, hover and disabled skins; a
    // skin that is missing leaves its picture empty. blendCode: gui/BlendModeCode.h.
    TStyleButton2* AddScreenButton(const std::string& id, const std::string& caption, int x, int y, int width,
                                   int height, const std::string& caption2, gcn::Font* font, int captionX, int captionY,
                                   const gcn::Color& colour, int blendCode);
    TStyleButton2* AddTrackButton(const std::string& id, const std::string& caption, int x, int y, int width,
                                  int height, const std::string& caption2, gcn::Font* font, int captionX, int captionY,
                                  const gcn::Color& colour, int blendCode);
    TStyleRadioButton* AddScreenRadioButton(const std::string& id, const std::string& caption, const std::string& group,
                                            int x, int y, int width, int height, gcn::Font* font, int captionX,
                                            int captionY, const gcn::Color& colour, int blendCode);
    TStyleRadioButton* AddTrackRadioButton(const std::string& id, const std::string& caption, const std::string& group,
                                           int x, int y, int width, int height, gcn::Font* font, int captionX,
                                           int captionY, const gcn::Color& colour, int blendCode);
    // A new picture holding that rectangle of the image (a texture image); the part outside the
    // image stays transparent. Null without a renderer or for an image that is no texture. Its
    // first holder (SetImage... of a widget) owns it. Draw thread.
    static gcn::TImage* CropTexture(gcn::Image* texture, int x, int y, int width, int height, int blendCode);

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
        gcn::TImage* payPanelImage = nullptr;              // "PayPanel2.png"
        gcn::TImage* msgPanelImage = nullptr;              // "MsgPanel.png"
        ButtonImageSet smallButtonImages;                  // "smallButtonN.png", ...H, ...P, ...D
        ButtonImageSet playerSelectImages;                 // "PlayerSelectButtonN.png", ...H, ...P, ...D
        int panelCount = 0;
    };
    static Shared& Common();
    static wsfwk_sdl2::TAppModule* GetModule(wsfwk_sdl2::TAppModule* Shared::*member) { return Common().*member; }
    static const std::string& GetCurrency() { return Common().currency; }
    static int GetMenuLanguage() { return Common().menuLanguage; }
    static void SetMenuLanguage(int language) { Common().menuLanguage = language; }
    static gcn::TImage* GetAdminPanelImage() { return Common().adminPanelImage; }
    static const ButtonImageSet& GetSmallButtonImages() { return Common().smallButtonImages; }
    static const ButtonImageSet& GetPlayerSelectImages() { return Common().playerSelectImages; }
    // Gives the shared pictures back and forgets the modules and texts (the GUI's unload; tests).
    static void ResetShared();

protected:
    void StartShowFade();
    void FinishShowFade();
    void StartHideFade();
    void FinishHideFade();

    gcn::Widget* mpFocusWidget = nullptr;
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
    // The normal, pressed (hover skin) and disabled pictures of a skin rectangle, none highlighted.
    static ButtonImageSet SkinCrops(bool track, int x, int y, int width, int height, int blendCode);
    TStyleButton2* AddSkinButton(bool track, const std::string& id, const std::string& caption, int x, int y,
                                 int width, int height, const std::string& caption2, gcn::Font* font, int captionX,
                                 int captionY, const gcn::Color& colour, int blendCode);
    TStyleRadioButton* AddSkinRadioButton(bool track, const std::string& id, const std::string& caption,
                                          const std::string& group, int x, int y, int width, int height,
                                          gcn::Font* font, int captionX, int captionY, const gcn::Color& colour,
                                          int blendCode);
    // Runs the call on the draw thread while the panel lives.
    void OnDrawThread(void (TPanelBase::*step)());

    TAnimation mFade{kFadeMs, 0, 0.0f, 255.0f};
    std::vector<Entry> mEntries;
    std::vector<std::unique_ptr<TStyleLabel>> mLabels;
    std::vector<std::unique_ptr<TStyleButton2>> mButtons;
    std::vector<std::unique_ptr<TStyleRadioButton>> mRadioButtons;
    bool mModal = false;
    // Deferred fade starts hold it weakly: a panel gone before its draw-thread step is skipped.
    std::shared_ptr<TPanelBase*> mSelf;
};
