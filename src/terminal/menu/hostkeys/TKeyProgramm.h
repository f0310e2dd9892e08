#pragma once
// The key programming panel ("Key programming utility"): the ten attendant key slots (slot 1 the
// master key), storing a presented key in a slot, renaming a stored key, the permissions panel of a
// slot (TKeyProperties), deleting one key or all keys, and no way out while the stored keys leave
// nobody able to program keys again.
//
// Keys are swapped at the reader while it is shown: from its show to its hide it switches the key
// actions "OnAdminKeyIn", "OnAdminKeyOut" and "HideAdminMenu" off, so the menu stays open, and it
// follows the key system's present key on every pass. Two lines under the buttons tell the
// attendant the way for the key state of the moment (a new key is offered only once the present one
// is off the reader; EDIT under a key opens its rights), and a touch on an empty slot while a key
// is present, which the present key's slot takes back at once, says the same.
//
// The session: it opens only when the key present at the show holds "Key program" (else the panel
// hides again at once and nothing is switched off); every action checks it; it ends at the hide, or
// after kKeylessMs without any key present. The unknown-key lock-out stays on: only the one
// unprogrammed code being offered for programming is not counted again. A new key gets the rights
// the operator may grant, "Key program" and "Program MasterKey" only from an operator who holds
// "Program MasterKey"; an unprogrammed key is never stored over an occupied slot.
//
// Threads: as every setup panel (logic and action on the main loop, the show and hide hooks on the
// draw thread, taking turns on the GUI lock).
#include "menu/setup/TSetupBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TAdminKeySystem;
class TDBEdit;
class TStyleButton2;
class TStyleConfirmButton2;
class TStyleLabel;
class TStyleRadioButton;

namespace hostkeys {

class TKeyProperties;

class TKeyProgramm : public TSetupBase {
public:
    static constexpr int kSlots = 10;
    static constexpr int kCounterId = 2;
    static constexpr uint32_t kKeylessMs = 60000;

    TKeyProgramm(gcn::Container* parent, int x, int y, int width, int height);
    ~TKeyProgramm() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void OnHideBegin() override;
    void SetCaptions() override;

    // 0 to 9, the first selected slot; -1 for none.
    int GetSelectedSlot() const;
    TKeyProperties* GetPermissions(int keyNumber) const;
    TStyleRadioButton* GetSlotButton(int keyNumber) const;
    TStyleButton2* GetEditButton(int keyNumber) const;
    TStyleButton2* GetProgramButton(int keyNumber) const;
    TStyleConfirmButton2* GetDeleteButton() const { return mpDelete; }
    TStyleConfirmButton2* GetDeleteAllButton() const { return mpDeleteAll; }
    TStyleLabel* GetCodeField() const { return mpCode; }
    TDBEdit* GetNameField() const { return mpName; }
    TStyleLabel* GetNotice() const { return mpNotice; }
    // The two lines that tell the way (to a new key, to a key's rights).
    TStyleLabel* GetHowToLine(int line) const { return line == 0 ? mpHowTo : mpHowToRights; }

private:
    struct Slot {
        TStyleRadioButton* select = nullptr;
        TStyleButton2* edit = nullptr;
        TStyleButton2* program = nullptr;
        std::unique_ptr<TKeyProperties> permissions;
        bool rightsLoaded = false;   // the permissions panel holds the key's stored rights
    };

    TAdminKeySystem* Keys() const;
    bool AnyPermissionsShown() const;
    void SelectSlot(int index);
    void ShowFields(int index, const std::string& code, const std::string& name);
    void Program(TAdminKeySystem& keys, int keyNumber);
    void DeleteOne(TAdminKeySystem& keys, int keyNumber);
    void DeleteAll(TAdminKeySystem& keys);
    void Leave(TAdminKeySystem& keys);
    void SetKeyActions(bool enabled);
    void EndSession();
    // The two lines for the key state now: number is the key system's present key, firstFree the
    // lowest empty slot's index (-1: none).
    void ShowHowTo(TAdminKeySystem& keys, int number, int firstFree);

    std::array<Slot, kSlots> mSlots;
    TStyleLabel* mpCodeCaption = nullptr;
    TStyleLabel* mpCode = nullptr;
    TDBEdit* mpName = nullptr;
    TStyleLabel* mpNotice = nullptr;
    TStyleLabel* mpHowTo = nullptr;
    TStyleLabel* mpHowToRights = nullptr;
    TStyleConfirmButton2* mpDelete = nullptr;
    TStyleConfirmButton2* mpDeleteAll = nullptr;
    int mCodeShows = -1;
    int mNameShows = -1;
    bool mMayLeaveWithoutMaster = false;
    bool mSession = false;
    bool mActionsOff = false;
    uint32_t mKeylessSince = 0;
    bool mKeyless = false;
};

} // namespace hostkeys
