#pragma once
// The base of the setup panels: a menu panel with a title, an empty second line, a Save button
// ("btnRepeat") active only while an attendant is authenticated (else it reads "Insert key"), a
// hidden Exit button ("btnClear"), the setup background, and the parameters its editors are bound
// to. Save stores for this station only the parameters whose value differs from the stored one;
// SaveForAll writes every bound station or group parameter again for all stations (its other
// stored rows deleted first; written in its write domain, or in the global one when its value was
// read from there) and a global one when changed; a parameter written only for this station is
// saved as for this station, no other station's row deleted; both at once, each changed value
// entered in the change log under the present attendant ("Key 3 - Name"), with a panel-specific
// Validate before and AfterSaveData after a committed save. Each Show
// reloads the bound parameters (Refresh); ResetToDefaults drops the station's own values. An editor
// taking the focus opens the on-screen keyboard ("ToggleKeyboard" 1 then -2), a hide closes it, and
// the keyboard's Return saves.
//
// Every save path needs the attendant: the Save button, the "btnRepeat" key and the keyboard's
// Return show "Please insert admin key" / "for the changes to take effect." otherwise. A save that
// did not commit says so: "ERROR" with the names the database refused, or the names that will be
// stored when the database answers; only a committed save says "PARAMETERS SAVED!", runs
// AfterSaveData and tells of a needed restart (lock 30 of the game client).
//
// Save constants: the stores are TAppParam::SAVE_LOGGED | TAppParam::SAVE_SYNC (at once, in the
// change log; the attendant as the author makes them logged in any case).
//
// Threads: logic, action, the focus operations and the Return handler (queue 0) on the main loop
// under the GUI lock; SaveData and SaveForAll release that lock while they wait for the database
// (within the database manager's caller bound) and take it again before they touch widgets.
#include "gui/comp/TMenuPanelBase.h"

#include <guichan/focuslistener.hpp>

#include <memory>
#include <string>
#include <vector>

namespace wsfwk_sdl2 {
class TAppParam;
}
class TDBButton;
class TDBEdit;
class TStyleButton2;
class TStyleLabel;
class TStyleSlider;

class TSetupBase : public TMenuPanelBase, public gcn::FocusListener {
public:
    static constexpr int kSaveStoreMode = 1 | 4;   // TAppParam::SAVE_LOGGED | TAppParam::SAVE_SYNC
    static constexpr int kRestartLockId = 30;

    TSetupBase(gcn::Container* parent, int x, int y, int width, int height);
    ~TSetupBase() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    int Show() override;
    void OnHideBegin() override;
    void SetCaptions() override;

    // "" when the values may be saved together, else the text to show.
    virtual std::string Validate(const std::string& /*domainId*/) { return ""; }
    // After Validate passed, before anything is stored: false stops the save, the panel having said
    // why (a save that changes what the station takes asks to be confirmed by saving again).
    virtual bool ConfirmSave() { return true; }
    virtual void AfterSaveData(const std::string& /*domainId*/) {}
    virtual void AfterRefresh() {}
    // 1 when committed and the restart lock is set, else 0.
    virtual int SaveData(bool showMessage);
    // 1 when committed, else 0.
    virtual int SaveForAll(bool showMessage);
    virtual int Refresh();
    virtual int ResetToDefaults();
    void focusGained(const gcn::Event& event) override;
    void focusLost(const gcn::Event& /*event*/) override {}

    // Marks every bound parameter as one whose stored change needs a restart.
    void ReleaseParams();

    // ---- editor factories (x: the editor column, the caption to its left or at x)
    TDBEdit* AddParamEdit(const std::string& caption, wsfwk_sdl2::TAppParam* param, int x, int y, int w, int h,
                          int inputMode, int labelWidth);
    TDBButton* AddParamSwitch(const std::string& caption, wsfwk_sdl2::TAppParam* param, int x, int y, int w, int h,
                              int labelWidth);
    TStyleSlider* AddParamSelector(const std::string& caption, wsfwk_sdl2::TAppParam* param, int x, int y, int w,
                                   int h, int labelWidth, bool keptFlag, bool stringValues);
    int AddSelectorOption(TStyleSlider* selector, const std::string& caption, const std::string& value, int id);

    const std::vector<wsfwk_sdl2::TAppParam*>& GetParams() const { return mParams; }
    TStyleLabel* GetTitleLabel() const { return mpTitleLabel; }
    TStyleLabel* GetSubtitleLabel() const { return mpSubtitleLabel; }
    TStyleButton2* GetSaveButton() const { return mpSaveButton; }
    TStyleButton2* GetExitButton() const { return mpExitButton; }
    // Handles a key released on the on-screen keyboard (13: Return saves).
    void OnScreenKeyReleased(int key);

protected:
    // The captions of the save buttons: the first line, and the second ("Insert key", "for ALL").
    static gcn::Color SaveColour();
    static gcn::Color SaveLine2Colour();
    // The message of the menu language, defaultText when there is none.
    std::string Text(int id, const std::string& defaultText) const;
    // An attendant key is in (or a PIN access), or was pulled within the keep-authenticated delay.
    virtual bool IsAttendantIn() const;
    // Visible itself and in every ancestor.
    bool IsShownOnScreen() const;

    TStyleLabel* mpTitleLabel = nullptr;
    TStyleLabel* mpSubtitleLabel = nullptr;
    TStyleButton2* mpSaveButton = nullptr;
    TStyleButton2* mpExitButton = nullptr;
    bool mNoRefreshOnShow = false;
    std::vector<wsfwk_sdl2::TAppParam*> mParams;

    // Takes an editor of the factories above off the panel and deletes it with its caption labels;
    // its parameter leaves the bound list once.
    void DestroyEditor(gcn::Widget* editor);

private:
    void OnScreenKeyAction(const std::string& name, void* data, void* user);
    // Adds the editor to the panel at (x, y); the panel owns it.
    template <typename W>
    void AdoptEditor(std::unique_ptr<W> widget, int x, int y);
    void Bind(wsfwk_sdl2::TAppParam* param);
    // One line of a switch's or selector's caption: shrunk to fit, white with a black shadow.
    TStyleLabel* CaptionLine(int x, int y, int width, int height);
    void ShowKeyNeeded();
    // The message after a save whose stores did not all commit; names by outcome.
    void ShowNotStored(const std::vector<std::string>& failed, const std::vector<std::string>& pending);

    std::vector<std::unique_ptr<gcn::Widget>> mEditors;
};
