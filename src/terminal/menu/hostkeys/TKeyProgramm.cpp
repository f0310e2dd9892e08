/*
 * Runs a session in which an operator stores, renames, edits and deletes admin keys in a row of
 * numbered slots. OnShowBegin opens the session if the present key may program keys and remembers
 * that key's rights and description, because the key itself then leaves the reader to make room
 * for others. While shown, logic polls the key system on each pass and derives the selection,
 * buttons and texts from the key now on the reader; action turns button ids into Program,
 * DeleteOne, DeleteAll or Leave, which judge by the remembered rights. EndSession undoes what the
 * opening changed, on hiding or after too long without a key.
 */
#include "menu/hostkeys/TKeyProgramm.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAction.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "fwk/platform/TimeSource.h"
#include "game/keys/TAdminKey.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/gcn/TImage.h"
#include "menu/hostkeys/KeyRightsSession.h"
#include "menu/hostkeys/TKeyProperties.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

namespace hostkeys {
namespace {

const gcn::Color kProgramCaptionWhite(0xFFFFFF);
constexpr const char* kGroup = "grpKeyProgram";
// Application actions that SetKeyActions switches off for the length of a session and on again at
// its end.
constexpr const char* kKeyActions[] = {"OnAdminKeyIn", "OnAdminKeyOut", "HideAdminMenu"};
constexpr int kSlotY = 100;
constexpr int kSlotW = 80;
constexpr int kSlotH = 54;
constexpr int kParamMask = 79;   // read from every domain, stored in the group's
constexpr int kShortMs = 2000;
constexpr int kResultMs = 3000;
constexpr int kUntilTouched = -1;
// The two lines that tell the way, under the Delete buttons.
constexpr int kHowToY = 500;

// Slots take button ids in steps of three: slot 1 selects with btn12 and edits with btn11, slot 2
// with btn15 and btn14. action finds the slot by building these ids again and comparing, so both
// places must use the same formula.
std::string SelectId(int keyNumber) { return "btn" + std::to_string(3 * keyNumber + 9); }
std::string EditId(int keyNumber) { return "btn" + std::to_string(3 * keyNumber + 8); }
// Drops the three letters of "btn" and shows the rest, so "btn12" becomes "[ 12 ]". The id must be
// at least three characters long, or substr throws.
std::string KeyLabel(const std::string& id) { return "[ " + id.substr(3) + " ]"; }
std::string EmptySlotText(int keyNumber) { return "SLOT " + std::to_string(keyNumber) + " EMPTY"; }

// Both rights are needed: a key with just one of them does not count as a master in Leave.
bool IsMasterPermission(const std::string& rights)
{
    return adminkeys::CheckRight(rights, AR_KEY_PROGRAM) && adminkeys::CheckRight(rights, AR_PROGRAM_MASTER_KEY);
}

} // namespace

TKeyProgramm::TKeyProgramm(gcn::Container* parent, int x, int y, int width, int height)
    : TSetupBase(parent, x, y, width, height)
{
    mNoRefreshOnShow = true;
    mpTitleLabel->SetText(Text(919, "Key programming utility"), 0);
    for (int k = 1; k <= kSlots; ++k) {
        Slot& slot = mSlots[static_cast<size_t>(k - 1)];
        // Columns are 80 pixels wide from x = 12, so slot 3 starts at 12 + 80 * 2 = 172.
        const int sx = 12 + kSlotW * (k - 1);
        const std::string select = SelectId(k);
        slot.select = AddRadioButton(select, "", kGroup, sx, kSlotY, kSlotW, kSlotH, &GetSmallButtonImages(),
                                     kProgramCaptionWhite);
        slot.select->mCaptionLine2 = KeyLabel(select);
        const std::string edit = EditId(k);
        slot.edit = AddButton(edit, "", sx, kSlotY + 58, kSlotW, kSlotH, &GetSmallButtonImages(), KeyLabel(edit),
                              kProgramCaptionWhite);
        // Shares its place with the edit button. The two do not collide because logic shows edit
        // on a slot that holds a key and program on a free one. The id is the same for every slot,
        // so action has to take the slot from the selection.
        slot.program = AddButton("btnRepeat", "", sx, kSlotY + 58, kSlotW, kSlotH, &GetSmallButtonImages(), "[ RPT ]",
                                 kProgramCaptionWhite);
        slot.program->setVisible(false);
        // The rights panel is as large as this one and starts hidden. The slot owns it, although
        // it is also a child of this panel.
        slot.permissions = std::make_unique<TKeyProperties>(k, this, 0, 0, width, height);
        if (gcn::TImage* background = Common().keyProgrammPanelImage)
            slot.permissions->SetBackgroundImage(background);
        slot.permissions->SetVisible(false);
    }
    mSlots[0].select->setSelected(true);

    mpCodeCaption = AddLabel("", 30, 252, 80, 23, kProgramCaptionWhite);
    mpCodeCaption->setAlignment(gcn::Graphics::RIGHT);
    mpCode = AddLabel("000-000-000-000-000-000", 120, 252, 450, 23, kProgramCaptionWhite);
    mpCode->setAlignment(gcn::Graphics::LEFT);
    // The name's caption ends where the code's does (at 110); 150 wide it began 40 pixels left of
    // the panel.
    mpName = AddParamEdit("Key name ", nullptr, 110, 290, 160, 23, 0, 100);
    // Slot 1 has just been selected, so its stored name is the one to start with.
    if (TAdminKeySystem* keys = Keys())
        mpName->SetText(keys->GetKeyDescription(1));

    mpNotice = AddLabel("-No key present-", 318, 363, 200, 23, kProgramCaptionWhite);
    mpNotice->setAlignment(gcn::Graphics::CENTER);
    mpHowTo = AddLabel("", 30, kHowToY, width - 60, 23, kProgramCaptionWhite);
    mpHowToRights = AddLabel("", 30, kHowToY + 28, width - 60, 23, kProgramCaptionWhite);
    for (TStyleLabel* line : {mpHowTo, mpHowToRights})
        line->setAlignment(gcn::Graphics::CENTER);
    mpDelete = AddConfirmButton("btn0", "", 449, 420, 140, 54, &GetBigButtonImages(), "[ 0 ]", kProgramCaptionWhite);
    mpDeleteAll = AddConfirmButton("btnChip", "", 665, 420, 140, 54, &GetBigButtonImages(), "[ CHIP ]", kProgramCaptionWhite);

    if (gApplication != nullptr) {
        // Read once, here. A nonzero value turns off the check in Leave that asks for a key with
        // both key-programming rights.
        wsfwk_sdl2::TAppParam* allow = gApplication->GetOrSet(
            "ALLOW_KEY_PROGRAM_WITH_NO_MASTER_KEY", "0", "Allow Key Programming With No Master Key",
            "If parameter is true, software will not allow to leave the key programming menu without having at "
            "least one key with ProgramMaster priority. Use STR value!",
            kParamMask, true);
        mMayLeaveWithoutMaster = allow != nullptr && allow->AsInt(0) != 0;
    }
    mpExitButton->setVisible(false);
    // Gives the slot buttons and the other widgets created with empty texts their captions, so it
    // has to come after they all exist.
    SetCaptions();
}

TKeyProgramm::~TKeyProgramm()
{
    // The permissions panels are children of this panel: they go first.
    for (Slot& slot : mSlots)
        slot.permissions.reset();
    // The actions belong to the application and outlive this panel: destroyed in mid-session, it
    // would otherwise leave them disabled.
    if (mActionsOff)
        SetKeyActions(true);
}

TAdminKeySystem* TKeyProgramm::Keys() const { return dynamic_cast<TAdminKeySystem*>(Common().adminKeySystem); }

// Returns a zero-based index, or -1 with nothing selected; key numbers are one higher, so callers
// add 1 before asking the key system.
int TKeyProgramm::GetSelectedSlot() const
{
    for (int i = 0; i < kSlots; ++i)
        if (mSlots[static_cast<size_t>(i)].select->isSelected())
            return i;
    return -1;
}

// Gives null for a number outside 1 to kSlots, whereas the three button getters below throw: there
// 0 becomes a huge index that at() rejects.
TKeyProperties* TKeyProgramm::GetPermissions(int keyNumber) const
{
    return keyNumber >= 1 && keyNumber <= kSlots ? mSlots[static_cast<size_t>(keyNumber - 1)].permissions.get()
                                                 : nullptr;
}

TStyleRadioButton* TKeyProgramm::GetSlotButton(int keyNumber) const
{
    return mSlots.at(static_cast<size_t>(keyNumber - 1)).select;
}

TStyleButton2* TKeyProgramm::GetEditButton(int keyNumber) const
{
    return mSlots.at(static_cast<size_t>(keyNumber - 1)).edit;
}

TStyleButton2* TKeyProgramm::GetProgramButton(int keyNumber) const
{
    return mSlots.at(static_cast<size_t>(keyNumber - 1)).program;
}

bool TKeyProgramm::AnyPermissionsShown() const
{
    for (const Slot& slot : mSlots)
        if (slot.permissions->isVisible())
            return true;
    return false;
}

// The index is not checked; callers pass 0 to kSlots - 1. A slot already selected is left alone,
// as logic calls this on each pass.
void TKeyProgramm::SelectSlot(int index)
{
    if (!mSlots[static_cast<size_t>(index)].select->isSelected())
        mSlots[static_cast<size_t>(index)].select->setSelected(true);
}

// Writes a field only when it last showed another slot. logic calls this on each pass, and without
// the two remembered indexes it would overwrite the name while the operator types. Setting them to
// -1, which matches no slot, forces both fields to be filled again.
void TKeyProgramm::ShowFields(int index, const std::string& code, const std::string& name)
{
    if (mCodeShows != index) {
        mpCode->SetText(code, 0);
        mCodeShows = index;
    }
    if (mNameShows != index) {
        mpName->SetText(name);
        mNameShows = index;
    }
}

void TKeyProgramm::logic()
{
    if (!IsShownOnScreen())
        return;
    TAdminKeySystem* keys = Keys();
    if (keys == nullptr || !mSession) {
        TSetupBase::logic();
        return;
    }
    mpName->setBackgroundColor(gcn::Color(0xFFFFFF));
    int firstFree = -1;
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = mSlots[static_cast<size_t>(i)];
        // A slot counts as held when its stored code is not empty; the rest of the pass builds on
        // this.
        const bool held = !keys->GetKeyCode(i + 1).empty();
        slot.edit->setVisible(held);
        // Slot 1, the master key, has its edit button shown but inactive, so its rights cannot be
        // opened from here.
        slot.edit->SetActive(held && i >= 1);
        // Hidden on every slot first; the branch for an unknown key then shows it again on the one
        // free slot it chose.
        slot.program->setVisible(false);
        // A slot that holds a key stands out while unselected.
        gcn::Image* look = held ? GetSmallButtonImages().highlight : GetSmallButtonImages().normal;
        if (look != nullptr && slot.select->GetImageNormal() != look)
            slot.select->SetImageNormal(look);
        if (!held && firstFree < 0)
            firstFree = i;
    }
    mpName->setEnabled(true);
    mpNotice->setVisible(false);

