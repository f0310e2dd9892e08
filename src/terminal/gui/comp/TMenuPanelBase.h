#pragma once
// The base of the operator menu's panels and of the player panels that behave like them: a panel
// that is also a module (Load and Unload, nothing more here, so that a panel can sit on the
// application's list of event listeners), which fades out on "HideAdminMenu" (the attendant's key
// out, the PIN dialog opening, the menu closing) and closes the whole menu through the same action.
// Its buttons click with "menu_select.wav". It has a message box of its own, made with the panel in
// the panel's parent and centred there (so it can be larger than the panel), in a font that every
// menu panel shares ("FONT_SZ_MSG_BOX"); the box goes with the panel.
//
// Threads: as TPanelBase; the "HideAdminMenu" handler runs on the main loop (queue 0) and hands the
// fade to the draw thread.
#include "fwk/app/TAppModule.h"
#include "gui/comp/TPanelBase.h"

#include <memory>
#include <string>

class TMessageBox;

class TMenuPanelBase : public TPanelBase, public wsfwk_sdl2::TAppModule {
public:
    // Point size of the message boxes when "FONT_SZ_MSG_BOX" is missing, no number or below 5.
    static constexpr int kDefaultMessageFontSize = 20;
    static constexpr int kMinMessageFontSize = 5;

    struct BoxGeometry {
        int x, y, width, height;
    };
    // Where the message box goes in a container of that size ("ScreenW" and the layout variant).
    static BoxGeometry MessageBoxGeometry(int screenWidth, int layout, int containerWidth, int containerHeight);
    // The point size of "FONT_SZ_MSG_BOX"'s text; the default (and a warning) when it is unusable.
    static int MessageFontSize(const std::string& text);

    TMenuPanelBase(gcn::Container* parent, int x, int y, int width, int height);
    ~TMenuPanelBase() override;

    // Closes the message box with its fade, then fades the panel out.
    int Hide() override;

    // The panel base's buttons with the click sound "menu_select.wav" (and image border 10); a
    // white caption reads light grey while the button is inactive.
    TStyleButton2* AddButton(const std::string& id, const std::string& caption, int x, int y, int width, int height,
                             const ButtonImageSet* images, const std::string& caption2,
                             const gcn::Color& colour) override;
    TStyleConfirmButton2* AddConfirmButton(const std::string& id, const std::string& caption, int x, int y, int width,
                                           int height, const ButtonImageSet* images, const std::string& caption2,
                                           const gcn::Color& colour) override;

    int32_t Load(void* /*startData*/) override { return 0; }
    int32_t Unload() override { return 0; }
    // Asks every menu panel to close ("HideAdminMenu", value 0, to every queue).
    virtual void CloseMenu();

    // The box with the three lines for timeoutMs; below 1 it stays, with the footer "Touch to
    // close!" (message 1858 of the menu language), until touched. The box is put above the other
    // children of its container.
    virtual void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                             int timeoutMs);
    // Closes the box at once, or with its fade. 0.
    int HideMessage(bool now);
    TMessageBox* GetMessageBox() const { return mpMessageBox; }

protected:
    // A sub-panel whose messages appear in its parent's box: the parent menu panel's box becomes
    // this panel's (its own is given up). Nothing changes when the parent is no menu panel. The
    // parent outlives its sub-panels, which it owns.
    void UseParentMessageBox();

private:
    void OnHideAdminMenu() { Hide(); }

    std::unique_ptr<TMessageBox> mpOwnMessageBox;
    TMessageBox* mpMessageBox = nullptr;   // the own box or the parent's
};
