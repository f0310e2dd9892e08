/*
 * Runs the attendant's jackpot setup panel: how many levels are enabled, each level's own
 * settings, the presets, and which machine acts as controller. drawLogic collects the state each
 * frame, lets jackpotrules::Evaluate decide and applies the result, while action checks the rules
 * again before anything changes. mEnabledLevels is the choice on screen and reaches the client
 * only through Save. A controller change runs from Connect through StepStop, StepTunnelRestart,
 * StepStart and StepResult to StepFinish. Slow calls go through OffMainLoop, pauses through After,
 * and mStep and mPresetRunning keep the two kinds of change apart.
 */
#include "menu/jackpot/TJackpotConfigPanel.h"

#include "db/TDBManager.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/util/TBackgroundQueue.h"
#include "game/credit/ILedgerGame.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterAddress.h"
#include "game/master/MasterLink.h"
#include "fwk/util/ImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/gcn/TImage.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleSlider.h"
#include "jackpot/TJackpotClient.h"
#include "menu/jackpot/JackpotControllerRules.h"
#include "menu/jackpot/TJackpotSetup.h"
#include "menu/setup/FileParamLines.h"
#include "menu/setup/TFileParamEdit.h"
#include "menu/shell/ShellCommon.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

#include <algorithm>
#include <cmath>

using wsfwk_sdl2::TAppParam;

namespace {

const gcn::Color kPanelWhite(255, 255, 255);
const gcn::Color kPanelYellow(255, 255, 0);
constexpr int kKeyBoxMs = 3500;
// Longer than kConnectDelayMs, so the wait box is still up when StepStop hides it.
constexpr int kWaitBoxMs = 1000;
constexpr int kResultBoxMs = 3000;
constexpr int kPresetBoxMs = 5000;
constexpr int kUntilTouched = -1;
constexpr unsigned kConnectDelayMs = 700;
constexpr unsigned kAfterStopMs = 50;
constexpr unsigned kAfterRestartMs = 300;
constexpr unsigned kSettleMs = 2000;
constexpr unsigned kPresetDelayMs = 500;

// The number travels in the pointer itself, so a receiver must convert it back and never
// dereference it. Without an application nothing is posted.
void PostEverywhere(const char* action, intptr_t value)
{
    if (gApplication != nullptr)
        gApplication->PostAction(action, reinterpret_cast<void*>(value), wsfwk_sdl2::AHT_ANY);
}

// Labels are written every frame: only a changed text is laid out again.
void WriteLabel(TStyleLabel* label, const std::string& text)
{
    if (label != nullptr && label->getCaption() != text)
        label->SetText(text, 0);
}

void ColourLabel(TStyleLabel* label, const gcn::Color& colour)
{
    if (label != nullptr)
        label->SetColor(colour);
}

// The widget's own flag (isVisible also asks the parents).
void ShowWidget(gcn::Widget* widget, bool visible)
{
    if (widget != nullptr && widget->isVisible() != visible)
        widget->setVisible(visible);
}

// Cuts blanks and tabs at both ends, as the text becomes part of a preset's file name; a text of
// nothing else gives "".
std::string CurrencyText()
{
    const std::string& c = TPanelBase::GetCurrency();
    const size_t first = c.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return c.substr(first, c.find_last_not_of(" \t") - first + 1);
}

} // namespace

// The controller address in the master's tunnel configuration. Its line holds the key, one blank
// and the address, so the read cuts at blanks (the address is the third field after the key's
// leading blank): a host name with a "t" in it reads whole. The write keeps the field's own form.
struct TJackpotConfigPanel::AddressEdit : TFileParamEdit {
    using TFileParamEdit::TFileParamEdit;
    std::string ReadLine() const override
    {
        // A local copy: the changes to key and field below shape this read only.
        fileparam::FileValueRef ref = Ref();
        ref.key += ' ';
        ref.field = "3";
        std::string problem;
        const std::string line = fileparam::ReadLine(ref, &problem);
        // An empty line is passed on after the log entry; OnShowBegin then asks the master nothing
        // and reports the field as not answered.
        if (line.empty())
            Logf(LOG_ERROR, 0, "Jackpot setup: the controller address is not read: %s", problem.c_str());
        return line;
    }
};