    // Read once, so that the branches, the hint lines, the exit button and the keyless timer below
    // all act on the same key.
    const int number = keys->GetKeyNumber();
    // A key that has no slot yet is steered to the first free one: with slots 1, 2 and 4 held,
    // slot 3 is selected and gets the PROGRAM button. With no slot free the selection stays as it
    // was, and just the hint tells the operator to delete a key.
    if (number == TAdminKey::kUnknownOrMaster) {
        if (firstFree >= 0) {
            SelectSlot(firstFree);
            mSlots[static_cast<size_t>(firstFree)].program->setVisible(true);
            // One unknown key may replace another while the slot stays the same, so the index
            // alone would not show the change; the fields are refilled on each pass. Nothing typed
            // is lost, since the name field is disabled here.
            mCodeShows = mNameShows = -1;
            ShowFields(firstFree, keys->GetKeyId(), keys->GetKeyName());
            mpName->setEnabled(false);
        }
        // Stays set after the key is lifted, until EndSession clears it.
        keys->SetProgrammingToken(keys->GetKeyId());
        mpDelete->setVisible(false);
    } else if (number == TAdminKey::kNone) {
        mpNotice->setVisible(true);
        const int selected = GetSelectedSlot();
        const int k = selected + 1;
        // With no key on the reader the operator may pick slots freely, and Delete appears only
        // where the picked slot holds a key.
        mpDelete->setVisible(selected >= 0 && mSlots[static_cast<size_t>(selected)].edit->isVisible());
        if (selected >= 0) {
            const std::string code = keys->GetKeyCode(k);
            const std::string name = keys->GetKeyDescription(k);
            ShowFields(selected, code.empty() ? EmptySlotText(k) : code, code.empty() ? EmptySlotText(k) : name);
        }
    } else if (number >= 1 && number <= kSlots) {
        // A stored key pulls the selection to its own slot on each pass, so Delete and the name
        // field refer to the key on the reader.
        SelectSlot(number - 1);
        mpDelete->setVisible(true);
        ShowFields(number - 1, keys->GetKeyId(), keys->GetKeyName());
    }
    ShowHowTo(*keys, number, firstFree);
    // Asked again because the branches above may have moved the selection.
    const int selected = GetSelectedSlot();
    mpDelete->SetCaption(Text(632, "Delete key") + " " + std::to_string(selected + 1), 0);
    // Judged by the rights of the operator who opened the session, not by the key now on the
    // reader.
    mpDeleteAll->setVisible(adminkeys::CheckRight(KeyRightsSession::OperatorRights(), AR_PROGRAM_MASTER_KEY));
    mpExitButton->SetActive(number != TAdminKey::kNone);

