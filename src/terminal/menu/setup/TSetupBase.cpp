/*
 * Builds the common frame of a setup panel, creates editors bound to parameters, and turns a save
 * into database stores and a message. The editor factories enter each usable parameter in mParams,
 * and saving, refreshing and resetting all walk that list. A save runs Validate, then ConfirmSave,
 * then the stores with the GUI lock released, and reaches AfterSaveData only if nothing failed or
 * is pending. SaveData stores changed parameters one by one on the calling thread, whereas
 * SaveForAll hands the whole list to one database task. The panel owns its editors through
 * mEditors but only points to the parameters.
 */
#include "menu/setup/TSetupBase.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/GuiLockReleased.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "fwk/locks/TLocks.h"
#include "game/credit/ILedgerGame.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/TDBButton.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "gui/gcn/TImage.h"
#include "lang/TLangMessages.h"
#include "menu/shell/ShellCommon.h"

#include <guichan/actionevent.hpp>
#include <guichan/font.hpp>
#include <guichan/graphics.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>

using wsfwk_sdl2::TAppParam;

namespace {

const gcn::Color kWhite(0xFFFFFF);
constexpr int kMessageMs = 3500;
constexpr int kErrorMs = 4000;
constexpr int kUntilTouched = -1;

// The number travels in the pointer argument itself, so a listener has to cast it back and must
// not dereference it.
void PostToggleKeyboard(intptr_t value)
{
    if (gApplication != nullptr)
        gApplication->PostAction("ToggleKeyboard", reinterpret_cast<void*>(value), wsfwk_sdl2::AHT_ANY);
}

std::string Joined(const std::vector<std::string>& names)
{
    // The separator is added only once there is text: {"A", "B"} gives "A, B", and an empty list
    // gives "".
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Where a save for every station writes a bound parameter after deleting its rows everywhere: its
// write domain, or the domain its value was read from when that one is wider (a value all stations
// read from the global row goes back there, not into this station's group only). 0 when there is
// nothing to write for all stations: a parameter of the global domain itself, or one written only
// for this station or kept in memory (deleting every other station's row and writing this one's
// would take their values and give them nothing); such a one is saved as for this station.
int SaveForAllDomain(const TAppParam& param, const std::string& appId)
{
    if (param.GetId() == wsfwk_sdl2::TParamMan::GlobalId())
        return 0;
    int domain = param.GetWriteDomain();
    if (domain != GLOBAL && domain != GROUP && domain != APPLICATION)
        return 0;
    const int source = param.GetSourceIdDomain(appId);
    // The test relies on the wider domain having the smaller number. A parameter written to GROUP
    // but read from GLOBAL yields GLOBAL.
    if ((source == GLOBAL || source == GROUP) && source < domain)
        domain = source;
    // APPLICATION is left over only when the value came from neither the global nor the group row.
    // An APPLICATION parameter read from GROUP has already become GROUP above and is written
    // there.
    return domain == APPLICATION ? 0 : domain;
}

} // namespace

TSetupBase::TSetupBase(gcn::Container* parent, int x, int y, int width, int height)
    : TMenuPanelBase(parent, x, y, width, height)
{
    mpTitleLabel = AddLabel("SETUP MENU", 25, 22, width - 50, 23, kWhite);
    mpTitleLabel->setAlignment(gcn::Graphics::CENTER);
    mpSubtitleLabel = AddLabel("", 35, 55, 758, 17, kWhite);
    mpSubtitleLabel->setAlignment(gcn::Graphics::CENTER);
    mpFocusWidget = nullptr;
    setFocusable(true);
    if (gcn::TImage* background = Common().setupPanelImage)
        SetBackgroundImage(background);

    mpExitButton = AddButton("btnClear", Text(608, "Exit"), 12, height - 64, 80, 54, &GetSmallButtonImages(),
                             "[ CLR ]", kWhite);
    mpExitButton->mClickSound = "menu_back.wav";
    mpExitButton->setVisible(false);
    mpExitButton->SetActive(false);
    mpSaveButton = AddButton("btnRepeat", Text(635, "Save"), 92, height - 64, 80, 54, &GetSmallButtonImages(),
                             "[ RPT ]", SaveColour());
    mpSaveButton->mClickSound = "menu_validate.wav";
    mpSaveButton->SetCaptionLine2Colour(SaveLine2Colour());
    // This runs before any editor exists; the edit and switch factories turn tabbing on again for
    // their own widgets.
    SetChildrenTabIn(false);

    // Owned by the panel, so it goes with it.
    if (gApplication != nullptr)
        gApplication->AddActionListener(
            "screenKeyboardKeyReleased",
            new wsfwk_sdl2::TahMemberLarge<TSetupBase>(this, &TSetupBase::OnScreenKeyAction, nullptr),
            wsfwk_sdl2::AHT_MAIN);
}

// Save stands out in green and its second line ("Insert key") in grey; the dark shades (0x008500,
// 0x686868) could not be told from the blue button under them.
gcn::Color TSetupBase::SaveColour() { return gcn::Color(0x66FF66); }
gcn::Color TSetupBase::SaveLine2Colour() { return gcn::Color(0xC8C8C8); }

TSetupBase::~TSetupBase()
{
    // The keyboard listener holds a pointer to this panel, so it has to go before the panel does;
    // a later key action would otherwise call into a destroyed object.
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
    // Only the pointers are dropped, the parameters are not deleted here. The editors in mEditors
    // are destroyed after this body and before the base class.
    mParams.clear();
}

std::string TSetupBase::Text(int id, const std::string& defaultText) const
{
    // The catalogue and the menu language are looked up on each call, so a caption fetched again
    // after a language change comes out in the new language.
    TLangMessages* lang = stylecomp::FindLangMessages();
    return lang != nullptr ? lang->GetMessage(id, defaultText, GetMenuLanguage()) : defaultText;
}

bool TSetupBase::IsAttendantIn() const
{
    // Without a key system of this type the answer is false, so the attendant checks before a save
    // fail closed.
    auto* keys = dynamic_cast<TAdminKeySystem*>(Common().adminKeySystem);
    return keys != nullptr && keys->IsAuthenticated(true);
}

bool TSetupBase::IsShownOnScreen() const
{
    // A hidden ancestor does not clear this widget's own visible flag, so the whole parent chain
    // has to be walked.
    for (const gcn::Widget* w = this; w != nullptr; w = w->getParent())
        if (!w->isVisible())
            return false;
    return true;
}

void TSetupBase::logic()
{
    // The button follows the key state at each step, so it changes without an event when a key is
    // inserted or its authentication ends.
    if (IsAttendantIn()) {
        mpSaveButton->SetActive(true);
        mpSaveButton->mTwoLines = false;
        mpSaveButton->SetCaptionLine2("");
    } else {
        mpSaveButton->SetActive(false);
        mpSaveButton->mTwoLines = true;
        mpSaveButton->SetCaptionLine2("Insert key");
    }
    TMenuPanelBase::logic();
}

void TSetupBase::ShowKeyNeeded()
{
    ShowMessage("", Text(1799, "Please insert admin key"), Text(707, "for the changes to take effect."), kMessageMs);
}

void TSetupBase::action(const gcn::ActionEvent& event)
{
    // Events that arrive while the panel or one of its ancestors is hidden are dropped, so a
    // hidden panel cannot save.
    if (!IsShownOnScreen())
        return;
    const std::string& id = event.getId();
    if (id == "btnRepeat" && mpSaveButton->isVisible() && mpSaveButton->IsActive()) {
        // The active state dates from the last logic() step and the key may have gone since, so
        // authentication is asked for again at the moment of saving.
        if (IsAttendantIn())
            SaveData(true);
        else
            ShowKeyNeeded();
        return;
    }
    if (id == "btnClear") {
        Hide();
        return;
    }
    TPanelBase::action(event);
}

void TSetupBase::OnScreenKeyAction(const std::string& /*name*/, void* data, void* /*user*/)
{
    OnScreenKeyReleased(static_cast<int>(reinterpret_cast<intptr_t>(data)));
}

template <typename W>
void TSetupBase::AdoptEditor(std::unique_ptr<W> widget, int x, int y)
{
    // A selector puts itself into its parent when it is made: once in the panel, not twice (it
    // would be stepped and drawn twice a frame, and a removal would leave its second entry behind).
    if (widget->getParent() == this)
        widget->setPosition(x, y);
    else
        add(widget.get(), x, y);
    // mEditors becomes the owner, while the container holds a bare pointer. The pointer a factory
    // returns stays valid until DestroyEditor or the end of the panel.
    mEditors.push_back(std::move(widget));
}

void TSetupBase::OnScreenKeyReleased(int key)
{
    if (key != 13 || !IsShownOnScreen())
        return;
    // Each setup panel listens to the same keyboard action. Return therefore counts only if the
    // focus is on this panel or on a direct child of it, so that one key press does not save
    // another panel.
    gcn::Widget* focused = GetFocusedWidget(this);
    if (focused != this && (focused == nullptr || focused->getParent() != this))
        return;
    // The keyboard's Return saves like the Save button: only for an attendant.
    if (IsAttendantIn())
        SaveData(true);
    else
        ShowKeyNeeded();
}

void TSetupBase::focusGained(const gcn::Event& /*event*/)
{
    PostToggleKeyboard(1);
    PostToggleKeyboard(-2);
}

void TSetupBase::OnHideBegin()
{
    // A message shown with kUntilTouched has no duration of its own, so the panel takes its
    // message down when it hides.
    HideMessage(true);
    if (gApplication != nullptr)
        gApplication->PostAction("HideMenuMessage", nullptr, wsfwk_sdl2::AHT_ANY);
    PostToggleKeyboard(-2);
    PostToggleKeyboard(-1);
    TMenuPanelBase::OnHideBegin();
}

int TSetupBase::Show()
{
    TPanelBase::Show();
    // The reload replaces edits left unsaved from the last time the panel was open. A derived
    // panel sets mNoRefreshOnShow to keep them.
    if (!mNoRefreshOnShow)
        Refresh();
    return 0;
}

void TSetupBase::SetCaptions()
{
    // Only the two buttons are renewed here; a derived panel has to renew its title and editor
    // captions itself.
    mpExitButton->SetCaption(Text(608, "Exit"), 0);
    mpSaveButton->SetCaption(Text(635, "Save"), 0);
}

void TSetupBase::ShowNotStored(const std::vector<std::string>& failed, const std::vector<std::string>& pending)
{
    // At least one list must hold a name. Failures take the first line and pending names the
    // second: failed {A} with pending {B, C} shows "Not stored: A" above "Stored when the database
    // answers: B, C".
    if (!failed.empty())
        ShowMessage("ERROR", "Not stored: " + Joined(failed),
                    pending.empty() ? "" : "Stored when the database answers: " + Joined(pending), kUntilTouched);
    else
        ShowMessage("", "Stored when the database answers: " + Joined(pending), "Not saved yet.", kUntilTouched);
}

// A result of 0 does not mean failure: it also stands for a committed save that needs no restart.
// Callers that must tell the two apart cannot do so by the return value.
int TSetupBase::SaveData(bool showMessage)
{
    // Every store of the save (the panel's own ones in Validate and AfterSaveData too) goes into the
    // change log under the attendant's name.
    menushell::AttendantChange author;
    const std::string appId = gApplication != nullptr ? gApplication->GetAppId() : std::string();
    // Validate gets this station's id here and the global id in SaveForAll, so a panel can apply
    // different rules to the two kinds of save.
    const std::string error = Validate(appId);
    if (!error.empty()) {
        ShowMessage("ERROR", "", error, kErrorMs);
        return 0;
    }
    if (!ConfirmSave())
        return 0;
    std::vector<std::string> failed, pending, stored;
    {
        // The stores may wait for the database, and the main loop needs the GUI lock meanwhile. No
        // widget may be touched inside this block; the lock is taken again at its end, before any
        // message is shown.
        GuiLockReleased released;
        for (TAppParam* param : mParams) {
            if (param == nullptr || !param->IsStoredValueChanged())
                continue;
            // Starting from Failed makes a refusal count as a failure, because a throw from Save
            // leaves the variable unassigned.
            TAppParam::StoreOutcome outcome = TAppParam::StoreOutcome::Failed;
            // Save refuses a value by throwing a text. Catching it inside the loop lets the
            // remaining parameters still be stored, so a save that reports failures may have
            // stored some values.
            try {
                outcome = param->Save(kSaveStoreMode);
            } catch (const char* refusal) {
                Logf(LOG_WARN, 0, "Setup: %s not saved: %s", param->GetName().c_str(), refusal);
            }
            if (outcome == TAppParam::StoreOutcome::Failed)
                failed.push_back(param->GetName());
            else if (outcome == TAppParam::StoreOutcome::Pending)
                pending.push_back(param->GetName());
            else
                stored.push_back(param->GetName());
        }
    }
    // One uncommitted parameter is enough to skip the log entry, AfterSaveData and the success
    // message.
    if (!failed.empty() || !pending.empty()) {
        if (showMessage)
            ShowNotStored(failed, pending);
        return 0;
    }
    // Which settings an attendant changed and who, for the operator activity log.
    Logf(LOG_OPERATOR | LOG_INFO, 0, "Setup: \"%s\" saved (%s) by %s",
         mpTitleLabel != nullptr ? mpTitleLabel->getCaption().c_str() : "",
         stored.empty() ? "nothing changed" : Joined(stored).c_str(), menushell::AttendantForLog().c_str());
    // This runs before the restart lock is looked at, so a lock set by the panel's own work still
    // counts in the result below.
    AfterSaveData(appId);
    auto* game = dynamic_cast<ILedgerGame*>(Common().gameClient);
    if (game != nullptr && game->GetLocks().IsLocked(kRestartLockId)) {
        if (showMessage)
            ShowMessage(Text(738, "PARAMETERS SAVED!"), Text(1534, "You must RESTART THE GAMING MACHINE"),
                        Text(707, "for the changes to take effect."), kUntilTouched);
        return 1;
    }
    if (showMessage)
        ShowMessage("", Text(738, "PARAMETERS SAVED!"), "", kMessageMs);
    return 0;
}

// Replaces the values of all stations with those shown here. Unlike SaveData it returns 1 for
// every committed save, without asking for the restart lock.
int TSetupBase::SaveForAll(bool showMessage)
{
    // The name is taken on the calling thread and copied into the task, which opens its own author
    // scope on the database thread.
    const std::string attendant = menushell::AttendantAuthor();
    wsfwk_sdl2::TParamMan::ChangeAuthorScope author(attendant);
    const std::string& global = wsfwk_sdl2::TParamMan::GlobalId();
    const std::string error = Validate(global);
    if (!error.empty()) {
        ShowMessage("ERROR", "", error, kErrorMs);
        return 0;
    }
    if (!ConfirmSave())
        return 0;
    // Without a database manager of this type nothing is submitted, outcome stays Failed, and the
    // message below names every bound parameter.
    auto* db = dynamic_cast<TDBManager*>(Common().dbManager);
    // Filled by the task; shared, since a task the wait gave up on still runs later.
    struct Lists {
        std::vector<std::string> failed, stored;
    };
    // The task holds its own reference, so the lists survive even if this function returns first.
    // A local object captured by reference would be gone by then.
    auto lists = std::make_shared<Lists>();
    TaskOutcome outcome = TaskOutcome::Failed;
    {
        GuiLockReleased released;
        if (db != nullptr) {
            // The list and the id are copied for the same reason: the task may run after this call
            // has ended, when mParams may have changed.
            std::vector<TAppParam*> params = mParams;
            const std::string appId = gApplication != nullptr ? gApplication->GetAppId() : std::string();
            // One task in one transaction: the deletes and the stores go in together or not at all.
            TaskResult<int> result = db->Submit<TGameDBSrv, int>(
                [params, appId, attendant, lists](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&,
                                                  IBPP::Ptr<IBPP::ITransaction>&) {
                    // A retried task starts its lists again.
                    std::vector<std::string>& failed = lists->failed;
                    std::vector<std::string>& stored = lists->stored;
                    // Without this, a second attempt would report names left over from the attempt
                    // that was given up.
                    failed.clear();
                    stored.clear();
                    // The stores run here, on the database thread.
                    wsfwk_sdl2::TParamMan::ChangeAuthorScope taskAuthor(attendant);
                    for (TAppParam* param : params) {
                        if (param == nullptr)
                            continue;
                        try {
                            const int domain = SaveForAllDomain(*param, appId);
                            // A parameter with a target domain is saved whether or not it was
                            // changed, since the delete has just removed its stored rows. One
                            // without a target deletes nothing and is saved only if changed.
                            if (domain != 0) {
                                // The throw is caught a few lines below, which puts the parameter
                                // in the failed list and lets the loop go on with the next one.
                                if (p->DeleteParam(param->GetName()) != 0)
                                    throw "the old rows could not be deleted";
                                const int kept = param->GetDomain();
                                param->SetDomain(domain);
                                const TAppParam::StoreOutcome outcome = param->Save(kSaveStoreMode);
                                param->SetDomain(kept);
                                (outcome == TAppParam::StoreOutcome::Committed ? stored : failed)
                                    .push_back(param->GetName());
                            } else if (param->IsStoredValueChanged()) {
                                (param->Save(kSaveStoreMode) == TAppParam::StoreOutcome::Committed ? stored : failed)
                                    .push_back(param->GetName());
                            }
                        } catch (const char* refusal) {
                            Logf(LOG_WARN, 0, "Setup: %s not saved for all stations: %s",
                                             param->GetName().c_str(), refusal);
                            failed.push_back(param->GetName());
                        }
                    }
                    return 1;
                },
                0, false, true, false);
            // An id of 0 means there is no task to wait for. The wait is bounded, so it can end
            // while the task is still queued or running; the outcome is then NotKnownYet.
            if (result.Id() != 0)
                db->WaitForTask(result.Id(), db->callerWaitMs.load());
            outcome = result.Outcome();
        }
    }
    // The task is over once its outcome is known: the lists are read only then.
    std::vector<std::string> failed, stored;
    if (outcome != TaskOutcome::NotKnownYet) {
        failed = lists->failed;
        stored = lists->stored;
    }
    // Both tests are needed: a committed task may still carry refused names, and a failed one may
    // have an empty failed list.
    if (outcome != TaskOutcome::Committed || !failed.empty()) {
        // All bound names are collected as a fallback. If the task as a whole fails with nothing
        // in failed, three bound parameters give three names in the message; if the outcome is not
        // known yet, the same names are shown as pending.
        std::vector<std::string> names;
        for (TAppParam* param : mParams)
            if (param != nullptr)
                names.push_back(param->GetName());
        if (showMessage) {
            if (outcome == TaskOutcome::NotKnownYet)
                ShowNotStored({}, names);
            else
                ShowNotStored(failed.empty() ? names : failed, {});
        }
        return 0;
    }
    Logf(LOG_OPERATOR | LOG_INFO, 0, "Setup: \"%s\" saved for all stations (%s) by %s",
         mpTitleLabel != nullptr ? mpTitleLabel->getCaption().c_str() : "",
         stored.empty() ? "nothing changed" : Joined(stored).c_str(), menushell::AttendantForLog().c_str());
    // The global id tells the panel that the save was for all stations, where SaveData passes the
    // station's own id.
    AfterSaveData(global);
    if (showMessage)
        ShowMessage(Text(738, "PARAMETERS SAVED!"), Text(706, "You must RESTART ALL GAMING MACHINES"),
                    Text(707, "for the changes to take effect."), kUntilTouched);
    return 1;
}

int TSetupBase::Refresh()
{
    // Values edited but not saved are lost here. AfterRefresh comes after the loop, so it sees
    // every parameter already reloaded.
    for (TAppParam* param : mParams)
        if (param != nullptr)
            param->Reload();
    AfterRefresh();
    return 0;
}

int TSetupBase::ResetToDefaults()
{
    const std::string appId = gApplication != nullptr ? gApplication->GetAppId() : std::string();
    for (TAppParam* param : mParams) {
        if (param == nullptr || param->GetIdDomain(appId) == 2)
            continue;
        // The stored value has to go before the reload, which then picks up whatever applies
        // without it. AfterRefresh is not run by this method.
        param->DeleteStored();
        param->Reload();
    }
    return 0;
}

void TSetupBase::ReleaseParams()
{
    // Only parameters already in mParams are marked, so this belongs after the calls that create
    // the editors. With no parameter manager it does nothing.
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    if (params == nullptr)
        return;
    for (TAppParam* param : mParams)
        if (param != nullptr)
            params->WatchParam(param->GetName());
}

// ---- editor factories ------------------------------------------------------------------------

void TSetupBase::Bind(TAppParam* param)
{
    // An unusable parameter is left out of the list, but its editor is still created. A parameter
    // given to two editors is listed twice.
    if (param != nullptr && !param->IsNull())
        mParams.push_back(param);
}

TStyleLabel* TSetupBase::CaptionLine(int x, int y, int width, int height)
{
    TStyleLabel* line = AddLabel("", x, y, width, height, kWhite);
    line->SetTextMode(5);
    line->SetShadow(true, 2, gcn::Color(0, 0, 0));
    return line;
}

TDBEdit* TSetupBase::AddParamEdit(const std::string& caption, TAppParam* param, int x, int y, int w, int h,
                                  int inputMode, int labelWidth)
{
    TStyleLabel* label = nullptr;
    if (!caption.empty()) {
        label = AddLabel(caption + " ", x - labelWidth, y, labelWidth, 23, kWhite);
        label->setAlignment(gcn::Graphics::RIGHT);
        label->SetShadow(true, 2, gcn::Color(0, 0, 0));
        // Centres the label on the edit box: with y 100, h 40 and a label 23 high, it lands at 100
        // + 20 - 11 = 109.
        label->setY(y + (h >> 1) - (label->getHeight() >> 1));
    }
    Bind(param);
    auto edit = std::make_unique<TDBEdit>(param);
    edit->SetCaptionLabel(label);
    edit->SetInputMode(inputMode);
    edit->setHeight(h);
    // Together with the x + 15 below, this leaves 15 pixels free on each side: x 300 and w 200
    // give a box from 315 to 485.
    edit->setWidth(w - 30);
    edit->addActionListener(this);
    edit->addFocusListener(this);
    edit->setTabInEnabled(true);
    TDBEdit* made = edit.get();
    AdoptEditor(std::move(edit), x + 15, y);
    return made;
}

TDBButton* TSetupBase::AddParamSwitch(const std::string& caption, TAppParam* param, int x, int y, int w, int h,
                                      int labelWidth)
{
    Bind(param);
    auto button = std::make_unique<TDBButton>(param, "");
    button->SetOnOffValues("ON", "1", "OFF", "0");
    button->setFrameSize(2);
    button->setWidth(w);
    button->setX(x);
    button->setY(y);
    button->setHeight(h);
    button->addKeyListener(this);
    button->addActionListener(this);
    button->setTabInEnabled(true);
    // Without a font the caption lines get height 0 instead of the code following a null pointer.
    const int fh = button->getFont() != nullptr ? button->getFont()->getHeight() : 0;
    TStyleLabel* lines[2] = {CaptionLine(x, y, labelWidth, fh), CaptionLine(x, y, labelWidth, fh)};
    // The two lines are handed over before the caption text, so SetCaption already finds the
    // labels it works with.
    button->SetCaptionLines(lines[0], lines[1]);
    button->SetCaption(caption);
    TDBButton* made = button.get();
    AdoptEditor(std::move(button), x + labelWidth + 5, y);
    // A second, plain pointer to the editor is kept here, which DestroyEditor has to take out
    // before the widget is deleted. Edits made by AddParamEdit are not entered.
    mActionElements.push_back(made);
    return made;
}

TStyleSlider* TSetupBase::AddParamSelector(const std::string& caption, TAppParam* param, int x, int y, int w, int h,
                                           int labelWidth, bool keptFlag, bool stringValues)
{
    // Heights below 40 are raised to 40, so a caller that stacks selectors must allow at least
    // that much.
    h = std::max(h, 40);
    Bind(param);
    // The panel is passed as parent, so the selector is already a child when AdoptEditor gets it,
    // and only its position is set there.
    auto selector = std::make_unique<TStyleSlider>(this, x + labelWidth, y, w, h, param, keptFlag, stringValues);
    const int fh = selector->getFont() != nullptr ? selector->getFont()->getHeight() : 0;
    TStyleLabel* lines[2] = {CaptionLine(x, y, labelWidth, fh), CaptionLine(x, y, labelWidth, fh)};
    selector->mpCaptionLine1 = lines[0];
    selector->mpCaptionLine2 = lines[1];
    selector->SetCaption(caption);
    selector->addActionListener(this);
    selector->addKeyListener(this);
    TStyleSlider* made = selector.get();
    AdoptEditor(std::move(selector), x + labelWidth, y);
    mActionElements.push_back(made);
    return made;
}

void TSetupBase::DestroyEditor(gcn::Widget* editor)
{
    // Only addresses are compared, so a pointer that is null, foreign or already destroyed is not
    // followed; it is simply not found and the call does nothing.
    auto owned = std::find_if(mEditors.begin(), mEditors.end(),
                              [editor](const std::unique_ptr<gcn::Widget>& w) { return w.get() == editor; });
    if (editor == nullptr || owned == mEditors.end())
        return;
    // Captions and parameter are collected first, because they can be reached only through the
    // editor while it still exists.
    TStyleLabel* captions[2] = {};
    TAppParam* param = nullptr;
    if (auto* selector = dynamic_cast<TStyleSlider*>(editor)) {
        captions[0] = selector->mpCaptionLine1;
        captions[1] = selector->mpCaptionLine2;
        param = selector->GetParam();
    } else if (auto* edit = dynamic_cast<TDBEdit*>(editor)) {
        captions[0] = edit->GetCaptionLabel();
        param = edit->GetParam();
    } else if (auto* button = dynamic_cast<TDBButton*>(editor)) {
        captions[0] = button->GetCaptionLine1();
        captions[1] = button->GetCaptionLine2();
        param = button->GetParam();
    }
    if (param != nullptr) {
        // One entry is erased, not all of them, so a second editor bound to the same parameter
        // keeps it in the save list.
        auto bound = std::find(mParams.begin(), mParams.end(), param);
        if (bound != mParams.end())
            mParams.erase(bound);
    }
    // The list holds TActionElement pointers, so each is cast to its widget side for the
    // comparison. That cast needs live objects, which is why this comes before the editor is
    // deleted.
    mActionElements.erase(std::remove_if(mActionElements.begin(), mActionElements.end(),
                                         [editor](TActionElement* e) { return dynamic_cast<gcn::Widget*>(e) == editor; }),
                          mActionElements.end());
    // The container must let go of the widget before the erase below deletes it. The iterator
    // owned is still valid, as mEditors has not changed since the search.
    remove(editor);
    mEditors.erase(owned);
    // The labels go last, since the editor pointed to them until it was deleted. Slots not filled
    // above, such as the second one of an edit, are passed on as null.
    for (TStyleLabel* caption : captions)
        DestroyWidget(caption);
}

int TSetupBase::AddSelectorOption(TStyleSlider* selector, const std::string& caption, const std::string& value, int id)
{
    // Returns -1 for a missing selector and 0 once the option has been added.
    if (selector == nullptr)
        return -1;
    selector->AddItem(caption, value, id);
    return 0;
}