// Builds the widgets once, for the number of levels the client reports now. The level panels must
// exist before PublishRtp at the end, which adds up their percentages. What is visible or active
// here is only a start; UpdateControllerWidgets and drawLogic take over from there.
TJackpotConfigPanel::TJackpotConfigPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TSetupBase(parent, x, y, width, height)
{
    mpTitleLabel->SetText(Text(674, "Jackpot Setup"), 0);
    SetChildrenTabIn(false);
    mPresetScript.clear();
    wsfwk_sdl2::TApplication* app = gApplication;

    // 2. Where the controller runs.
    if (app != nullptr)
        mpControllerParam = app->GetOrSet("JACKPOT_CONTROLLER", "0", "Jackpot controller",
                                          "0=Internal (master) OR 1=Linked (slave)", kControllerMask, true);
    mpControllerSelector =
        AddParamSelector(Text(1926, "Jackpot Controller"), mpControllerParam, 0, 120, 300, 23, 150, false, false);
    AddSelectorOption(mpControllerSelector, "Internal (master)", "0", 0);
    AddSelectorOption(mpControllerSelector, "Linked (slave)", "1", 1);
    // UpdateControllerWidgets ignores the number it gets and reads the parameter, so the parameter
    // must already hold the new choice when mOnChange fires.
    if (mpControllerSelector != nullptr)
        mpControllerSelector->mOnChange = [this](int value) { UpdateControllerWidgets(value); };

    // 3. The address field on the master's tunnel configuration.
    mpOwnedAddressEdit = std::make_unique<AddressEdit>(this, 50, 214, 200, 25, kTunnelFile, kTunnelKey,
                                                       fileparam::kDelimited, "IP:");
    // The raw pointer serves the other methods, the unique_ptr owns the field. OnShowBegin and
    // Connect cast it back to AddressEdit with static_cast, so it may never point to another kind
    // of field.
    mpServerHostEdit = mpOwnedAddressEdit.get();
    mpServerHostEdit->SetValueSeparator("\\ ");

    // 4., 5. Connect and Become.
    mpConnectButton = AddConfirmButton("btn14", "Connect", 260, 200, 140, 54, &GetBigButtonImages(), "[ 13 ]", kPanelWhite);
    mpConnectButton->mTwoLines = false;
    // Become is drawn without its state pictures.
    mpBecomeButton = AddConfirmButton("btn13", "Become", 625, 110, 140, 54, nullptr, "Jackpot Controller", kPanelWhite);
    mpBecomeButton->mTwoLines = true;

    // 6., 7. The levels.
    mEnabledLevels = ClientEnabled();
    // Clamped because it bounds the loops over the level arrays. The methods below use the button
    // and panel pointers under this bound without a null check, so it must not grow unless the
    // widgets are created too.
    mAvailable = std::clamp(Available(), 0, kLevels);
    // Runs up to and including mAvailable, so with no level the first entry is null, which the
    // check after the loop relies on.
    for (int i = 0; i <= mAvailable && i <= kLevels; ++i)
        mpLevelButtons[static_cast<size_t>(i)] = nullptr;
    for (int i = 0; i < mAvailable; ++i) {
        const std::string n = std::to_string(i + 1);
        // Each level gets a group of its own, "grpJACKPOTS0", "grpJACKPOTS1" and so on, because
        // several levels are selected at the same time and one shared group would allow a single
        // one. The columns stand 109 pixels apart: 30, 139, 248, 357.
        TStyleRadioButton* level =
            AddRadioButton("btnJackpot" + n, Text(1814, "Level") + " " + n, "grpJACKPOTS" + std::to_string(i),
                           30 + 109 * i, 200, 80, 54, &GetSmallButtonImages(), kPanelWhite);
        level->mTwoLines = true;
        level->mCaptionLine2.clear();
        // With the next line this makes the button a toggle: a click on a selected level deselects
        // it, and action reads the state after the click.
        level->mSelectOnPress = false;
        level->mDeselectOnClick = true;
        level->SetSelected(false);
        level->SetActive(false);
        mpLevelButtons[static_cast<size_t>(i)] = level;

        TStyleButton2* edit = AddButton("btnEdit" + n, Text(1651, "EDIT"), 30 + 109 * i, 254, 80, 54,
                                        &GetSmallButtonImages(), "[ " + std::to_string(10 + i + 1) + " ]", kPanelWhite);
        edit->setVisible(false);
        mpEditButtons[static_cast<size_t>(i)] = edit;

        // The level's own panel covers this whole one and stays hidden until its edit button opens
        // it. This panel listens to its save button, and the destructor takes the listener off
        // again.
        auto panel = std::make_unique<TJackpotSetup>(i, this, 0, 0, getWidth(), getHeight());
        if (panel->GetSaveButton() != nullptr)
            panel->GetSaveButton()->addActionListener(this);
        panel->SetBackgroundImage(Common().keyProgrammPanelImage);
        panel->SetVisible(false);
        panel->Refresh();
        // The raw pointer must be taken before the move, which leaves panel empty.
        mpLevelPanels[static_cast<size_t>(i)] = panel.get();
        mOwnedLevelPanels[static_cast<size_t>(i)] = std::move(panel);
    }
    // 8.
    if (mpLevelButtons[0] != nullptr)
        mpLevelButtons[0]->SetActive(LogicDoorOpen() && IsLocal());

    // 9. The automatic reset.
    TAppParam* autoReset = app != nullptr ? app->GetOrSet("JACKPOT_AUTO_RESET", "0", "Jackpot auto reset", "",
                                                          kGlobalMask, true)
                                          : nullptr;
    mpAutoResetSelector =
        AddParamSelector(Text(1616, "Auto Reset"), autoReset, 440, 215, 250, 30, 130, false, true);
    AddSelectorOption(mpAutoResetSelector, "OFF", "0", 0);
    AddSelectorOption(mpAutoResetSelector, "ON", "1", 1);

    // The preset caption's and the logic-door notice's fonts; a font file that cannot be opened
    // leaves the panel's own.
    try {
        mpPresetFont = std::make_unique<gcn::SDLTrueTypeFont>(MyUtils::GetResourcePath() + "AppFont.ttf", 18);
        // Opened second: if only this font fails, the preset caption keeps its own and the notice
        // label gets a null font. The labels hold the raw pointers, so the fonts must live as long
        // as the labels draw.
        mpNoticeFont = std::make_unique<gcn::SDLTrueTypeFont>(MyUtils::GetResourcePath() + "AppFontBold.ttf", 24);
    } catch (const std::exception& e) {
        Logf(LOG_ERROR, 0, "Jackpot setup: a font could not be opened (%s); the panel's font is used", e.what());
    } catch (...) {
        Logf(LOG_ERROR, 0, "Jackpot setup: a font could not be opened; the panel's font is used");
    }

    // 10. Presets.
    // The title ends at the panel's right edge: past it the panel cut its last letters.
    mpPresetLabel = AddLabel(this, Text(1612, "Preset"), 670, 300, std::min(179, getWidth() - 670), 24, kPanelWhite,
                             mpPresetFont.get());
    // Index p stands for p + 1 percent, "btn20" for 1 % and "btn22" for 3 %; action walks the
    // buttons in the same order and relies on it.
    const char* presetIds[] = {"btn20", "btn21", "btn22"};
    for (int p = 0; p < 3; ++p) {
        TStyleConfirmButton2* b =
            AddConfirmButton(presetIds[p], std::to_string(p + 1) + "% RTP", 625, 330 + 60 * p, 140, 54,
                             &GetBigButtonImages(), "[ " + std::to_string(20 + p) + " ]", kPanelWhite);
        // The buttons work in two presses: the first arms and asks this question, the second
        // confirms.
        b->mPromptCaption = "Load?";
        mpPresetButtons[static_cast<size_t>(p)] = b;
    }

    // 11. Notices, totals, status.
    mpNotControllerLabel =
        AddLabel("This machine is not a Jackpot Controller. It uses another machine as Jackpot Controller.", 0, 533,
                 820, 23, kPanelYellow);
    mpRemoteConfigLabel =
        AddLabel("Configuration of remote Jackpot Controller is not supported. Please go there to make changes.", 0,
                 556, 820, 23, kPanelYellow);
    for (TStyleLabel* l : {mpNotControllerLabel, mpRemoteConfigLabel}) {
        l->setAlignment(gcn::Graphics::CENTER);
        l->setVisible(false);
    }
    mpTotalPercentLabel = AddLabel("", 30, 370, 407, 23, kPanelWhite);
    mpTotalPercentLabel->setAlignment(gcn::Graphics::CENTER);
    mpRtpNoteLabel = AddLabel(Text(1815, "Please note that Jackpot RTP will increase game RTP by"), 0, 400, 500, 23,
                              kPanelYellow);
    mpRtpNoteLabel->setAlignment(gcn::Graphics::CENTER);
    mpLogicDoorLabel = AddLabel(this, Text(1619, "Please open LogicDoor in order to make changes in Jackpot settings"),
                                0, 600, getWidth(), 30, kPanelYellow, mpNoticeFont.get());
    mpLogicDoorLabel->setAlignment(gcn::Graphics::LEFT);
    mpStatusLabel = AddLabel("", 0, getHeight() - 220, getWidth(), 23, kPanelWhite);
    mpStatusLabel->setAlignment(gcn::Graphics::CENTER);

    // 12. The remote controller's pots.
    for (int j = 0; j < kLevels; ++j) {
        // The pot rows stand 30 pixels apart from 290 down and start hidden; the value text is
        // written by drawLogic once a row is shown.
        TStyleLabel* caption = AddLabel("LEVEL" + std::to_string(j + 1) + " " + Text(1638, "Pot Value") + ":", 10,
                                        290 + 30 * j, 200, 23, kPanelWhite);
        caption->setAlignment(gcn::Graphics::LEFT);
        caption->setVisible(false);
        TStyleLabel* value = AddLabel("", 210, 290 + 30 * j, 200, 23, kPanelWhite);
        value->setAlignment(gcn::Graphics::RIGHT);
        value->setVisible(false);
        mpPotCaptionLabels[static_cast<size_t>(j)] = caption;
        mpPotValueLabels[static_cast<size_t>(j)] = value;
    }

    // 13. A station whose client works on another database is shown as linked until the stored
    // value is read at the first show; the notices follow L alone (drawLogic).
    if (!IsLocal() && mpControllerParam != nullptr)
        mpControllerParam->SetValue("0");

    // 14.
    UpdateControllerWidgets(0);
    // A connection may come up long after the panel was built, so the level count is read again on
    // this action. The destructor removes the listener.
    if (app != nullptr)
        app->AddActionListener("JackpotConnectOK",
                               new wsfwk_sdl2::TahMember<TJackpotConfigPanel>(this,
                                                                              &TJackpotConfigPanel::OnJackpotConnectOK),
                               wsfwk_sdl2::AHT_MAIN);
    PublishRtp();
}