    // A session left without any key ends after a while.
    if (number == TAdminKey::kNone) {
        const uint32_t now = MyUtils::GetTicks();
        // The first pass without a key starts the clock, and a pass that sees a key stops it, so
        // separate short gaps do not add up.
        if (!mKeyless) {
            mKeyless = true;
            mKeylessSince = now;
        } else if (now - mKeylessSince >= kKeylessMs) {
            Logf(LOG_WARN, 0, "Key programming closed: no key");
            // Hiding runs EndSession once more through OnHideBegin, so it has to stand being
            // called twice.
            EndSession();
            Hide();
            return;
        }
    } else {
        mKeyless = false;
    }
    TSetupBase::logic();
}

void TKeyProgramm::action(const gcn::ActionEvent& event)
{
    // While a rights panel is open over this one, its buttons must not also act on the slots
    // beneath.
    if (!IsShownOnScreen() || AnyPermissionsShown())
        return;
    const std::string& id = event.getId();
    int select = 0, edit = 0;
    for (int k = 1; k <= kSlots; ++k) {
        if (id == SelectId(k))
            select = k;
        else if (id == EditId(k))
            edit = k;
    }
    const bool own = select != 0 || edit != 0 || id == "btn0" || id == "btnChip" || id == "btnRepeat" ||
                     id == "btnClear";
    // Other ids go to the base class even without a session. "btnClear" is taken here so that
    // leaving passes the checks in Leave.
    if (!own) {
        TSetupBase::action(event);
        return;
    }
    TAdminKeySystem* keys = Keys();
    if (!mSession || keys == nullptr) {
        Logf(LOG_WARN, 0, "Key programming: \"%s\" refused outside a key programming session", id.c_str());
        return;
    }
    const int selected = GetSelectedSlot();
    const int k = selected + 1;
    if (select != 0) {
        SelectSlot(select - 1);
        // The present key's slot takes the selection back on the next pass: a touch on an empty
        // slot tells how a key gets there instead.
        const int present = keys->GetKeyNumber();
        // With key 2 on the reader, a touch on empty slot 3 brings the message; a touch on a held
        // slot just snaps back to 2.
        if (present >= 1 && present <= kSlots && present != select && keys->GetKeyCode(select).empty())
            ShowMessage(Text(746, "Key") + " " + std::to_string(select) + ": " + EmptySlotText(select),
                        "To program a new key, take the present key off the reader,",
                        "then lay the new key on it and press PROGRAM.", kResultMs);
    } else if (edit != 0) {
        Slot& slot = mSlots[static_cast<size_t>(edit - 1)];
        if (!slot.edit->IsActive())
            return;
        // The name field shows another key while a key is present (the present key's own): this key's
        // rights are then saved under its stored name, never under the present key's.
        slot.permissions->SetKeyName(mNameShows == edit - 1 ? mpName->getText() : keys->GetKeyDescription(edit));
        slot.permissions->Show();
        // From now on the rights panel counts as the source of this slot's rights, and Program no
        // longer reads the stored ones into it.
        slot.rightsLoaded = true;
    } else if (id == "btn0") {
        // The id alone is not enough: the button must also be visible, which logic decides from
        // the key and the selection.
        if (mpDelete->isVisible() && selected >= 0)
            DeleteOne(*keys, k);
    } else if (id == "btnChip") {
        if (mpDeleteAll->isVisible())
            DeleteAll(*keys);
    } else if (id == "btnRepeat") {
        if (selected >= 0)
            Program(*keys, k);
    } else {
        Leave(*keys);
    }
}

