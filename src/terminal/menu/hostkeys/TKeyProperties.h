#pragma once
// The key permissions panel of one attendant key number (1 to 10): one on/off switch per right
// position in a grid of four columns, five presets, Clear All, Set All, Copy and Paste between the
// panels of the different keys, and Save, which stores the key with its rights through the key
// system. The key programming panel makes ten of them and shows one through its EDIT button.
//
// What the operator may do is what the operator's rights (KeyRightsSession) allow: only the switches
// of positions the operator may grant are shown, every other one is turned off and hidden each
// frame; outside a key-programming session no switch shows and presets, Copy, Paste and Save do
// nothing, whichever way their ids arrive (buttons, player keys, Return). A save keeps the key's
// stored value at every position the operator may not grant, so a lesser operator never strips a
// right that is out of their sight; "Game Continue (cupola confirm)" brings "Game Continue" with it
// where the operator may grant that one.
//
// Threads: logic and action on the main loop under the GUI lock; OnShowBegin and OnHideBegin on the
// draw thread, as every panel's.
#include "menu/setup/TSetupBase.h"

#include <string>
#include <vector>

class TAdminKeySystem;
class TDBButton;
class TStyleButton2;

namespace hostkeys {

class TKeyProperties : public TSetupBase {
public:
    // The texts the panel produces have this many characters (positions 0 to 47).
    static constexpr int kRightsLength = 48;
    static constexpr int kCounterId = 2;
    static constexpr int kMessageMs = 3000;

    // The fixed texts of the buttons.
    static const char* const kClearAllRights;
    static const char* const kSetAllRights;
    static const char* const kPresetRights[5];

    TKeyProperties(int keyNumber, gcn::Container* parent, int x, int y, int width, int height);
    ~TKeyProperties() override;

    // Each switch from the text: 'y' on, any other character off; a switch whose position lies at or
    // beyond the text's end keeps its state.
    void SetRights(const std::string& rights);
    // kRightsLength characters: 'y' where a switch exists and is on (hidden ones too), else 'n'.
    std::string GetRights() const;

    void SetKeyName(const std::string& name) { mKeyName = name; }
    const std::string& GetKeyName() const { return mKeyName; }
    int GetKeyNumber() const { return mKeyNumber; }
    // The switch of a position, or null.
    TDBButton* SwitchOf(int position) const;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void OnHideBegin() override;
    void SetCaptions() override;
    // The title and the switches from the key's stored rights. 0.
    int Refresh() override;

private:
    struct Switch {
        int position;
        TDBButton* button;
    };

    TAdminKeySystem* Keys() const;
    void Save();
    // The text to store: the switches where the operator may grant, the stored rights elsewhere.
    std::string RightsToStore(const std::string& stored) const;
    static void PostToEveryQueue(const char* name);

    const int mKeyNumber;
    std::string mKeyName;
    std::vector<Switch> mSwitches;
    std::vector<TStyleButton2*> mButtons;   // Copy, Paste, Preset 1..5, Clear All, Set All
};

} // namespace hostkeys