// The order matters: first mAlive goes, so that the follow-up of a finished job finds the panel
// gone, then the pending step and the listeners, then the worker. The jobs themselves hold no
// pointer to the panel, only their follow-ups do.
TJackpotConfigPanel::~TJackpotConfigPanel()
{
    // Nothing of a sequence, a preset or a read may reach the panel once it goes.
    mAlive.reset();
    DropPendingTask();
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(static_cast<TJackpotConfigPanel*>(this), true);
    mpWorker.reset();
    // The owned level panels still exist at this point, so their save buttons can drop the pointer
    // to this panel before it becomes invalid.
    for (auto& panel : mOwnedLevelPanels)
        if (panel && panel->GetSaveButton() != nullptr)
            panel->GetSaveButton()->removeActionListener(this);
}

// ---- what the panel reads --------------------------------------------------------------------

TJackpotClient* TJackpotConfigPanel::Client() const
{
    // Null when there is no client or it is of another type; the callers treat that as no levels
    // and not local.
    return dynamic_cast<TJackpotClient*>(Common().jackpotClient);
}

// A link set through SetMasterLink wins over the default one. Each job captures the result when it
// is posted, so a later change of link does not affect a job already queued.
MasterLinkPtr TJackpotConfigPanel::Link() const { return mLink ? mLink : fileparam::DefaultLink(); }

void TJackpotConfigPanel::SetMasterLink(MasterLinkPtr link)
{
    mLink = link;
    // The address field sends its own requests, so it gets the same link. The member is copied
    // first because this line moves the argument away.
    mpServerHostEdit->SetMasterLink(std::move(link));
}

bool TJackpotConfigPanel::HasRight(int position) const
{
    auto* keys = dynamic_cast<TAdminKeySystem*>(Common().adminKeySystem);
    return keys != nullptr && keys->HasRight(position, 0);
}

// A set bit means restricted, so the door counts as open when the bit is clear. Without a
// parameter manager the initial restrictions decide.
bool TJackpotConfigPanel::LogicDoorOpen() const
{
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    const int64_t mask = params != nullptr ? params->GetRestrictions() : wsfwk_sdl2::TParamMan::kInitialRestrictions;
    return (mask & kLogicDoorRestriction) == 0;
}

bool TJackpotConfigPanel::IsLocal() const
{
    TJackpotClient* client = Client();
    return client != nullptr && client->IsLocalJackpot();
}

// Without the parameter the panel counts as internal, as it does for the value 0.
bool TJackpotConfigPanel::IsInternal() const
{
    return mpControllerParam == nullptr || mpControllerParam->AsInt(0) == 0;
}

int TJackpotConfigPanel::Available() const
{
    TJackpotClient* client = Client();
    return client != nullptr ? client->GetAvailableLevels() : 0;
}

// The count the client works with, in contrast to mEnabledLevels, the choice on screen. drawLogic
// passes both to Evaluate, and Save asks for a restart when they differ.
int TJackpotConfigPanel::ClientEnabled() const
{
    TJackpotClient* client = Client();
    return client != nullptr ? client->GetEnabledLevels() : 0;
}

// Needs both an attendant logged in and the jackpot right. A refusal is logged and shown here, so
// callers just return; because of that message they ask last, after the conditions that fail
// silently.
bool TJackpotConfigPanel::MayAct(const char* what)
{
    if (IsAttendantIn() && HasRight(kRightJackpotSetup))
        return true;
    Logf(LOG_WARN, 0, "Jackpot setup: %s refused, no authenticated key with right 28", what);
    ShowMessage("", Text(1799, "Please insert admin key"), "", kKeyBoxMs);
    return false;
}

// Tells a confirmed press from a key press with the same id. When the event comes from the button
// itself it returns false and the caller carries out the action. For another source it passes a
// press on to the button, if that is allowed, visible and active, and returns true, so the caller
// must stop. A null button also gives true.
bool TJackpotConfigPanel::PressedByKey(const gcn::ActionEvent& event, TStyleConfirmButton2* button, bool mayAct)
{
    if (button == nullptr)
        return true;
    if (event.getSource() == button)
        return false;
    // A player key presses the button like a touch: the first press only arms it.
    if (mayAct && button->isVisible() && button->IsActive())
        button->action(gcn::ActionEvent(button, button->getActionEventId()));
    return true;
}