// Does one of two things. With an unknown key on the reader it stores that key in the slot with
// fresh rights; otherwise it saves the slot's stored code again under the name in the field, which
// amounts to a rename. A result of 0 is reported as success.
void TKeyProgramm::Program(TAdminKeySystem& keys, int keyNumber)
{
    // Lives to the end of the function, so it covers the key-system calls on both paths.
    wsfwk_sdl2::TParamMan::ChangeAuthorScope author(KeyRightsSession::Operator());
    Slot& slot = mSlots[static_cast<size_t>(keyNumber - 1)];
    TKeyProperties& permissions = *slot.permissions;
    const std::string name = mpName->getText();
    const std::string title = Text(746, "Key") + " " + std::to_string(keyNumber) + "  " + name;
    int result = -1;
    if (keys.GetKeyNumber() == TAdminKey::kUnknownOrMaster) {
        // logic selects a free slot for an unknown key when there is one; if all are full, the
        // selection still rests on a held slot, which must not be overwritten.
        if (!keys.GetKeyCode(keyNumber).empty()) {
            ShowMessage("", "No free key slot", "", kResultMs);
            return;
        }
        // Every right the operator may grant; the two key-programming rights only from an operator
        // who holds "Program MasterKey".
        std::string rights = adminkeys::kFullRights;
        const bool master = adminkeys::CheckRight(KeyRightsSession::OperatorRights(), AR_PROGRAM_MASTER_KEY);
        // The string holds one character per right, and 'n' withholds it. Starting from the full
        // set, the loop strikes out what the operator may not grant, so a new key gets no right
        // that MayGrant refuses.
        for (size_t p = 0; p < rights.size(); ++p) {
            const int position = static_cast<int>(p);
            if (!KeyRightsSession::MayGrant(position) ||
                (!master && (position == AR_KEY_PROGRAM || position == AR_PROGRAM_MASTER_KEY)))
                rights[p] = 'n';
        }
        permissions.SetRights(rights);
        slot.rightsLoaded = true;
        // The rights are passed as the panel returns them, so what is stored matches what the
        // panel holds.
        result = keys.SetCurrentKey(keyNumber, permissions.GetRights(), kCounterId, name);
    } else {
        // A permissions panel never shown holds no rights yet: a rename keeps the stored ones.
        if (!slot.rightsLoaded) {
            permissions.SetRights(keys.GetKeyRights(keyNumber));
            slot.rightsLoaded = true;
        }
        result = keys.SaveKey(keyNumber, keys.GetKeyCode(keyNumber), permissions.GetRights(), kCounterId, name);
    }
    ShowMessage(title, result == 0 ? "PROGRAMMED!" : "ERROR PROGRAMMING!!!", "KEY CODE: " + keys.GetKeyCode(keyNumber),
                kResultMs);
    mCodeShows = mNameShows = -1;
}

