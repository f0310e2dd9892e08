/*
 * Shows the stored rights of one key number as switches and writes the edited set back through the
 * key system. Rights travel as a text with one character per position: Refresh loads it into the
 * switches at a show, presets and Paste overwrite the switches, and Save reads them back. On shown
 * frames logic switches off whatever the operator may not grant, so Save merges the stored
 * characters back in for those positions. Button ids arrive in action, which demands a key
 * programming session before it edits or saves.
 */
#include "menu/hostkeys/TKeyProperties.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TParamMan.h"
#include "game/keys/TAdminKey.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/TDBButton.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/hostkeys/KeyRightsSession.h"

#include <guichan/actionevent.hpp>

#include <algorithm>

namespace hostkeys {
namespace {

const gcn::Color kCaptionWhite(0xFFFFFF);
constexpr int kGridX = 20;
constexpr int kGridY = 80;
constexpr int kColumnStep = 190;
constexpr int kRowStep = 60;
constexpr int kSwitchW = 38;
constexpr int kSwitchH = 32;
constexpr int kCaptionW = 130;
// Captions standing indented under "Gaming Machine Setup".
constexpr int kBillsPaymentIndent = 15;
constexpr int kCoinsIndent = 12;
constexpr int kBonusSpinLayout = 4;

struct ButtonRow {
    const char* id;
    const char* keyLabel;
    int x;
    int fromBottom;
};
// Copy, Paste, Preset 1 to 5, Clear All, Set All, in the order they are made.
constexpr ButtonRow kButtonRows[] = {
    {"btn20", "[ 20 ]", 212, 64}, {"btn23", "[ 23 ]", 292, 64}, {"btn22", "[ 22 ]", 412, 64},
    {"btn25", "[ 25 ]", 492, 64}, {"btn28", "[ 28 ]", 572, 64}, {"btn31", "[ 31 ]", 652, 64},
    {"btn34", "[ 34 ]", 732, 64}, {"btn14", "[ 14 ]", 652, 120}, {"btn17", "[ 17 ]", 732, 120},
};
constexpr const char* kPresetIds[5] = {"btn22", "btn25", "btn28", "btn31", "btn34"};

// The rows' step: 60 where the grid ends above the buttons at the panel's foot (Clear All and Set All
// stand over the last column at height - 120); on a shorter panel (a 768-line screen) the rows close
// up so that the last one, Panic, ends above them instead of under them and off the screen.
int RowStep(int height)
{
    int lastRow = 0;
    for (const adminkeys::RightRow& row : adminkeys::kRightRows)
        lastRow = std::max(lastRow, row.row);
    // The room is how far the last row's top may lie below the first one's: at height 768 it is
    // 768 - 120 - 4 - 80 - 32 = 532. If the last row were number 10, the step would be 53; at
    // height 1080 the room of 844 would give 84, cut to 60. The lower bound of 36 keeps a gap of 4
    // between switches, even where the grid then runs past the room.
    const int room = height - 120 - 4 - kGridY - kSwitchH;
    return lastRow > 0 ? std::clamp(room / lastRow, kSwitchH + 4, kRowStep) : kRowStep;
}

} // namespace

// Each character belongs to the right whose position equals its index. SetRights walks the
// switches, so a character at a position without a switch has no effect, and a change to these
// texts must keep the later characters at their indexes.
const char* const TKeyProperties::kClearAllRights = "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnyyy";
const char* const TKeyProperties::kSetAllRights = "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyynyyyy";
const char* const TKeyProperties::kPresetRights[5] = {
    "nyynynnnnnnnnnynnnnnnnnnnnnnnnnnnnyynnnnnnnnnnnnnnn",
    "nyyyynnnyynynnyynyyynnnnnnnynnnnnnyynnnnnnnnnnnnnnn",
    "nyyyynnnyynynnyynyyyyynnnnnynnnnnnyyynnnnnnnnnnnnnn",
    "nyyyynnnyyyynyyynyyyyynnnnnynnnnnnyyynnnnnnnnnnnnnn",
    "nyyyyyyyyyyyyyyyyyyyyyyyyyyyyynyynyyyyyyyyyyyynnnnn",
};

TKeyProperties::TKeyProperties(int keyNumber, gcn::Container* parent, int x, int y, int width, int height)
    : TSetupBase(parent, x, y, width, height), mKeyNumber(keyNumber)
{
    // The show refreshes from the key's stored rights, not from bound parameters (there are none).
    mNoRefreshOnShow = true;
    const int rowStep = RowStep(height);
    for (const adminkeys::RightRow& row : adminkeys::kRightRows) {
        const std::string caption = row.messageId != 0 ? Text(row.messageId, row.english) + row.suffix : row.english;
        TDBButton* button = AddParamSwitch(caption, nullptr, kGridX + kColumnStep * row.column,
                                           kGridY + rowStep * row.row, kSwitchW, kSwitchH, kCaptionW);
        button->SetChecked(false);
        mSwitches.push_back({row.position, button});
        if (row.position == AR_PANIC)
            button->SetVisible(false);
    }
    mpFocusWidget = mSwitches.front().button;

    // SetCaptions reaches these buttons by index, so the order of kButtonRows and the indexes used
    // there must change together. The empty captions are filled by the SetCaptions call that ends
    // the constructor.
    for (const ButtonRow& row : kButtonRows)
        mButtons.push_back(AddButton(row.id, "", row.x, height - row.fromBottom, 80, 54, &GetSmallButtonImages(),
                                     row.keyLabel, kCaptionWhite));

    mpExitButton->SetCaption(Text(1816, "Back"), 0);
    mpExitButton->setVisible(true);
    mpExitButton->SetActive(true);
    mpSaveButton->setVisible(true);
    mpSaveButton->SetActive(true);
    SetCaptions();
}

TKeyProperties::~TKeyProperties() = default;

TAdminKeySystem* TKeyProperties::Keys() const { return dynamic_cast<TAdminKeySystem*>(Common().adminKeySystem); }

TDBButton* TKeyProperties::SwitchOf(int position) const
{
    for (const Switch& s : mSwitches)
        if (s.position == position)
            return s.button;
    return nullptr;
}

void TKeyProperties::SetRights(const std::string& rights)
{
    for (const Switch& s : mSwitches)
        if (s.position < static_cast<int>(rights.size()))
            s.button->SetChecked(rights[static_cast<size_t>(s.position)] == 'y');
}

std::string TKeyProperties::GetRights() const
{
    std::string rights(kRightsLength, 'n');
    for (const Switch& s : mSwitches)
        if (s.position < kRightsLength && s.button->IsChecked())
            rights[static_cast<size_t>(s.position)] = 'y';
    return rights;
}

// Starts from the switches, then puts the stored character back wherever the operator may not
// grant. With a stored 'y' at such a position the switch stands off, GetRights yields 'n', and the
// loop makes it 'y' again. A right that a preset switched on but the operator may not grant falls
// back to 'n' in the same way when the stored text lacks it.
std::string TKeyProperties::RightsToStore(const std::string& stored) const
{
    std::string rights = GetRights();
    for (const Switch& s : mSwitches)
        if (s.position < kRightsLength && !KeyRightsSession::MayGrant(s.position))
            rights[static_cast<size_t>(s.position)] = adminkeys::CheckRight(stored, s.position) ? 'y' : 'n';
    return rights;
}

int TKeyProperties::Refresh()
{
    mpTitleLabel->SetText("PRIORITY SETTINGS FOR: " + Text(746, "Key") + " " + std::to_string(mKeyNumber) + ", \"" +
                              mKeyName + "\"",
                          0);
    if (TAdminKeySystem* keys = Keys())
        SetRights(keys->GetKeyRights(mKeyNumber));
    return 0;
}

void TKeyProperties::logic()
{
    if (!IsShownOnScreen())
        return;
    // The master key's slot gets both programming rights switched on before the loop below, so
    // that the loop can still take them off for an operator who may not grant them.
    if (mKeyNumber == 1)
        for (int position : {AR_KEY_PROGRAM, AR_PROGRAM_MASTER_KEY})
            SwitchOf(position)->SetChecked(true);
    for (const Switch& s : mSwitches) {
        if (KeyRightsSession::MayGrant(s.position)) {
            if (!s.button->isVisible())
                s.button->SetVisible(true);
        } else {
            if (s.button->IsChecked())
                s.button->SetChecked(false);
            // The caption goes with its switch: a right the operator may not grant shows no name.
            const TStyleLabel* caption = s.button->GetCaptionLine1();
            if (s.button->isVisible() || (caption != nullptr && caption->isVisible()))
                s.button->SetVisible(false);
        }
    }
    // Stands after the loop, which would otherwise leave the switch visible for an operator who
    // may grant it. Only the display changes: the switch keeps its state, and GetRights still
    // counts it.
    if (LayoutVariant != kBonusSpinLayout)
        SwitchOf(AR_BONUS_SPIN_SETUP)->SetVisible(false);
    TSetupBase::logic();
}

void TKeyProperties::action(const gcn::ActionEvent& event)
{
    if (!IsShownOnScreen())
        return;
    const std::string& id = event.getId();
    const bool edit = id == "btn14" || id == "btn17" || id == "btn20" || id == "btn23" || id == "btnRepeat" ||
                      id == kPresetIds[0] || id == kPresetIds[1] || id == kPresetIds[2] || id == kPresetIds[3] ||
                      id == kPresetIds[4];
    if (!edit) {
        TSetupBase::action(event);
        return;
    }
    if (!KeyRightsSession::InSession()) {
        Logf(LOG_WARN, 0, "Key %d rights: \"%s\" refused outside a key programming session", mKeyNumber, id.c_str());
        return;
    }
    // The texts change only the switches; nothing is stored before Save. A text may switch on
    // rights the operator may not grant: the next logic pass switches them off, and RightsToStore
    // ignores them if a save comes first.
    if (id == "btn14")
        SetRights(kClearAllRights);
    else if (id == "btn17")
        SetRights(kSetAllRights);
    else if (id == "btn20")
        KeyRightsSession::SetClipboard(GetRights());
    else if (id == "btn23") {
        if (!KeyRightsSession::Clipboard().empty())
            SetRights(KeyRightsSession::Clipboard());
    } else if (id == "btnRepeat")
        Save();
    else
        for (int i = 0; i < 5; ++i)
            if (id == kPresetIds[i])
                SetRights(kPresetRights[i]);
}

void TKeyProperties::Save()
{
    // The cupola right brings the plain one with it, so that switch is turned on before the rights
    // text is built. An operator who may not grant the plain right leaves its stored value as it
    // is.
    TDBButton* cupola = SwitchOf(AR_GAME_CONTINUE_CUPOLA);
    TDBButton* gameContinue = SwitchOf(AR_GAME_CONTINUE);
    if (cupola->IsChecked() && !gameContinue->IsChecked() && KeyRightsSession::MayGrant(AR_GAME_CONTINUE))
        gameContinue->SetChecked(true);
    TAdminKeySystem* keys = Keys();
    int result = -1;
    std::string code;
    if (keys != nullptr) {
        wsfwk_sdl2::TParamMan::ChangeAuthorScope author(KeyRightsSession::Operator());
        const std::string rights = RightsToStore(keys->GetKeyRights(mKeyNumber));
        // When the key system reports kUnknownOrMaster as the present key, SetCurrentKey is called
        // without a code. In the other case the slot's own stored code is passed back, so editing
        // the rights of a slot does not tie it to the operator's key.
        if (keys->GetKeyNumber() == TAdminKey::kUnknownOrMaster)
            result = keys->SetCurrentKey(mKeyNumber, rights, kCounterId, mKeyName);
        else
            result = keys->SaveKey(mKeyNumber, keys->GetKeyCode(mKeyNumber), rights, kCounterId, mKeyName);
        // Read after the store, so that the message shows the code the slot holds now.
        code = keys->GetKeyCode(mKeyNumber);
    } else {
        Logf(LOG_ERROR, 0, "Key %d rights: no key system to save them with", mKeyNumber);
    }
    ShowMessage(Text(746, "Key") + " " + std::to_string(mKeyNumber) + "  " + mKeyName,
                result == 0 ? "SAVED!" : "ERROR SAVING!!!", "KEY CODE: " + code, kMessageMs);
}

void TKeyProperties::PostToEveryQueue(const char* name)
{
    if (gApplication != nullptr)
        gApplication->PostAction(name, nullptr, wsfwk_sdl2::AHT_ANY);
}

void TKeyProperties::OnShowBegin()
{
    PostToEveryQueue("HideIPs");
    // The constructor turned the base's refresh at the show off, so without this call the switches
    // would still show the last edit, saved or not.
    Refresh();
}

void TKeyProperties::OnHideBegin()
{
    PostToEveryQueue("ShowIPs");
    TSetupBase::OnHideBegin();
}

void TKeyProperties::SetCaptions()
{
    TSetupBase::SetCaptions();
    for (const Switch& s : mSwitches) {
        const adminkeys::RightRow* row = adminkeys::FindRight(s.position);
        if (row == nullptr || row->messageId == 0)
            continue;   // "RAM CLEAR" is never translated
        const int indent = s.position == AR_PAYMENT || s.position == AR_BILLS ? kBillsPaymentIndent
                           : s.position == AR_COINS                          ? kCoinsIndent
                                                                             : 0;
        s.button->SetCaption(std::string(static_cast<size_t>(indent), ' ') + Text(row->messageId, row->english) +
                             row->suffix);
    }
    const struct {
        size_t index;
        int id;
        const char* english;
    } captions[] = {{7, 1718, "Clear All"}, {8, 1772, "Set All"}, {0, 1773, "Copy"}, {1, 1774, "Paste"}};
    for (const auto& c : captions)
        mButtons[c.index]->SetCaption(Text(c.id, c.english), 0);
    for (size_t i = 0; i < 5; ++i)
        mButtons[2 + i]->SetCaption(Text(1612, "Preset") + " " + std::to_string(i + 1), 0);
    mpExitButton->SetCaption(Text(1816, "Back"), 0);
}

} // namespace hostkeys