// ---- the per-frame rules ---------------------------------------------------------------------

void TJackpotConfigPanel::UpdateControllerWidgets(int /*unused*/)
{
    // Both are read afresh rather than taken from the argument. This is the coarse switch between
    // the internal and the linked layout; while the panel is visible, drawLogic refines most of it
    // each frame.
    const bool internal = IsInternal();
    const bool local = IsLocal();
    for (int i = 0; i < mAvailable; ++i) {
        ShowWidget(mpLevelButtons[static_cast<size_t>(i)], internal);
        ShowWidget(mpEditButtons[static_cast<size_t>(i)], internal);
    }
    if (mpAutoResetSelector != nullptr)
        mpAutoResetSelector->SetVisibleWithCaptions(internal);
    ShowWidget(mpPresetLabel, internal);
    for (TStyleConfirmButton2* b : mpPresetButtons)
        ShowWidget(b, internal);
    ShowWidget(mpTotalPercentLabel, internal);
    ShowWidget(mpRtpNoteLabel, internal);
    ShowWidget(mpStatusLabel, internal);
    // drawLogic does not set the visibility of the address field and the Connect button, so this
    // method must run whenever the controller mode may have changed.
    mpServerHostEdit->SetVisible(!internal);
    ShowWidget(mpConnectButton, !internal);
    for (int j = 0; j < kLevels; ++j) {
        ShowWidget(mpPotCaptionLabels[static_cast<size_t>(j)], !internal && !local);
        ShowWidget(mpPotValueLabels[static_cast<size_t>(j)], !internal && !local);
    }
}

// Collects the state, has it evaluated and applies the frame. Setters run mostly on a difference
// only, since this happens every frame. A hidden panel skips the rules, but the base class still
// gets its call.
void TJackpotConfigPanel::drawLogic(gcn::Graphics* graphics)
{
    if (isVisible()) {
        jackpotrules::State s;
        s.doorOpen = LogicDoorOpen();
        s.local = IsLocal();
        s.internal = IsInternal();
        // The choice on screen and the client's own count go in separately, so the rules can tell
        // a change that is not saved yet.
        s.chosen = mEnabledLevels;
        s.available = mAvailable;
        s.enabled = ClientEnabled();
        TJackpotClient* client = Client();
        // Level 1's status text can only be asked for when there is a level; otherwise the rules
        // see an empty text.
        s.level1Status = client != nullptr && mAvailable > 0 ? client->GetLevelStatusText(0) : std::string();
        const jackpotrules::Frame f = jackpotrules::Evaluate(s);

        ShowWidget(mpLogicDoorLabel, f.doorNotice);
        ShowWidget(mpNotControllerLabel, f.notControllerNotices);
        ShowWidget(mpRemoteConfigLabel, f.notControllerNotices);
        for (int i = 0; i < mAvailable; ++i) {
            const jackpotrules::LevelRow& row = f.levels[static_cast<size_t>(i)];
            TStyleRadioButton* level = mpLevelButtons[static_cast<size_t>(i)];
            if (level->IsActive() != row.active)
                level->SetActive(row.active);
            // This also puts back a click that action did not accept: the button toggled itself,
            // but mEnabledLevels did not change.
            if (level->isSelected() != row.selected)
                level->SetSelected(row.selected);
            level->mCaptionLine2 = row.selected ? "enabled" : "disabled";
            TStyleButton2* edit = mpEditButtons[static_cast<size_t>(i)];
            ShowWidget(edit, row.editVisible);
            if (edit->IsActive() != row.editActive)
                edit->SetActive(row.editActive);
        }
        ShowWidget(mpTotalPercentLabel, f.totalVisible);
        ShowWidget(mpRtpNoteLabel, f.totalVisible);
        // The total follows the levels chosen on screen, so both texts change before anything is
        // saved.
        if (f.totalVisible) {
            const std::string total = MyUtils::FormatCurrencyValue(GetTotalPercent());
            WriteLabel(mpTotalPercentLabel, Text(1632, "Total Percent ALL") + " = " + total + " %");
            WriteLabel(mpRtpNoteLabel,
                             Text(1815, "Please note that Jackpot RTP will increase game RTP by") + " " + total + "%");
        }
        if (mpAutoResetSelector != nullptr) {
            if (mpAutoResetSelector->isVisible() != f.autoResetVisible)
                mpAutoResetSelector->SetVisibleWithCaptions(f.autoResetVisible);
            if (mpAutoResetSelector->isEnabled() != f.autoResetEnabled)
                mpAutoResetSelector->SetEnabled(f.autoResetEnabled);
        }
        for (TStyleConfirmButton2* b : mpPresetButtons) {
            if (b->IsActive() != f.presetsActive)
                b->SetActive(f.presetsActive);
            // An armed button must not survive the loss of its conditions, or a single press after
            // they return would already count as the confirmation.
            if ((!f.presetsActive || !b->isVisible()) && b->IsArmed())
                b->Disarm();
        }
        const std::string currency = GetCurrency();
        for (int j = 0; j < kLevels; ++j) {
            // Bounded by the client's own count, not by mEnabledLevels, as these are the pots of
            // the levels the client reports.
            const bool shown = f.potsVisible && j < s.enabled;
            ShowWidget(mpPotCaptionLabels[static_cast<size_t>(j)], shown);
            ShowWidget(mpPotValueLabels[static_cast<size_t>(j)], shown);
            // The pot comes in hundredths of a unit: 12345 is shown as 123.45 in the station's
            // format, followed by the currency.
            if (shown && client != nullptr)
                WriteLabel(mpPotValueLabels[static_cast<size_t>(j)],
                                 MyUtils::FormatCurrencyValue(static_cast<double>(client->GetLevelPot(j)) / 100.0) +
                                     " " + currency);
        }
        ShowWidget(mpBecomeButton, f.becomeVisible);
        if (!f.becomeVisible && mpBecomeButton->IsArmed())
            mpBecomeButton->Disarm();
        // Visibility is set in UpdateControllerWidgets; here only a leftover first press is taken
        // back once the button is hidden.
        if (!mpConnectButton->isVisible() && mpConnectButton->IsArmed())
            mpConnectButton->Disarm();
        // Text and colour are set as a pair. None clears only the text, so the colour stays as it
        // was until the next message sets its own.
        switch (f.status) {
        case jackpotrules::Status::None: WriteLabel(mpStatusLabel, ""); break;
        case jackpotrules::Status::LevelDisabled:
            WriteLabel(mpStatusLabel, Text(1634, "Please restart gaming machine after you enable it."));
            ColourLabel(mpStatusLabel, kPanelYellow);
            break;
        case jackpotrules::Status::ModeChanged:
            WriteLabel(mpStatusLabel, Text(1635, "Jackpot mode has changed. It is necessary to restart the "
                                                       "gaming machine before making any other configuration "
                                                       "changes!!!"));
            ColourLabel(mpStatusLabel, kPanelYellow);
            break;
        case jackpotrules::Status::DisabledPressSave:
            WriteLabel(mpStatusLabel, Text(1636, "Jackpot is disabled, please press Save and restart gaming "
                                                       "machine after you enable it!"));
            ColourLabel(mpStatusLabel, kPanelWhite);
            break;
        case jackpotrules::Status::NowDisabled:
            WriteLabel(mpStatusLabel, Text(1637, "Jackpot has now been disabled, please press Save and "
                                                       "restart gaming machine for changes to take effect!"));
            ColourLabel(mpStatusLabel, kPanelYellow);
            break;
        }
    }
    TSetupBase::drawLogic(graphics);
}