void TKeyProgramm::DeleteOne(TAdminKeySystem& keys, int keyNumber)
{
    wsfwk_sdl2::TParamMan::ChangeAuthorScope author(KeyRightsSession::Operator());
    // An operator without the "Program MasterKey" right may delete ordinary keys, but not one that
    // holds it.
    if (adminkeys::CheckRight(keys.GetKeyRights(keyNumber), AR_PROGRAM_MASTER_KEY) &&
        !adminkeys::CheckRight(KeyRightsSession::OperatorRights(), AR_PROGRAM_MASTER_KEY)) {
        ShowMessage("FORBIDDEN", "", "You need to have MASTER KEY permission to delete this key.", kShortMs);
        return;
    }
    if (keys.DeleteKey(keyNumber) != 0)
        ShowMessage("Key " + std::to_string(keyNumber) + ",  " + mpName->getText(), "", "DELETED!", kShortMs);
    keys.LoadKey(keyNumber);
    // The panel still holds the deleted key's rights; dropping the flag keeps a later save from
    // giving them to the slot's next key.
    mSlots[static_cast<size_t>(keyNumber - 1)].rightsLoaded = false;
    mCodeShows = mNameShows = -1;
}

void TKeyProgramm::DeleteAll(TAdminKeySystem& keys)
{
    wsfwk_sdl2::TParamMan::ChangeAuthorScope author(KeyRightsSession::Operator());
    // Repeats the test that hides the button, so the deletion does not depend on what the screen
    // showed.
    if (!adminkeys::CheckRight(KeyRightsSession::OperatorRights(), AR_PROGRAM_MASTER_KEY)) {
        ShowMessage("FORBIDDEN", "", "You need to have MASTER KEY permission to delete all keys.", kUntilTouched);
        return;
    }
    keys.DeleteAllKeys();
    ShowMessage("", "All keys deleted!", "", kShortMs);
    keys.ReloadKeys();
    for (Slot& slot : mSlots)
        slot.rightsLoaded = false;
    mCodeShows = mNameShows = -1;
}