// Adds up the levels chosen on screen, in hundredths: two levels with 50 and 75 give 1.25 percent.
// The second bound matters when the client reports more enabled levels than there are panels.
double TJackpotConfigPanel::GetTotalPercent() const
{
    std::vector<int> cents;
    for (int i = 0; i < mEnabledLevels && i < mAvailable; ++i)
        cents.push_back(mpLevelPanels[static_cast<size_t>(i)]->GetPercentCents());
    return jackpotrules::TotalPercent(cents);
}

// ---- actions ---------------------------------------------------------------------------------

void TJackpotConfigPanel::action(const gcn::ActionEvent& event)
{
    // Events that arrive while the panel is not on screen are dropped before any id is looked at,
    // save and key presses included.
    if (!IsShownOnScreen())
        return;
    const std::string& id = event.getId();
    if (id.find("btnJackpot") != std::string::npos) {
        // The last character is the level number, so "btnJackpot3" gives 3; anything outside 1 to
        // mAvailable is ignored by the next check.
        const int n = id.back() - '0';
        if (n >= 1 && n <= mAvailable) {
            // mEnabledLevels is a count, so the enabled levels run from 1 up without gaps. With 2
            // enabled, level 3 can be switched on but level 4 cannot, since 3 <= 2 fails.
            // Switching a level off also drops those above it: with 3 enabled, deselecting level 2
            // leaves 1.
            TStyleRadioButton* level = mpLevelButtons[static_cast<size_t>(n - 1)];
            // Only the button's own click counts, and only while the rules let it act; otherwise
            // the next frame puts its selection back.
            if (event.getSource() == level && level->isVisible() && LogicDoorOpen() && IsLocal() &&
                n - 1 <= mEnabledLevels && MayAct("a level change"))
                mEnabledLevels = level->isSelected() ? n : n - 1;
        }
    } else if (id.find("btnEdit") != std::string::npos) {
        const int n = id.back() - '0';
        if (n >= 1 && n <= mAvailable) {
            TStyleButton2* edit = mpEditButtons[static_cast<size_t>(n - 1)];
            // Only a level within the chosen count can be opened, even if that choice is not saved
            // yet.
            const bool selected = n - 1 < mEnabledLevels;
            if (edit->isVisible() && selected && IsInternal() && LogicDoorOpen() && IsLocal() &&
                MayAct("opening a level")) {
                TJackpotSetup* panel = mpLevelPanels[static_cast<size_t>(n - 1)];
                panel->Show();
                // The level panel gets the count chosen on screen, which may differ from the
                // client's.
                panel->SetEnabledLevels(mEnabledLevels);
            }
        }
    }
    // The save id ends here; unlike the level and edit ids it is not passed on to the base class.
    if (id == "btnRepeat") {
        Save();
        return;
    }
    for (int p = 0; p < 3; ++p) {
        TStyleConfirmButton2* b = mpPresetButtons[static_cast<size_t>(p)];
        if (id != b->GetBaseActionId())
            continue;
        // Used twice: it decides whether a key may press the button, and it must hold again when
        // the confirmed press arrives, because the door or the controller mode can change between
        // the two presses.
        const bool may = IsInternal() && LogicDoorOpen() && IsLocal();
        if (PressedByKey(event, b, may))
            return;
        if (may && b->isVisible() && MayAct("a preset"))
            OnPresetSelect(p + 1);
        return;
    }
    // Connect checks mode, visibility and key right itself, so only the split between key and
    // button press is made here.
    if (id == "btn13") {
        if (!PressedByKey(event, mpBecomeButton, !IsLocal() && IsInternal()))
            Connect(true);
        return;
    }
    if (id == "btn14") {
        if (!PressedByKey(event, mpConnectButton, !IsInternal()))
            Connect(false);
        return;
    }
    TSetupBase::action(event);
}

// Stores this panel and the chosen levels, asks for a restart if the count changed, publishes the
// percentage, then stores JACKPOT_ENABLE and has the client load its parameters. The client is
// told last, so that it finds the new values.
void TJackpotConfigPanel::Save()
{
    if (!MayAct("save"))
        return;
    // Must live until the end of the method, so that all stores below, JACKPOT_ENABLE included,
    // fall within it.
    menushell::AttendantChange author;
    SaveData(true);
    // Levels above the chosen count are skipped; their panels are not saved here.
    for (int i = 0; i < mEnabledLevels && i < mAvailable; ++i)
        mpLevelPanels[static_cast<size_t>(i)]->SaveData(true);
    // Compared before the client loads its parameters below, while its count can still differ from
    // the choice. The game lock taken here is not released in this panel.
    if (ClientEnabled() != mEnabledLevels) {
        if (auto* game = dynamic_cast<ILedgerGame*>(Common().gameClient))
            game->GetLocks().Lock(kRestartLockId);
        ShowMessage("", Text(1534, "You must RESTART THE GAMING MACHINE"), Text(707, "for the changes to take effect."),
                    kUntilTouched);
    }
    PublishRtp();
    if (gApplication != nullptr) {
        TAppParam* enable = gApplication->GetOrSet("JACKPOT_ENABLE", "0", "Jackpot Enable",
                                                   "If <> 0 the client will participate in jackpot.", kGlobalMask, true);
        if (enable != nullptr) {
            enable->SetValue(std::to_string(mEnabledLevels));
            // Stored synchronously so that the outcome is known here. A failure is logged only,
            // and the client is still told to load its parameters.
            if (enable->Save(TAppParam::SAVE_SYNC) != TAppParam::StoreOutcome::Committed)
                Logf(LOG_ERROR, 0, "Jackpot setup: JACKPOT_ENABLE = %d was not stored at once", mEnabledLevels);
        }
    }
    if (TJackpotClient* client = Client())
        client->LoadMainParams();
    PostEverywhere("JackpotEnabledUpdated", 0);
}

// Switches the levels in a local jackpot to match the choice: with 2 of 4 chosen, indices 0 and 1
// go on, 2 and 3 off. With a linked controller or no client nothing is switched.
void TJackpotConfigPanel::AfterSaveData(const std::string& /*domainId*/)
{
    TJackpotClient* client = Client();
    if (client == nullptr || !client->IsLocalJackpot())
        return;
    for (int i = 0; i < mAvailable; ++i)
        client->jOnOff(i < mEnabledLevels, i);
}

// The level panels are reloaded along with this one; slots without a panel are skipped.
void TJackpotConfigPanel::AfterRefresh()
{
    for (TJackpotSetup* panel : mpLevelPanels)
        if (panel != nullptr)
            panel->Refresh();
}

// Publishes the total of the levels chosen on screen, so it must be called again after a change of
// mEnabledLevels or of a level's percentage that others should see.
void TJackpotConfigPanel::PublishRtp()
{
    if (gApplication == nullptr)
        return;
    // Kept in memory only: created the first time, updated after.
    gApplication->CreateParam("JACKPOT_RTP", MyUtils::FormatDouble(GetTotalPercent()), 1, "", "", true);
}

// Takes over the client's count and so discards a choice on screen that was not saved; the
// published percentage follows it.
void TJackpotConfigPanel::OnJackpotConnectOK()
{
    mEnabledLevels = ClientEnabled();
    PublishRtp();
}

// ---- show and hide ---------------------------------------------------------------------------

void TJackpotConfigPanel::OnShowBegin()
{
    // Brings the selector back to the parameter before the widgets are arranged, since
    // UpdateControllerWidgets reads that same parameter.
    if (mpControllerSelector != nullptr)
        mpControllerSelector->RefreshFromParameter();
    UpdateControllerWidgets(0);
    mEnabledLevels = ClientEnabled();
    // The master's answer comes on the worker; the field waits greyed meanwhile.
    AddressEdit* edit = static_cast<AddressEdit*>(mpServerHostEdit);
    const std::string line = edit->ReadLine();
    // Numbers the reads so that only the latest one fills the field: if the panel is shown twice
    // quickly, the answer to read 1 arrives when the counter is at 2 and is dropped.
    const unsigned generation = ++mReadGeneration;
    edit->ShowPending("");
    // The job writes the answer on the worker and the follow-up reads it later. Both share
    // ownership, so the texts outlive this method. answered stays false without a line or a link,
    // and TakeAnswer is still called, so the field does not stay pending.
    auto answer = std::make_shared<std::string>();
    auto answered = std::make_shared<bool>(false);
    OffMainLoop(
        [link = Link(), line, answer, answered] {
            if (line.empty() || !link)
                return;
            *answer = whclient_RunScript(link.get(), line, kMasterWaitMs);
            *answered = true;
        },
        [this, generation, answer, answered] {
            if (generation == mReadGeneration)
                mpServerHostEdit->TakeAnswer(*answer, *answered);
        });
}

// Closes the level panels too, so that none is still open at the next show, and publishes the
// percentage before the base class finishes hiding.
void TJackpotConfigPanel::OnHideBegin()
{
    for (TJackpotSetup* panel : mpLevelPanels)
        if (panel != nullptr && panel->isVisible())
            panel->SetVisible(false);
    PublishRtp();
    TSetupBase::OnHideBegin();
}

// Applies the texts again after a language change. The levels' second line, the totals and the
// status are left out because drawLogic writes them anyway.
void TJackpotConfigPanel::SetCaptions()
{
    TSetupBase::SetCaptions();
    mpTitleLabel->SetText(Text(674, "Jackpot Setup"), 0);
    for (int i = 0; i < mAvailable; ++i) {
        mpLevelButtons[static_cast<size_t>(i)]->SetCaption(Text(1814, "Level") + " " + std::to_string(i + 1));
        mpEditButtons[static_cast<size_t>(i)]->SetCaption(Text(1651, "EDIT"), 0);
    }
    if (mpAutoResetSelector != nullptr)
        mpAutoResetSelector->SetCaption(Text(1616, "Auto Reset"));
    mpPresetLabel->SetText(Text(1612, "Preset"), 0);
    mpLogicDoorLabel->SetText(Text(1619, "Please open LogicDoor in order to make changes in Jackpot settings"), 0);
}

// ---- the worker and the timed steps ------------------------------------------------------------

void TJackpotConfigPanel::OffMainLoop(std::function<void()> job, std::function<void()> done)
{
    // The worker is created with the first job, so a panel that never needs one starts no queue.
    if (!mpWorker)
        mpWorker = std::make_unique<MyUtils::TBackgroundQueue>("jackpotSetup");
    // The follow-up holds only a weak reference, which expires as soon as the destructor resets
    // mAlive.
    std::weak_ptr<int> alive = mAlive;
    // job runs on the worker and must not touch widgets or members; what it finds goes through
    // shared values to done, which the application runs later. Without an application done does
    // not run.
    mpWorker->Post([job = std::move(job), done = std::move(done), alive] {
        job();
        auto back = [done, alive] {
            if (!alive.expired())
                done();
        };
        if (gApplication != nullptr)
            gApplication->Defer(back, true);
    });
}

// Without a worker no job was ever posted, so there is nothing to wait for.
void TJackpotConfigPanel::FlushWorker()
{
    if (mpWorker)
        mpWorker->Flush();
}