// Hides the panel if two conditions hold. If any keys are stored, one must have both
// key-programming rights, unless the parameter read in the constructor waives this; with two keys
// stored and neither having both, the panel stays. Then a key, stored or unknown, must be on the
// reader. With no keys stored, only the second condition counts.
void TKeyProgramm::Leave(TAdminKeySystem& keys)
{
    int held = 0, masters = 0;
    for (int k = 1; k <= kSlots; ++k) {
        if (keys.GetKeyCode(k).empty())
            continue;
        ++held;
        if (IsMasterPermission(keys.GetKeyRights(k)))
            ++masters;
    }
    if (masters == 0 && held > 0 && !mMayLeaveWithoutMaster) {
        ShowMessage("WARNING", "You can not leave KeyProgram menu until at least one key has permissions for",
                    "\"Key Program\" and \"Program MasterKey\".", kUntilTouched);
        return;
    }
    const int number = keys.GetKeyNumber();
    if (number > 0 || number == TAdminKey::kUnknownOrMaster)
        Hide();
    else
        ShowMessage("INFORMATION", "", "Please insert at least one key, to exit from this menu.", kResultMs);
}

// Picks the hint from the present key and the first free slot, where -1 means the slots are full.
// A full set is tested before the missing key, because laying a new key on the reader would not
// help then.
void TKeyProgramm::ShowHowTo(TAdminKeySystem& keys, int number, int firstFree)
{
    std::string way;
    if (number == TAdminKey::kUnknownOrMaster)
        way = firstFree >= 0 ? "New key: press PROGRAM to store it as " + Text(746, "Key") + " " +
                                   std::to_string(firstFree + 1) + "."
                             : "Every slot holds a key: delete one to make room for the new key.";
    else if (firstFree < 0)
        way = "Every slot holds a key: delete one to make room for a new key.";
    else if (number == TAdminKey::kNone)
        way = "To program a new key, lay it on the reader.";
    else if (keys.GetKeyId() == adminkeys::kFullAccessCode || keys.GetKeyId() == adminkeys::kSingleAccessCode)
        way = "To program a new key, lay it on the reader.";
    else
        way = "To program a new key, take this key off the reader, then lay the new key on it.";
    bool others = false;
    // Starts at slot 2: slot 1 has no usable edit button, so a key there alone does not make the
    // EDIT hint true.
    for (int i = 1; i < kSlots; ++i)
        others = others || !keys.GetKeyCode(i + 1).empty();
    const std::string rights = others ? "EDIT under a key opens its rights (the master key's are fixed)."
                                      : "A key's rights open with EDIT under it once it is programmed.";
    // Called on each pass, so a label is written only when its text changes.
    if (mpHowTo->getCaption() != way)
        mpHowTo->SetText(way, 0);
    if (mpHowToRights->getCaption() != rights)
        mpHowToRights->SetText(rights, 0);
}