// Runs a step once after a delay. There is one slot for a pending step, so a new one replaces an
// older one that has not run. The slot must be empty before the step runs, because most steps call
// After again, and that would otherwise remove the task that is just running.
void TJackpotConfigPanel::After(unsigned ms, void (TJackpotConfigPanel::*step)(), const char* label)
{
    DropPendingTask();
    if (gApplication == nullptr)
        return;
    auto* task = new wsfwk_sdl2::TtthLambda(
        [this, step] {
            // The queue deletes a one-shot task after its run: forget it first.
            mpPendingTask = nullptr;
            (this->*step)();
        },
        ms, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED, label);
    // When the queue does not take the task it still belongs to this method and is deleted; once
    // taken, it belongs to the queue and the member only remembers it for removal.
    if (gApplication->AddTask(task, 0) == nullptr) {
        delete task;
        return;
    }
    mpPendingTask = task;
}

void TJackpotConfigPanel::DropPendingTask()
{
    if (mpPendingTask != nullptr && gApplication != nullptr)
        gApplication->RemoveTask(mpPendingTask, true);
    mpPendingTask = nullptr;
}

// Gives StepResult the notices at once; on a visible panel drawLogic sets them again by its own
// rules in the next frame.
void TJackpotConfigPanel::ShowNotices(bool shown)
{
    ShowWidget(mpNotControllerLabel, shown);
    ShowWidget(mpRemoteConfigLabel, shown);
}

// ---- Connect and Become --------------------------------------------------------------------------

void TJackpotConfigPanel::Connect(bool become)
{
    // Up to the point where mStep is set, each refusal returns with the panel still idle, so the
    // attendant can correct the input and press again.
    const char* what = become ? "Become" : "Connect";
    // One change at a time: a sequence still under way or a running preset refuses a new one, as
    // they share the pending step and the worker. OnPresetSelect makes the same check.
    if (mStep != Step::Idle || mPresetRunning) {
        Logf(LOG_WARN, 0, "Jackpot setup: %s refused, the last change is still running", what);
        return;
    }
    TStyleConfirmButton2* button = become ? mpBecomeButton : mpConnectButton;
    // Become is offered to a station set to internal whose client works on another database,
    // Connect to one set to linked.
    const bool shown = become ? !IsLocal() && IsInternal() : !IsInternal();
    if (!shown || !button->isVisible()) {
        Logf(LOG_WARN, 0, "Jackpot setup: %s refused, not offered in this controller mode", what);
        return;
    }
    if (!MayAct(what))
        return;
    wsfwk_sdl2::TApplication* app = gApplication;
    if (app == nullptr)
        return;
    // The change ends in a later step; it is stored under the attendant who asked for it.
    mConnectAuthor = menushell::AttendantAuthor();

    AddressEdit* edit = static_cast<AddressEdit*>(mpServerHostEdit);
    // The station is to be its own controller, so the loopback address takes the place of whatever
    // was typed and is written like a typed one.
    if (become)
        edit->setText("127.0.0.1");
    const std::string address = edit->getText();
    // Only a changed, filled and readable field is checked; in the other cases SaveLine has
    // nothing to write and the sequence goes on with the address already configured.
    if (edit->IsChanged() && !address.empty() && edit->IsReadable() && !jackpotrules::IsControllerAddress(address)) {
        Logf(LOG_WARN, 0, "Jackpot setup: %s refused, the typed controller address is no IPv4 address or host name",
             what);
        ShowMessage("ERROR", "Invalid Jackpot Controller address!", "Use an IPv4 address or a host name.",
                    kResultBoxMs);
        return;
    }
    // "" when the field has nothing to write (unchanged, empty, unreadable; the reason logged).
    const std::string line = edit->SaveLine();

    // The jackpot database now named: the master's (the configured one) or this station's own.
    std::string server;
    if (become) {
        TAppParam* db = app->GetParam("DBServer", 15);
        server = db != nullptr && !db->IsNull() ? db->AsString() : std::string();
        // As the jackpot client does: without the setting the station's own database server.
        if (server.empty())
            if (auto* own = dynamic_cast<TDBManager*>(Common().dbManager))
                server = own->server;
    } else {
        server = masterlink::DefaultMaster().host + "/3591";
    }
    // The server given here is only the starting value for a new parameter; one that exists keeps
    // its old value, so SetValue has to follow.
    TAppParam* srv = app->GetOrSet("JACKPOT_DB_SRV", server, "", "", kGlobalMask, true);
    if (srv != nullptr)
        srv->SetValue(server);
    app->PollLogAndParams();

    // Posted now, ahead of the tunnel restart that StepTunnelRestart posts later, so that the
    // restart can pick up the new address. The follow-up gets the address as it was typed, even if
    // the field changes meanwhile.
    if (!line.empty()) {
        auto answer = std::make_shared<std::string>();
        auto answered = std::make_shared<bool>(false);
        OffMainLoop(
            [link = Link(), line, answer, answered] {
                if (!link)
                    return;
                *answer = whclient_RunScript(link.get(), line, kMasterWaitMs);
                *answered = true;
            },
            [this, address, answer, answered] {
                if (mpServerHostEdit->TakeSaveAnswer(address, *answer, *answered))
                    Logf(LOG_INFO, 0, "Jackpot setup: the controller address was written to the tunnel configuration");
            });
    }
    PostEverywhere("ToggleKeyboard", -1);
    ShowMessage("", Text(787, "Please wait..."), "", kWaitBoxMs);
    Logf(LOG_INFO, 0, "Jackpot setup: %s, jackpot database %s", what, server.c_str());
    // From here on the panel refuses another change until StepFinish sets Idle again.
    mStep = Step::Waiting;
    After(kConnectDelayMs, &TJackpotConfigPanel::StepStop, "TJackpotConfigPanel::OnControllerConnect, 500");
}

// Stops the client before the tunnel goes down, so that it is not working through it during the
// restart. The short pause comes before the next step.
void TJackpotConfigPanel::StepStop()
{
    HideMessage(true);
    if (TJackpotClient* client = Client())
        client->Stop();
    After(kAfterStopMs, &TJackpotConfigPanel::StepTunnelRestart, "TJackpotConfigPanel::OnControllerConnect, stop");
}

// The script call can take up to kMasterWaitMs, so it runs on the worker. The next step is started
// from the follow-up, which means the pause before StepStart counts from the end of the restart
// call, not from its beginning.
void TJackpotConfigPanel::StepTunnelRestart()
{
    mStep = Step::TunnelRestart;
    OffMainLoop(
        [link = Link()] {
            // The master's answer is not examined: the connection check below tells.
            if (link)
                whclient_RunScript(link.get(), kTunnelRestart, kMasterWaitMs);
        },
        [this] {
            mStep = Step::Restarting;
            After(kAfterRestartMs, &TJackpotConfigPanel::StepStart, "TJackpotConfigPanel::OnControllerConnect, start");
        });
}

// Starts the client here but checks the connection on the worker, as the check may block. Without
// a client the result is false and StepResult shows the error. The job holds the plain client
// pointer, so the client must outlive it.
void TJackpotConfigPanel::StepStart()
{
    TJackpotClient* client = Client();
    if (client != nullptr)
        client->Start();
    mStep = Step::Checking;
    auto connected = std::make_shared<bool>(false);
    OffMainLoop([client, connected] { *connected = client != nullptr && client->SyncConnectionCheck(); },
                [this, connected] { StepResult(*connected); });
}

// Shows the outcome to the attendant. Both results lead to the same next step, so the client's
// state settles before StepFinish reads it.
void TJackpotConfigPanel::StepResult(bool connected)
{
    if (connected) {
        ShowMessage("", "Jackpot Controller new IP successfully set!", "", kResultBoxMs);
        Logf(LOG_INFO, 0, "Jackpot setup: the jackpot controller answers");
    } else {
        ShowMessage("ERROR", "Could not set Jackpot Controller new IP!", "", kResultBoxMs);
        Logf(LOG_ERROR, 0, "Jackpot setup: the jackpot controller does not answer");
    }
    ShowNotices(!IsLocal());
    mStep = Step::Settling;
    After(kSettleMs, &TJackpotConfigPanel::StepFinish, "TJackpotConfigPanel::OnControllerConnect, settle");
}

void TJackpotConfigPanel::StepFinish()
{
    // Set before the store, so that a failure there cannot leave the panel refusing further
    // changes.
    mStep = Step::Idle;
    // The client may now work on another database with another number of levels, so the choice on
    // screen starts again from its count.
    mEnabledLevels = ClientEnabled();
    try {
        // The attendant may have taken the key out since the press, so the author remembered by
        // Connect is used. An exception is logged and the restart message below is still written.
        wsfwk_sdl2::TParamMan::ChangeAuthorScope author(mConnectAuthor);
        if (mpControllerParam != nullptr)
            mpControllerParam->Save(TAppParam::SAVE_NOT_LOGGED);
    } catch (const std::exception& e) {
        Logf(LOG_ERROR, 0, "Jackpot setup: JACKPOT_CONTROLLER was not queued for storing: %s", e.what());
    } catch (...) {
        Logf(LOG_ERROR, 0, "Jackpot setup: JACKPOT_CONTROLLER was not queued for storing");
    }
    WriteLabel(mpStatusLabel, Text(1635, "Jackpot mode has changed. It is necessary to restart the gaming "
                                               "machine before making any other configuration changes!!!"));
    ColourLabel(mpStatusLabel, kPanelYellow);
}

// ---- presets -----------------------------------------------------------------------------------

void TJackpotConfigPanel::OnPresetSelect(int percent)
{
    // Also refuses while a controller change is under way, because After would replace that
    // sequence's pending step.
    if (mPresetRunning || mStep != Step::Idle) {
        Logf(LOG_WARN, 0, "Jackpot setup: preset refused, the last change is still running");
        return;
    }
    ShowMessage("", Text(787, "Please wait..."), "", kPresetBoxMs);
    // A blank currency gives "", for which ChoosePreset turns to the "EUR" script. For 2 percent
    // and USD the first candidate is "./presets/JP_4LEVELS_2PERCENT_USD.sh".
    const std::string currency = CurrencyText();
    const jackpotrules::PresetChoice choice = jackpotrules::ChoosePreset(percent, currency);
    if (choice.fellBack)
        ShowMessage("Preset for '" + currency + "' not found!", "Using preset for 'EUR'!",
                    "Please check the settings after is done!", kPresetBoxMs);
    // An empty path means that the "EUR" script is no plain file either. Returning before
    // mPresetRunning is set leaves the panel ready for another press.
    if (choice.path.empty()) {
        Logf(LOG_ERROR, 0, "Jackpot setup: no preset script for %d percent (a regular file under ./presets)",
             percent);
        ShowMessage("ERROR", "Preset not found!", "", kPresetBoxMs);
        return;
    }
    // Both members must be set before the delayed step is scheduled: it reads the path, and the
    // flag holds off other changes during the delay as well.
    mPresetScript = choice.path;
    mPresetRunning = true;
    After(kPresetDelayMs, &TJackpotConfigPanel::OnPresetSelectDelayed, "TJackpotConfigPanel::OnPresetSelectDelayed, 10");
}

void TJackpotConfigPanel::OnPresetSelectDelayed()
{
    // The job and its follow-up work on copies, since the member is cleared when the preset ends.
    const std::string path = mPresetScript;
    // Checked again because the file can change during the delay after it was chosen. Giving up
    // must also reset the flag, or no further preset or controller change would be accepted.
    if (!jackpotrules::IsPlainPresetFile(path)) {
        Logf(LOG_ERROR, 0, "Jackpot setup: preset %s is no longer a regular file; not run", path.c_str());
        mPresetScript.clear();
        mPresetRunning = false;
        return;
    }
    const unsigned bound = mPresetBoundMs;
    // Starts at -1, so a run that never delivers a status is not reported as done.
    auto status = std::make_shared<int>(-1);
    // The path is an argument of its own, so blanks or special characters in it are not
    // interpreted as a command line. The run is bounded in time and happens on the worker, so the
    // panel keeps drawing.
    OffMainLoop([path, bound, status] { *status = MyUtils::Commands().RunArgvBounded({"/bin/sh", path}, bound); },
                [this, path, status] {
                    if (*status == 0)
                        Logf(LOG_INFO, 0, "Jackpot setup: preset %s done", path.c_str());
                    else if (*status == MyUtils::ICommandRunner::kStoppedAtBound)
                        Logf(LOG_ERROR, 0, "Jackpot setup: preset %s stopped after %u ms", path.c_str(),
                             mPresetBoundMs);
                    else
                        Logf(LOG_ERROR, 0, "Jackpot setup: preset %s ended with exit status %d", path.c_str(), *status);
                    // Refreshes after a failed or stopped script too, since it may already have
                    // changed some settings. The flag is cleared last, so no new change starts
                    // before the panel shows the current values.
                    Refresh();
                    mPresetScript.clear();
                    mPresetRunning = false;
                });
}