// Actions the application does not know are skipped. Without an application nothing happens and
// mActionsOff keeps its value.
void TKeyProgramm::SetKeyActions(bool enabled)
{
    if (gApplication == nullptr)
        return;
    for (const char* name : kKeyActions)
        if (wsfwk_sdl2::TAction* action = gApplication->GetAction(name))
            enabled ? action->Enable() : action->Disable();
    mActionsOff = !enabled;
}

// Can be called repeatedly, or after a refused show: the actions are switched on again only if
// this panel switched them off, and the other steps just clear state.
void TKeyProgramm::EndSession()
{
    for (Slot& slot : mSlots)
        if (slot.permissions->isVisible())
            slot.permissions->Hide();
    if (mActionsOff)
        SetKeyActions(true);
    if (TAdminKeySystem* keys = Keys())
        keys->SetProgrammingToken("");
    KeyRightsSession::ClearOperatorRights();
    KeyRightsSession::SetOperator("");
    mSession = false;
    mKeyless = false;
}

void TKeyProgramm::OnShowBegin()
{
    TAdminKeySystem* keys = Keys();
    // Checked before anything is changed, so a refused show leaves the actions and the remembered
    // operator as they were.
    if (keys == nullptr || !keys->HasRight(AR_KEY_PROGRAM, 0)) {
        Logf(LOG_WARN, 0, "Key programming refused: the present key may not program keys");
        mSession = false;
        Hide();
        return;
    }
    // The key may already be off the reader, in which case the last key's name goes into the
    // title.
    const std::string who = keys->GetKeyNumber() >= 0 ? keys->GetKeyName() : keys->GetLastKeyName();
    mpTitleLabel->SetText(Text(919, "Key programming utility") + " - " + Text(1581, "operating with key") + " " + who,
                          0);
    // Taken now, while the operator's key is still the current one; later the reader may hold a
    // key that is being programmed, with other rights.
    KeyRightsSession::SetOperatorRights(keys->GetCurrentKeyRights());
    KeyRightsSession::SetOperator(keys->DescribeCurrentKey());
    SetKeyActions(false);
    mSession = true;
    mKeyless = false;
    keys->ReloadKeys();
    // Rights left in the panels from an earlier session are stale after the reload, so the next
    // save reads the stored ones.
    for (Slot& slot : mSlots)
        slot.rightsLoaded = false;
    mCodeShows = mNameShows = -1;
}

void TKeyProgramm::OnHideBegin()
{
    // The session ends however the panel comes to be hidden, be it by Leave, the keyless timer or
    // a call from elsewhere.
    EndSession();
    TSetupBase::OnHideBegin();
}

void TKeyProgramm::SetCaptions()
{
    TSetupBase::SetCaptions();
    // Resets the title to its plain form; the part naming the operating key is added when the
    // panel is next shown.
    mpTitleLabel->SetText(Text(919, "Key programming utility"), 0);
    for (int k = 1; k <= kSlots; ++k) {
        Slot& slot = mSlots[static_cast<size_t>(k - 1)];
        slot.select->SetCaption(k == 1 ? Text(1824, "Master Key") : Text(1697, "Key") + " " + std::to_string(k));
        slot.edit->SetCaption(Text(1651, "EDIT"), 0);
        slot.program->SetCaption(Text(1698, "PROGRAM"), 0);
    }
    mpCodeCaption->SetText(Text(1582, "Key Code") + ":", 0);
    mpName->SetCaption(Text(1583, "Key name") + " ");
    mpDelete->SetCaption(Text(632, "Delete key"), 0);
    mpDeleteAll->SetCaption(Text(1584, "Delete ALL keys"), 0);
}

} // namespace hostkeys
