/*
 * Builds the attendant's setup panel for payment limits, language, audio, bill and coin devices
 * and door locks, with selectors bound to parameters, and steers the money acceptor's recycler.
 * The constructor builds the sections, closes up the left column on a short panel, then loads the
 * selectors. While the panel shows, logic() mirrors rights and device state into the widgets and
 * action() asks for them again before acting. A save passes through Validate, ConfirmSave and
 * AfterSaveData, which share mBillChanges; the last rewrites the money conversion rows and lets
 * the acceptor read them again. Volume steps and pings finish later, through a task and a deferred
 * callback.
 */
#include "menu/machine/TMachineConfig.h"

#include "fwk/app/GuiLockReleased.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/GameServices.h"
#include "game/client/TAnyGameClient.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/keys/TAdminKeySystem.h"
#include "db/TDBManager.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/util/NetUtils.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleSlider.h"
#include "lang/TLangDescriptor.h"
#include "lang/TLangMessages.h"
#include "menu/machine/MachineOptions.h"
#include "menu/machine/SharedRows.h"
#include "menu/machine/TCoinsConfig.h"
#include "menu/shell/ShellCommon.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>
#include <utility>

namespace machine {
namespace {

const gcn::Color kMachineWhite(0xFFFFFF);
const gcn::Color kMachineRed(255, 0, 0);
constexpr int kMachineSelectorWidth = 250;
constexpr int kMachineSelectorHeight = 30;
constexpr int kMachineLeftCaption = 150;
// The base's Save and Exit stand this far above the panel's bottom.
constexpr int kMachineSaveRowRise = 64;
// The Coins Setup button: its place under the coins row, its height, and its place on a short
// panel's Save row (between Save and the coins row's caption at 420).
constexpr int kCoinsSetupY = 760;
constexpr int kCoinsSetupH = 54;
constexpr int kCoinsSetupShortX = 270;
// A short panel's left column: the first title's line, a title's share of the column and the rows'
// pitch (the bill channels').
constexpr int kMachineShortTop = 46;
constexpr int kMachineShortTitleStep = 30;
constexpr int kMachineShortPitch = 31;
// Every domain, the station's own value first: the base saves a setting for this station, and the
// panel must show that value again after a restart (cache and global alone would not).
constexpr int kMachineLookedUpMask = 15;
// Language ids 0 to 49 are asked for when the language rows are filled; ids without a descriptor
// are skipped, so the ids may have gaps.
constexpr int kMachineLanguages = 50;
const char* const kVolumeTaskLabel = "TMachineConfig::OnPlayChangeVolume, 500";

// Returns null when there is no parameter manager. Code that reads a selector's parameter later
// therefore tests the pointer before using it.
wsfwk_sdl2::TAppParam* MachineLookedUp(const std::string& name)
{
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    return params != nullptr ? params->GetParam(name, kMachineLookedUpMask) : nullptr;
}

// The option ids equal the stored texts, so GetSelectedId() gives 0 or 1 just as the parameter
// holds "0" or "1".
void MachineNoYes(TSetupBase& panel, TStyleSlider* sel)
{
    panel.AddSelectorOption(sel, "NO", "0", 0);
    panel.AddSelectorOption(sel, "YES", "1", 1);
}

// The lock rows: message id, English default, parameter.
struct MachineLockRow {
    int message;
    const char* text;
    const char* param;
};
const MachineLockRow kMachineLockRows[5] = {
    {1876, "If Big Door Open", "LOCK_IF_BIG_DOOR_OPEN"},
    {1877, "If Small Door Open", "LOCK_IF_SMALL_DOOR_OPEN"},
    {1878, "If Logic Door Open", "LOCK_IF_LOGIC_DOOR_OPEN"},
    {1879, "If Deposit Box Door Open", "LOCK_IF_DEPOSIT_BOX_DOOR_OPEN"},
    {1880, "If Mechanical Counters Error", "LOCK_IF_MECHANICAL_COUNTERS_ERROR"},
};

std::string MachineChannelCaption(const std::string& word, int n) { return word + " " + std::to_string(n); }

// The public host an attendant's ping test reaches by default (a setting, "PING_ADDRESS").
const char* const kMachineDefaultPingHost = "www.google.com";

// The rows of attendant key, AFT and ticket money, each worth one currency unit.
struct MachineKeyRow {
    int32_t id;
    const char* description;
    int32_t creditType;
};
// UpdateMCIDConfiguration writes one row per entry, together with the bill rows. The ids are fixed
// table keys, so an entry may be added or dropped here but not renumbered freely.
const MachineKeyRow kMachineKeyRows[] = {
    {1001, "Key Restricted", moneyconv::kRestricted},        {1002, "Key Cashable", moneyconv::kCashable},
    {1003, "AFT Restricted", moneyconv::kRestricted},        {1004, "AFT Cashable", moneyconv::kCashable},
    {1005, "Ticket Restricted", moneyconv::kRestricted},     {1006, "Ticket Cashable", moneyconv::kCashable},
    {1009, "Key Non-Restricted", moneyconv::kNonRestricted}, {1011, "AFT Non-Restricted", moneyconv::kNonRestricted},
    {1013, "Ticket Non-Restricted", moneyconv::kNonRestricted},
};

// A channel's text as a whole number: 0 for an empty text or one that is not a number.
int64_t MachineWholeNumber(const std::string& text)
{
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise make a good number read as 0.
    errno = 0;
    char* stop = nullptr;
    const long long value = std::strtoll(text.c_str(), &stop, 10);
    // The whole text must be a number: "20" gives 20, while "20x", an empty text and a value too
    // large for 64 bits all give 0, which for a bill channel means reject.
    if (errno != 0 || stop == text.c_str() || *stop != '\0')
        return 0;
    return value;
}

// Shows or hides a widget (a selector with its caption lines) only when that changes.
void MachineShow(TStyleSlider* sel, bool visible)
{
    // SetVisibleWithCaptions takes the caption lines along; a plain setVisible would leave them
    // standing beside a hidden row.
    if (sel != nullptr && sel->isVisible() != visible)
        sel->SetVisibleWithCaptions(visible);
}
// Overload for labels and buttons. A selector has to be passed as TStyleSlider*, since as a plain
// widget it would land here and its captions would stay as they were.
void MachineShow(gcn::Widget* widget, bool visible)
{
    if (widget != nullptr && widget->isVisible() != visible)
        widget->setVisible(visible);
}
void MachineEnable(TStyleSlider* sel, bool enabled)
{
    if (sel != nullptr && sel->isEnabled() != enabled)
        sel->SetEnabled(enabled);
}

// The ping function SetPinger installs. Null means the built-in MyUtils::Ping; StartPing settles
// which one a ping uses before it posts the action.
std::atomic<TMachineConfig::Pinger> gMachinePinger{nullptr};

// The ping's asynchronous action: a handler owned by the panel (so that the panel's removal takes it
// off the bus) that holds only the shared state, never the panel itself.
class MachinePingHandler : public wsfwk_sdl2::TActionHandler {
public:
    MachinePingHandler(void* owner, std::function<void()> run) : TActionHandler(owner, 1), mRun(std::move(run)) {}
    void Execute(std::string /*name*/, void* /*data*/) override
    {
        // A handler that has been disabled does nothing, even if its action was already posted.
        if (IsEnabled() && mRun)
            mRun();
    }

private:
    std::function<void()> mRun;
};

} // namespace

// What the panel and a running ping share. Both hold it through a shared_ptr, so a ping that
// outlasts the panel still has valid memory to read its host from and to clear its flag in.
struct TMachineConfig::PingState {
    // True from StartPing until the result is back on the main loop. It keeps a second ping from
    // starting, and so keeps host and pinger unchanged while one is running.
    std::atomic<bool> busy{false};
    std::mutex mutex;
    std::string host;   // under mutex
    // Written by StartPing before it posts the action and while no ping is running, then read by
    // the ping. That order is what lets it do without the mutex.
    Pinger pinger = nullptr;
};

// The build order matters. PackLeftColumn moves rows of three sections, so it has to come after
// all of them, and AfterRefresh loads values into selectors that must exist by then.
TMachineConfig::TMachineConfig(gcn::Container* parent, int x, int y, int width, int height)
    : TSetupBase(parent, x, y, width, height)
{
    mSavedSinceShown = false;
    mpTitleLabel->SetText(Text(921, "Gaming Machine Setup"), 0);
    // The frame's own widgets stay out of the tab order.
    SetChildrenTabIn(false);

    BuildPayment();
    BuildLanguageAndAudio();
    BuildBillAcceptor();
    BuildRecycler();
    BuildCoinAcceptor(y, width, height);
    BuildLockPlatform();
    PackLeftColumn();

    mpExitButton->setVisible(true);
    mpExitButton->SetActive(true);
    AfterRefresh();

    // The ping runs on a thread of its own (queue 3) and brings its outcome back to the main loop.
    mPing = std::make_shared<PingState>();
    // Without an application there is no queue to ping on. mPing exists all the same, and
    // StartPing returns early in that case.
    if (gApplication != nullptr) {
        std::shared_ptr<PingState> ping = mPing;
        // A weak reference, so the handler does not keep the panel's life token alive. Once the
        // panel is gone the token has expired and the deferred part can tell.
        std::weak_ptr<int> alive = mAlive;
        gApplication->AddActionListener(
            kPingAction,
            new MachinePingHandler(this,
                                   [ping, alive, this] {
                                       std::string host;
                                       {
                                           // The lock covers just the copy of the host. Holding it
                                           // through the ping would block StartPing on the main
                                           // loop for as long as the host takes to answer.
                                           std::lock_guard<std::mutex> lock(ping->mutex);
                                           host = ping->host;
                                       }
                                       int ms = 0;
                                       // Without a pinger the outcome is code 3, which PingLine3
                                       // words as an execution error.
                                       const int code = ping->pinger != nullptr ? ping->pinger(host, ms) : 3;
                                       gApplication->Defer(
                                           [ping, alive, this, host, code, ms] {
                                               // The flag belongs to the shared state, so it may be
                                               // cleared before the panel is known to exist. The
                                               // captured this may be used only after the test that
                                               // follows.
                                               ping->busy.store(false);
                                               if (alive.expired())
                                                   return;
                                               ShowMessage("PING RESULT", PingLine2(code, host),
                                                           PingLine3(code, ms), kPingMessageMs);
                                           },
                                           true);
                                   }),
            wsfwk_sdl2::AHT_ASYNC);
    }

    // Lets an action posted after a denomination change run UpdateMCIDConfiguration on the main
    // loop. The destructor takes the listener off together with the ping handler, as both are
    // registered under this panel.
    if (gApplication != nullptr)
        gApplication->AddActionListener(
            "UpdateMCIDConfigurationAfterDenomiChange",
            new wsfwk_sdl2::TahMember<TMachineConfig>(this, &TMachineConfig::UpdateMCIDConfiguration),
            wsfwk_sdl2::AHT_MAIN);
}

TMachineConfig::~TMachineConfig()
{
    // The action handlers first, then what else refers to the panel: the volume listener and task.
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
    // The listener captures this, so it has to go before the panel does. Id 0 stands for no
    // listener, which is the case when the volume parameter was missing or null.
    if (mpVolumeParam != nullptr && mVolumeListenerId != 0)
        mpVolumeParam->RemoveListener(mVolumeListenerId);
    // A queued task must be taken out through the application, because the queue still refers to
    // it. One that was never queued is known to the panel alone and is deleted directly.
    if (mpVolumeTask != nullptr) {
        if (gApplication != nullptr && gApplication->IsTaskInQueue(mpVolumeTask, 3))
            gApplication->RemoveTask(mpVolumeTask, true);
        else
            delete mpVolumeTask;
        mpVolumeTask = nullptr;
    }
    // The coins setup is this panel's child and goes with it (before the base's parts).
    mpCoinsConfig.reset();
}

// Gives the rows of this panel one common size. matchByText is passed on for rows such as the pay
// in and pay out notifications.
TStyleSlider* TMachineConfig::AddSelector(const std::string& caption, wsfwk_sdl2::TAppParam* param, int x, int y,
                                          int captionWidth, bool matchByText)
{
    return AddParamSelector(caption, param, x, y, kMachineSelectorWidth, kMachineSelectorHeight, captionWidth, false, matchByText);
}

TStyleLabel* TMachineConfig::AddSectionLabel(int x, int y)
{
    TStyleLabel* label = AddLabel("", x, y, 179, 24, kMachineWhite);
    // The label keeps just a raw pointer to its font, so the font moves into mFonts and lives as
    // long as the panel. If it cannot be opened, the label stays with the font it had.
    if (std::unique_ptr<gcn::SDLTrueTypeFont> font = stylecomp::OpenFont("AppFont.ttf", 18)) {
        label->setFont(font.get());
        mFonts.push_back(std::move(font));
    }
    return label;
}

// Builds the payment rows 38 lines apart, from 100 on. In the amount lists the option's text is
// what gets stored and its id is the same number as an int, so amounts have to fit an int.
void TMachineConfig::BuildPayment()
{
    mpPaymentTitle = AddSectionLabel(145, 62);
    mpPaymentTitle->SetText(Text(1591, "Payment") + " ", 0);

    mpPayInByAttendantSel =
        AddSelector(Text(1517, "Attendant Pay in"), MachineLookedUp("ALLOW_PAYIN_BY_ATTENDANT"), 0, 100, kMachineLeftCaption, false);
    MachineNoYes(*this, mpPayInByAttendantSel);

    // The words of the amounts, taken once: option captions keep the language of construction.
    mCreditsWord = Text(1011, "Credits");
    mCurrency = options::Trimmed(GetCurrency());

    mpAttendantMaxPayInSel =
        AddSelector(Text(795, "Key Payin Max"), MachineLookedUp("ATTENDANT_MAX_PAYIN"), 0, 138, kMachineLeftCaption, false);
    for (int64_t v : options::AttendantPayInAmounts())
        AddSelectorOption(mpAttendantMaxPayInSel, options::AmountCaption(v, mCurrency), std::to_string(v),
                          static_cast<int>(v));
    // No limit is stored as "0", so code that reads these parameters must take 0 as unlimited and
    // not as an allowance of nothing.
    AddSelectorOption(mpAttendantMaxPayInSel, "NO_LIMIT", "0", 0);

    mpPartialPayoutSel =
        AddSelector(Text(1518, "Partial Pay out"), MachineLookedUp("ALLOW_PARTIAL_PAYOUT"), 0, 176, kMachineLeftCaption, false);
    MachineNoYes(*this, mpPartialPayoutSel);

    mpMaxCreditsSel = AddSelector(Text(1525, "Credits Limit"), MachineLookedUp("MAX_CREDITS"), 0, 214, kMachineLeftCaption, false);
    for (int64_t v : options::MaxCreditsAmounts())
        AddSelectorOption(mpMaxCreditsSel, options::AmountCaption(v, mCreditsWord), std::to_string(v),
                          static_cast<int>(v));
    AddSelectorOption(mpMaxCreditsSel, "NO_LIMIT", "0", 0);

    // Null when there is no game client or it is of another type. That costs the win limits their
    // money captions and leaves out the kiosk row; the other rows are built regardless.
    auto* client = dynamic_cast<TAnyGameClient*>(Common().gameClient);
    mpMaxWinLimitSel = AddSelector(Text(1821, "Top Win Limit"), MachineLookedUp("MAX_WIN_LIMIT"), 0, 252, kMachineLeftCaption, false);
    // Both start at 1 so that they hold a defined value when there is no client to ask.
    int64_t creditCoefficient = 1, moneyCoefficient = 1;
    if (client != nullptr)
        client->GetCoefficients(&creditCoefficient, &moneyCoefficient);
    for (int64_t v : options::MaxWinCredits()) {
        // Without a game client there is no conversion: the credits themselves are shown.
        const std::string caption =
            client != nullptr
                ? options::MoneyCaption(v, creditCoefficient, moneyCoefficient, MyUtils::CurrencyDecimalPlaces, mCurrency)
                : options::AmountCaption(v, mCreditsWord);
        AddSelectorOption(mpMaxWinLimitSel, caption, std::to_string(v), static_cast<int>(v));
    }
    AddSelectorOption(mpMaxWinLimitSel, "NO_LIMIT", "0", 0);

    const int groupMask = game::kReadAllStoreGroup;
    // These two parameters are created with "0" (OFF) if they do not exist yet, unlike the rows
    // above, which just look theirs up.
    mpPayInAlarmSel = AddSelector(Text(703, "Pay in notification"),
                                  game::GetOrSet("PAY_IN_ALARM", "0", "", "", groupMask, true), 0, 290, kMachineLeftCaption,
                                  true);
    mpPayOutAlarmSel = AddSelector(Text(704, "Pay out notification"),
                                   game::GetOrSet("PAY_OUT_ALARM", "0", "", "", groupMask, true), 0, 328,
                                   kMachineLeftCaption, true);
    for (TStyleSlider* sel : {mpPayInAlarmSel, mpPayOutAlarmSel}) {
        AddSelectorOption(sel, "OFF", "0", 0);
        for (int64_t v : options::AlarmAmounts())
            AddSelectorOption(sel, options::AmountCaption(v, mCreditsWord), std::to_string(v), static_cast<int>(v));
    }

    // The row exists in kiosk mode alone. Code that walks the rows therefore has to accept a null
    // pointer for it, as Selectors, PackLeftColumn and SetCaptions do.
    if (client != nullptr && client->IsKioskMode()) {
        mpKioskTicketMinPriceSel = AddSelector(Text(1923, "Ticket min price"), MachineLookedUp("KIOSK_TICKET_MIN_PRICE"), 0,
                                               366, kMachineLeftCaption, false);
        for (int64_t v : options::KioskMinPrices())
            AddSelectorOption(mpKioskTicketMinPriceSel, options::AmountCaption(v, mCreditsWord), std::to_string(v),
                              static_cast<int>(v));
    }
}

// Builds the two language rows, the player's choice of language and the volume. The volume
// selector is tied to a delayed task, so that stepping through levels does not run the volume
// script at each step.
void TMachineConfig::BuildLanguageAndAudio()
{
    mpLanguageAudioTitle = AddSectionLabel(145, 442);
    mpLanguageAudioTitle->SetText(Text(1592, "Language & Audio") + " ", 0);
    mpDefLanguageSel = AddSelector(Text(751, "Text lang"), MachineLookedUp("DEF_LANGUAGE"), 0, 480, kMachineLeftCaption, false);
    mpMenuLanguageSel = AddSelector(Text(1904, "Menu lang"), MachineLookedUp("MENU_LANGUAGE"), 0, 518, kMachineLeftCaption, false);
    if (auto* lang = dynamic_cast<TLangMessages*>(Common().langMessages)) {
        for (int id = 0; id < kMachineLanguages; ++id) {
            const TLangDescriptor* descriptor = lang->GetDescriptor(id);
            if (descriptor == nullptr)
                continue;
            // The row shows the first three characters: a caption "English" appears as "Eng". The
            // stored value is the language id, so the shortening affects the display alone.
            const std::string caption = descriptor->mCaption.substr(0, 3);
            AddSelectorOption(mpDefLanguageSel, caption, std::to_string(id), id);
            AddSelectorOption(mpMenuLanguageSel, caption, std::to_string(id), id);
        }
    }
    // The first language row is where the keyboard focus starts.
    mpFocusWidget = mpDefLanguageSel;

    const int groupMask = game::kReadAllStoreGroup;
    wsfwk_sdl2::TAppParam* isSlot =
        game::GetOrSet("IS_SLOT", "0", "Is Slot", "Is a roulette or is a slot (0=roulette, 1=slot).", groupMask, true);
    // A parameter that is missing, null or 0 counts as a roulette. On a slot the "Lang by player"
    // row is left out and the volume row moves up from 594 to its place at 556.
    const bool slot = isSlot != nullptr && !isSlot->IsNull() && isSlot->AsInt(0) != 0;
    if (!slot) {
        mpClientDefineAudioSel = AddSelector(Text(753, "Lang by player"),
                                             game::GetOrSet("CLIENT_DEFINE_AUDIO", "0", "", "", groupMask, true), 0,
                                             556, kMachineLeftCaption, false);
        AddSelectorOption(mpClientDefineAudioSel, Text(754, "NO"), "0", 0);
        AddSelectorOption(mpClientDefineAudioSel, Text(755, "YES"), "1", 1);
    }

    mpVolumeParam = game::GetOrSet("PLAYBACK_VOLUME", "75", "Playback Volume",
                                   "Volume of sound for the game and sound effects on the station. A value of 0-100.",
                                   game::kReadAllStoreGlobal, true);
    mpPlaybackVolumeSel =
        AddSelector(Text(756, "Audio volume"), mpVolumeParam, 0, slot ? 556 : 594, kMachineLeftCaption, false);
    AddSelectorOption(mpPlaybackVolumeSel, "MUTE", "00", 0);
    for (int v : options::VolumeSteps())
        AddSelectorOption(mpPlaybackVolumeSel, std::to_string(v), std::to_string(v), v);
    // The attendant hears the volume itself once it is applied, not a click per step.
    mpPlaybackVolumeSel->mSound.clear();

    // The task stays in the queue for good and spends its time paused. A volume step restarts it,
    // it fires after kVolumeDelayMs, and OnPlayChangeVolume pauses it again until the next burst.
    mpVolumeTask = new wsfwk_sdl2::TtthMember<TMachineConfig>(this, &TMachineConfig::OnPlayChangeVolume,
                                                              kVolumeDelayMs, wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                                                              kVolumeTaskLabel);
    // Paused before it is queued, so that opening the setup does not apply a volume nobody has
    // chosen.
    mpVolumeTask->Pause();
    if (gApplication == nullptr || gApplication->AddTask(mpVolumeTask, 0) == nullptr)
        Logf(LOG_WARN, 0, "Gaming machine setup: the volume task could not be queued; volume steps apply on leaving");

    // The listener can fire for as long as the parameter lives, so its id is kept for the
    // destructor. Without a usable parameter the pointer is cleared, and the destructor then has
    // nothing to remove.
    if (mpVolumeParam != nullptr && !mpVolumeParam->IsNull()) {
        mVolumeListenerId = mpVolumeParam->AddListener(
            [this](wsfwk_sdl2::TAppParam*, int flags) {
                // The queue is asked first because the task may have failed to get in; restarting
                // it then would achieve nothing.
                if ((flags & 1) != 0 && gApplication != nullptr && gApplication->IsTaskInQueue(mpVolumeTask, 3))
                    mpVolumeTask->Restart();
            },
            0);
    } else {
        mpVolumeParam = nullptr;
    }
}

// Builds the device type, one value row per bill channel and the recycle channel. logic() later
// greys out the channels while the device type is 0.
void TMachineConfig::BuildBillAcceptor()
{
    mpBillAcceptorTitle = AddSectionLabel(535, 62);
    mpBillAcceptorTitle->SetText(Text(1593, "Bill Acceptor") + " ", 0);
    mpBillAccTypeSel =
        AddSelector(Text(1848, "Bill Device Type"), MachineLookedUp("BILL_ACC_TYPE"), 390, 100, kMachineLeftCaption, false);
    for (const options::Option& o : options::BillDeviceTypes())
        AddSelectorOption(mpBillAccTypeSel, o.caption, o.value, o.id);
    if (wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current())
        params->WatchParam("BILL_ACC_TYPE");

    const std::string word = Text(1594, "Bill Channel");
    for (int n = 1; n <= moneyconv::kBillChannels; ++n) {
        // The money acceptor registers the channel values (global, default 0); registered here the
        // same way, the panel binds the one parameter the acceptor reads, also before a bill
        // acceptor was ever loaded.
        const std::string ch = std::to_string(n);
        wsfwk_sdl2::TAppParam* value =
            game::GetOrSet("BILL_" + ch + "_VALUE", "0", "Bill" + ch + "Value",
                           "Money value for bill programmed in bill acceptor channel " + ch + ".",
                           game::kReadAllStoreGlobal, true);
        // Rows stand 31 lines apart: channel 1 at 131, channel 2 at 162. The recycle row at 565 is
        // where a fifteenth channel would come (131 + 31 * 14), so more than 14 channels would run
        // into it.
        TStyleSlider* sel = AddSelector(MachineChannelCaption(word, n), value, 390, 131 + 31 * (n - 1),
                                        kMachineLeftCaption, false);
        // A channel value of 0 means the bill is refused. BillCaption, AfterSaveData and
        // UpdateMCIDConfiguration rely on the same meaning.
        AddSelectorOption(sel, "REJECT", "0", 0);
        for (int64_t v : options::BillValues())
            AddSelectorOption(sel, options::AmountCaption(v, mCurrency), std::to_string(v), static_cast<int>(v));
        // Channels count from 1 and the array from 0; the same shift recurs wherever a channel
        // number is turned into a selector.
        mpBillChannelSel[static_cast<size_t>(n - 1)] = sel;
    }

    mpBillRecycleChannelSel =
        AddSelector(Text(1595, "Recycle Channel"), MachineLookedUp("BILL_RECYCLE_CHANNEL"), 450, 565, 90, false);
    AddSelectorOption(mpBillRecycleChannelSel, "NONE", "0", 0);
    for (int n = 1; n <= 9; ++n)
        AddSelectorOption(mpBillRecycleChannelSel, "Channel " + std::to_string(n), std::to_string(n), n);
}

void TMachineConfig::BuildRecycler()
{
    // The status lines end at the panel's right edge, which cut them at 400.
    const int statusWidth = std::min(400, getWidth() - 492);
    mpBillStatusLabel = AddLabel("Status = Communication OK", 492, 610, statusWidth, 20, kMachineWhite);
    mpBillInStoreLabel = AddLabel("Bill in store = 0", 492, 630, statusWidth, 20, kMachineWhite);
    mpBillPaidLabel = AddLabel("Bill paid = 0", 492, 650, statusWidth, 20, kMachineWhite);
    // The refill warning's own line (670) is the Coin Acceptor title's: it stands left of that
    // title instead, over the Fill Recycler button's left end.
    mpRefillModeLabel = AddLabel("Refill mode enabled!!", 355, 670, 175, 20, kMachineRed);
    mpRefillModeLabel->setAlignment(gcn::Graphics::RIGHT);
    mpRefillModeLabel->SetColor(kMachineRed);
    mpRefillModeLabel->setVisible(false);

    mpFillRecyclerButton = AddRadioButton("btnBigSeries", "Fill Recycler", "grpFillRecyclerLonelyButton", 492, 690,
                                          140, 54, &GetBigButtonImages(), kMachineWhite);
    mpFillRecyclerButton->mCaptionLine2 = "[B.Series]";
    mpFillRecyclerButton->setVisible(true);
    // Only a whole click selects it, and a click on it selected leaves it selected: the refill
    // mode it shows lives in the money acceptor.
    mpFillRecyclerButton->mSelectOnPress = false;
    mpFillRecyclerButton->mDeselectOnClick = false;
    mpFillRecyclerButton->setSelected(false);
    // The button starts unselected, so the acceptor's refill mode is switched off to match.
    // Otherwise a mode left on earlier would light the button at the first logic().
    if (TMoneyAcceptor* acceptor = Acceptor())
        acceptor->SetTestMode(false);

    mpEmptyToStackerButton = AddButton("btnPay", "Empty To Stacker", 652, 690, 140, 54, &GetBigButtonImages(),
                                       "[ PAY ]", kMachineWhite);
}

void TMachineConfig::BuildCoinAcceptor(int y, int width, int height)
{
    mpCoinAcceptorTitle = AddSectionLabel(535, 670);
    mpCoinAcceptorTitle->SetText(Text(1851, "Coin Acceptor") + " ", 0);
    mpCoinSysTypeSel = AddSelector(Text(1850, "Coins Enabled"), MachineLookedUp("COIN_SYS_TYPE"), 420, 708, 120, false);
    AddSelectorOption(mpCoinSysTypeSel, "NO", "0", 0);
    // YES stores the coin board's type number and not 1, since the parameter names a device type.
    // Tests on this row therefore ask for "not 0".
    AddSelectorOption(mpCoinSysTypeSel, "YES", std::to_string(options::kCoinBoardType), options::kCoinBoardType);
    if (wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current())
        params->WatchParam("COIN_SYS_TYPE");

    // Below the coins row where there is room; on a short menu (768 lines) that place ran over the
    // row's value and off the panel: there the button stands on the Save row, left of the row's
    // caption.
    const bool below = kCoinsSetupY + kCoinsSetupH <= height;
    mpCoinsSetupButton = AddButton("btnLock", Text(685, "Coins Setup"), below ? 595 : kCoinsSetupShortX,
                                   below ? kCoinsSetupY : height - kMachineSaveRowRise, 140, kCoinsSetupH,
                                   &GetBigButtonImages(), "[ LCK ]", kMachineWhite);
    // The next lines read the selected id, and the constructor loads the selectors only later, so
    // this one is loaded early.
    mpCoinSysTypeSel->RefreshFromParameter();
    TMoneyAcceptor* acceptor = Acceptor();
    // A first state from the devices alone. logic() adds the attendant's rights as soon as the
    // panel shows.
    mpCoinsSetupButton->setVisible(acceptor != nullptr && acceptor->HasCoinBoard() &&
                                   mpCoinSysTypeSel->GetSelectedId() != 0);

    // A child panel that starts hidden. It opens through btnLock, closes with this panel in
    // OnHideBegin and is released in the destructor before the base's parts.
    mpCoinsConfig = std::make_unique<TCoinsConfig>(this, 0, y, width, height);
    mpCoinsConfig->SetBackgroundImage(Common().keyProgrammPanelImage);
    mpCoinsConfig->SetVisible(false);
}

void TMachineConfig::BuildLockPlatform()
{
    mpLockPlatformTitle = AddSectionLabel(176, 670);
    mpLockPlatformTitle->SetText(Text(1875, "Lock Platform") + " ", 0);
    for (size_t i = 0; i < mpLockSel.size(); ++i) {
        const MachineLockRow& row = kMachineLockRows[i];
        // The rows start at 708 and stand 38 apart, so the fifth is at 860. PackLeftColumn
        // measures that last row to decide whether the column fits.
        mpLockSel[i] = AddSelector(Text(row.message, row.text), MachineLookedUp(row.param), 30,
                                   708 + 38 * static_cast<int>(i), 120, false);
        MachineNoYes(*this, mpLockSel[i]);
    }
}

void TMachineConfig::PackLeftColumn()
{
    // The left column (Payment, Language & Audio, Lock Platform) is laid out for 1024 lines and ends
    // at 900. On a shorter panel (768 lines) it would run under the Save row and past the bottom:
    // there its rows follow one another closer, the one-line rows at the bill channels' pitch, the
    // Lock Platform rows (their captions take two lines) as close as two lines allow.
    TStyleSlider* last = mpLockSel.back();
    // With the last row at 860 and 30 high the column ends at 890, so panels of 954 lines or more
    // keep the wide layout. A panel of 768 has room down to 704 and is packed.
    if (last->getY() + last->getHeight() <= getHeight() - kMachineSaveRowRise)
        return;
    int y = kMachineShortTop;
    // Places one title and its rows from the running y, which is captured by reference, so each
    // call starts where the one before ended. The order of the calls is therefore the order on the
    // screen.
    const auto section = [&y](TStyleLabel* title, std::initializer_list<TStyleSlider*> rows, int pitch) {
        title->setY(y);
        y += kMachineShortTitleStep;
        int bottom = y;
        for (TStyleSlider* sel : rows) {
            // A row that was not built takes up no pitch, so the rows below it close the gap.
            if (sel == nullptr)
                continue;
            // The caption lines stand beside their row: they move with it.
            const int dy = y - sel->getY();
            sel->setY(y);
            for (TStyleLabel* line : {sel->mpCaptionLine1, sel->mpCaptionLine2})
                if (line != nullptr)
                    line->setY(line->getY() + dy);
            bottom = y + sel->getHeight();
            y += pitch;
        }
        // The next title follows the last row's bottom and not the next pitch. Seven payment rows
        // from 76 put the last at 262; at 30 high it ends at 292, where the next title stands.
        y = bottom;
    };
    section(mpPaymentTitle,
            {mpPayInByAttendantSel, mpAttendantMaxPayInSel, mpPartialPayoutSel, mpMaxCreditsSel, mpMaxWinLimitSel,
             mpPayInAlarmSel, mpPayOutAlarmSel, mpKioskTicketMinPriceSel},
            kMachineShortPitch);
    section(mpLanguageAudioTitle, {mpDefLanguageSel, mpMenuLanguageSel, mpClientDefineAudioSel, mpPlaybackVolumeSel},
            kMachineShortPitch);
    // A two-line caption spans twice its line less 4 around its row's middle: one line more apart.
    const int lockPitch = std::max(kMachineShortPitch, 2 * last->mpCaptionLine1->getHeight() - 3);
    section(mpLockPlatformTitle, {mpLockSel[0], mpLockSel[1], mpLockSel[2], mpLockSel[3], mpLockSel[4]}, lockPitch);
}

// Collects the rows that exist, in the order of the sections. A new selector has to be added here
// too, or AfterRefresh will not load its value.
std::vector<TStyleSlider*> TMachineConfig::Selectors() const
{
    std::vector<TStyleSlider*> all = {mpPayInByAttendantSel, mpAttendantMaxPayInSel, mpPartialPayoutSel,
                                      mpMaxCreditsSel,       mpMaxWinLimitSel,       mpPayInAlarmSel,
                                      mpPayOutAlarmSel,      mpKioskTicketMinPriceSel, mpDefLanguageSel,
                                      mpMenuLanguageSel,     mpClientDefineAudioSel, mpPlaybackVolumeSel,
                                      mpBillAccTypeSel};
    all.insert(all.end(), mpBillChannelSel.begin(), mpBillChannelSel.end());
    all.push_back(mpBillRecycleChannelSel);
    all.push_back(mpCoinSysTypeSel);
    all.insert(all.end(), mpLockSel.begin(), mpLockSel.end());
    // Rows left out for a slot or outside kiosk mode are null. Taking them out here lets callers
    // use the pointers without a test.
    all.erase(std::remove(all.begin(), all.end(), nullptr), all.end());
    return all;
}

// Sets the rows back to what their parameters hold. It goes through the selectors alone and does
// not touch the acceptor or the database.
void TMachineConfig::AfterRefresh()
{
    for (TStyleSlider* sel : Selectors())
        sel->RefreshFromParameter();
}

// Makes the acceptor take up changed channel values and conversion rows. It has to run after the
// rows are written, which is why OnRewriteDone calls it and not the code that starts the rewrite.
void TMachineConfig::RenewAcceptorChannels() const
{
    if (TMoneyAcceptor* acceptor = Acceptor()) {
        // It reads the rows from the database: the draw thread keeps drawing meanwhile.
        GuiLockReleased released;
        acceptor->RenewBillChannels();
    }
}

// Null when there is no acceptor or it is of another type. Callers ask anew each time and test the
// result instead of keeping the pointer.
TMoneyAcceptor* TMachineConfig::Acceptor() const { return dynamic_cast<TMoneyAcceptor*>(Common().moneyAcceptor); }

// Without a key system no right is granted, so whatever depends on a right stays hidden and
// refused.
bool TMachineConfig::HasRight(int position) const
{
    auto* keys = dynamic_cast<TAdminKeySystem*>(Common().adminKeySystem);
    return keys != nullptr && keys->HasRight(position, 0);
}

// Any one of the three rights is enough, but the coin board must be present and coins enabled.
// Used for the button's visibility and again when it is pressed, so the two cannot disagree.
bool TMachineConfig::MayOpenCoinsSetup() const
{
    TMoneyAcceptor* acceptor = Acceptor();
    return acceptor != nullptr && acceptor->HasCoinBoard() && mpCoinSysTypeSel->GetSelectedId() != 0 &&
           (HasRight(kRightCoins) || HasRight(kRightHopperControl) || HasRight(kRightHopperEmptyAction));
}

// True also promises an acceptor that is not null; action() uses the pointer on the strength of
// this.
bool TMachineConfig::MayFillRecycler() const
{
    TMoneyAcceptor* acceptor = Acceptor();
    return acceptor != nullptr && acceptor->HasBillRecycler() && HasRight(kRightHopperControl);
}

bool TMachineConfig::MayEmptyRecycler() const
{
    TMoneyAcceptor* acceptor = Acceptor();
    // MayFillRecycler() has to stay first: it is the test that the acceptor exists, and the &&
    // keeps the calls after it from running on a null pointer.
    return MayFillRecycler() && acceptor->GetStatusText() != "Inhibit" && acceptor->GetRecyclerBillsAvailable() > 0;
}

// Runs on the main loop and does nothing while the panel is hidden. Rights and devices are read
// anew on each pass, so a key that is removed hides its rows without an event.
void TMachineConfig::logic()
{
    if (!IsShownOnScreen())
        return;
    TMoneyAcceptor* acceptor = Acceptor();

    // Coin Acceptor.
    MachineShow(mpCoinSysTypeSel, HasRight(kRightCoins));
    MachineShow(mpCoinsSetupButton, MayOpenCoinsSetup());

    // Bill Acceptor: the channels take a value only with a device to take the bills.
    const bool bills = HasRight(kRightBills);
    MachineShow(mpBillAcceptorTitle, bills);
    MachineShow(mpBillAccTypeSel, bills);
    MachineShow(mpBillRecycleChannelSel, bills);
    // The choice in the selector counts, saved or not, so picking a device frees the channel rows
    // at once and picking none greys them out.
    const bool device = mpBillAccTypeSel->GetSelectedId() != 0;
    for (TStyleSlider* sel : mpBillChannelSel) {
        MachineShow(sel, bills);
        MachineEnable(sel, device);
    }
    MachineEnable(mpBillRecycleChannelSel, device);

    // Payment. "Key Payin Max" follows the section, as the other rows do.
    const bool payment = HasRight(kRightPayment);
    MachineShow(mpPaymentTitle, payment);
    for (TStyleSlider* sel : {mpPayInByAttendantSel, mpAttendantMaxPayInSel, mpPartialPayoutSel, mpMaxCreditsSel,
                              mpMaxWinLimitSel, mpPayInAlarmSel, mpPayOutAlarmSel})
        MachineShow(sel, payment);

    // Status lines and recycler buttons: nothing to show without the money acceptor.
    const bool recyclerRight = HasRight(kRightHopperControl);
    // These defaults hold when there is no acceptor, and they hide the status lines, both recycler
    // buttons and the refill warning.
    bool recycler = false, payin = false, empty = false, refill = false;
    if (acceptor != nullptr) {
        recycler = acceptor->HasBillRecycler();
        payin = acceptor->HasPayinDevice();
        const std::string status = acceptor->GetStatusText();
        const int available = acceptor->GetRecyclerBillsAvailable();
        mpBillInStoreLabel->SetText("Bills available to payout: " + MyUtils::IntToStr(available), 0);
        mpBillPaidLabel->SetText("Bills paid out in last payment: " + MyUtils::IntToStr(acceptor->GetRecyclerPaidOut()),
                                 0);
        mpBillStatusLabel->SetText(
            (recycler ? Text(1596, "Bill Recycler status") : Text(1597, "Bill Acceptor status")) + ": " + status, 0);
        mpBillStatusLabel->SetColor(status == "Inhibit" ? kMachineRed : kMachineWhite);
        // The same device conditions as in MayEmptyRecycler; the right is added where the button
        // is shown. Keep the two in step, or the button would show while its press is ignored.
        empty = recycler && status != "Inhibit" && available > 0;
        refill = acceptor->IsTestMode();
    }
    MachineShow(mpBillInStoreLabel, recycler && recyclerRight);
    MachineShow(mpBillPaidLabel, recycler && recyclerRight);
    MachineShow(mpBillStatusLabel, payin && recyclerRight);
    MachineShow(mpFillRecyclerButton, recycler && recyclerRight);
    MachineShow(mpEmptyToStackerButton, empty && recyclerRight);

    // The refill mode lives in the money acceptor; the button and the warning only mirror it.
    if (mpFillRecyclerButton->isSelected() != refill)
        mpFillRecyclerButton->setSelected(refill);
    MachineShow(mpRefillModeLabel, refill);

    TSetupBase::logic();
}

// Handles the ids of this panel's own buttons and keys and hands the others to the base, which
// would not see them if an early return were put in their way.
void TMachineConfig::action(const gcn::ActionEvent& event)
{
    if (!IsShownOnScreen())
        return;
    const std::string& id = event.getId();
    TMoneyAcceptor* acceptor = Acceptor();
    // The three device ids act only while their buttons would show: the rights and the devices are
    // asked again now (the key may have left since the last frame; the keyboard has no button).
    if (id == "btnLock") {
        if (MayOpenCoinsSetup() && mpCoinsConfig != nullptr)
            mpCoinsConfig->Show();
        return;
    }
    if (id == "btnBigSeries") {
        // The test also covers the acceptor being null, so the calls below need no test of their
        // own.
        if (!MayFillRecycler())
            return;
        if (acceptor->IsTestMode()) {
            // Switching off is left to a task that runs after kRefillOffMs, while switching on
            // happens at once. If the task cannot be queued, it is deleted here and the mode ends
            // immediately.
            auto* off = new wsfwk_sdl2::TtthMember<TMoneyAcceptor, bool>(
                acceptor, &TMoneyAcceptor::DisableTestMode, kRefillOffMs, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                "TMoneyAcceptor::DisableTestMode, 500");
            if (gApplication == nullptr || gApplication->AddTask(off, 0) == nullptr) {
                delete off;
                acceptor->DisableTestMode();
            }
        } else {
            acceptor->SetTestMode(true);
        }
        return;
    }
    if (id == "btnPay") {
        // A true result from EmptyRecyclerToCashbox() means refused, so the log line is written on
        // true. If the attendant may not empty the recycler, the call is not made and nothing is
        // logged.
        if (MayEmptyRecycler() && acceptor->EmptyRecyclerToCashbox())
            Logf(LOG_WARN, 0, "Gaming machine setup: the board refused to empty the recycler into the cash box");
        return;
    }
    if (id == "btnLang") {
        StartPing();
        return;
    }
    TSetupBase::action(event);
}

// ---- ping test -----------------------------------------------------------------------------------

void TMachineConfig::SetPinger(Pinger pinger) { gMachinePinger.store(pinger); }

bool TMachineConfig::IsPingableHost(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        // The ranges are spelled out because isalnum depends on the locale and is undefined for
        // negative char values, which bytes above 127 can be.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    });
}

std::string TMachineConfig::PingLine2(int code, const std::string& host)
{
    if (code == 0)
        return "Host '" + host + "' response ok.";
    return "ERROR - Ping to '" + host + "' was not successful.";
}

// Turns the pinger's code into the message's last line. Code 2 also comes from StartPing when it
// refuses the host and code 3 from a missing pinger; an unknown code leaves the line empty.
std::string TMachineConfig::PingLine3(int code, int milliseconds)
{
    switch (code) {
    case 0:
        return "Took " + std::to_string(milliseconds) + "ms";
    case 1:
        return "Timed out after 1 second.";
    case 2:
        return "Bad host name.";
    case 3:
        return "Error executing ping procedure.";
    case 4:
        return "Some data was lost along the way.";
    default:
        return "";
    }
}

bool TMachineConfig::IsPinging() const { return mPing != nullptr && mPing->busy.load(); }

// Checks the host, fills the shared state and posts the action; the ping itself runs elsewhere and
// this returns at once. The result comes back through the callback set up in the constructor.
void TMachineConfig::StartPing()
{
    if (mPing == nullptr || gApplication == nullptr)
        return;
    if (mPing->busy.load()) {
        Logf(LOG_INFO, 0, "Gaming machine setup: a ping is still running; the press is ignored");
        return;
    }
    wsfwk_sdl2::TAppParam* param = game::GetOrSet("PING_ADDRESS", kMachineDefaultPingHost, "The host name to ping",
                                                  "The address to use for pings", game::kReadAllStoreGlobal, true);
    // The parameter is created with the default host when it does not exist, so the constant here
    // serves just the case where none could be created.
    const std::string host = param != nullptr ? param->AsString() : std::string(kMachineDefaultPingHost);
    if (!IsPingableHost(host)) {
        Logf(LOG_WARN, 0, "Gaming machine setup: PING_ADDRESS is no host name or dotted address; nothing pinged");
        // The refusal uses the same box as a finished ping, with code 2, so the attendant reads
        // "Bad host name." and busy stays false.
        ShowMessage("PING RESULT", PingLine2(2, host), PingLine3(2, 0), kPingMessageMs);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mPing->mutex);
        mPing->host = host;
    }
    Pinger pinger = gMachinePinger.load();
    mPing->pinger = pinger != nullptr ? pinger : &MyUtils::Ping;
    // Set before the action is posted. The other way round, a quick ping could clear the flag
    // first, and it would then stay set and block further pings.
    mPing->busy.store(true);
    gApplication->PostAction(kPingAction, nullptr, wsfwk_sdl2::AHT_ASYNC);
}

// ---- check and rows --------------------------------------------------------------------------------

std::string TMachineConfig::Validate(const std::string& /*domainId*/)
{
    const moneyconv::Denomination d = moneyconv::ReadDenomination();
    // If money divides credits evenly, any whole amount gives whole credits and no channel needs a
    // check. With 1 credit for 5 money, a 20 bill passes, a 12 bill is refused (remainder 2), and
    // REJECT passes because 0 leaves no remainder.
    if (d.credits % d.money != 0) {
        for (int n = 1; n <= moneyconv::kBillChannels; ++n) {
            const int64_t v = mpBillChannelSel[static_cast<size_t>(n - 1)]->GetSelectedId();
            if (v % d.money != 0)
                return "\"Bill Channel " + std::to_string(n) + "\" must be dividable by " + MyUtils::IntToStr(d.money) +
                       " " + GetCurrency();
        }
    }
    // Works out which channels differ from what is stored, with "0" as the default for each.
    // Channels that did not change stay out, so the save leaves their shared rows alone.
    mBillChanges = sharedrows::Changed(std::vector<TStyleSlider*>(mpBillChannelSel.begin(), mpBillChannelSel.end()),
                                       moneyconv::kBillIds, kCentsPerUnit,
                                       std::vector<std::string>(moneyconv::kBillChannels, "0"));
    mBillValuesChanged = !mBillChanges.empty();
    // Checks the changes against the database rows other stations may share. The callback gets
    // cents, while BillCaption expects whole units, hence the division.
    return sharedrows::Refusal(dynamic_cast<TDBManager*>(Common().dbManager), mBillChanges, moneyconv::kBillIds,
                               kCentsPerUnit, "Bill Channel",
                               [this](int64_t cents) { return BillCaption(cents / kCentsPerUnit); },
                               kSharedRowsWaitMs);
}

std::string TMachineConfig::BillCaption(int64_t units) const
{
    return units <= 0 ? std::string("REJECT") : options::AmountCaption(units, mCurrency);
}

// Lets the save go on at once if it changes nothing about the money taken. Otherwise the first
// Save shows the changes and returns false, and pressing Save again with the same changes confirms
// them.
bool TMachineConfig::ConfirmSave()
{
    // What the save changes of the money the station takes, shown before anything is stored.
    std::vector<std::string> changes;
    for (const sharedrows::ChannelChange& c : mBillChanges)
        changes.push_back("Bill Channel " + std::to_string(c.channel) + ": " + BillCaption(c.storedCents / kCentsPerUnit) +
                          " > " + BillCaption(c.newCents / kCentsPerUnit));
    // Adds a line when a device type really changes. The values are compared as numbers, so two
    // spellings of one number, such as "0" and "00", do not ask the attendant to confirm.
    const auto typeChange = [&](TStyleSlider* sel, const char* what, const std::function<std::string(int64_t)>& caption) {
        wsfwk_sdl2::TAppParam* param = sel != nullptr ? sel->GetParam() : nullptr;
        if (param == nullptr || param->IsNull() || !param->IsStoredValueChanged())
            return;
        const int64_t before = MachineWholeNumber(param->GetStoredValue());
        const int64_t after = MachineWholeNumber(param->AsString());
        if (before != after)
            changes.push_back(std::string(what) + ": " + caption(before) + " > " + caption(after));
    };
    typeChange(mpBillAccTypeSel, "Bill Device Type", [](int64_t type) {
        for (const options::Option& o : options::BillDeviceTypes())
            if (o.id == type)
                return o.caption;
        // A type that is not in the list is shown by its number, so an odd stored value can still
        // be recognised in the message.
        return std::to_string(type);
    });
    typeChange(mpCoinSysTypeSel, "Coins Enabled", [](int64_t type) { return std::string(type != 0 ? "YES" : "NO"); });
    if (sharedrows::ConfirmedTwice(changes, mShownChanges))
        return true;
    Logf(LOG_INFO, 0, "Gaming machine setup: the save changes the money taken (%s); asked to confirm",
         sharedrows::ChangesLine(changes).c_str());
    ShowMessage("MONEY TAKEN CHANGES", sharedrows::ChangesLine(changes), "Press Save again to store it.",
                kConfirmMessageMs);
    return false;
}

// Gives one value per channel, in channel order: the stored values with true, the ones now set in
// the panel with false. A channel without a usable parameter counts as 0, that is, rejected.
std::vector<int64_t> TMachineConfig::BillValues(bool stored) const
{
    std::vector<int64_t> values;
    for (TStyleSlider* sel : mpBillChannelSel) {
        wsfwk_sdl2::TAppParam* param = sel != nullptr ? sel->GetParam() : nullptr;
        values.push_back(param == nullptr || param->IsNull()
                             ? 0
                             : MachineWholeNumber(stored ? param->GetStoredValue() : param->AsString()));
    }
    return values;
}

// Puts titles and row captions into the current language. The options inside the rows keep the
// words they were built with. Rows that depend on the mode may be null and are skipped.
void TMachineConfig::SetCaptions()
{
    TSetupBase::SetCaptions();
    if (mpTitleLabel != nullptr)
        mpTitleLabel->SetText(Text(921, "Gaming Machine Setup"), 0);
    const struct {
        TStyleLabel* label;
        int message;
        const char* text;
    } titles[] = {{mpPaymentTitle, 1591, "Payment"},
                  {mpLanguageAudioTitle, 1592, "Language & Audio"},
                  {mpBillAcceptorTitle, 1593, "Bill Acceptor"},
                  {mpCoinAcceptorTitle, 1851, "Coin Acceptor"},
                  {mpLockPlatformTitle, 1875, "Lock Platform"}};
    for (const auto& t : titles)
        if (t.label != nullptr)
            t.label->SetText(Text(t.message, t.text) + " ", 0);

    const struct {
        TStyleSlider* sel;
        int message;
        const char* text;
    } captions[] = {{mpPayInByAttendantSel, 1517, "Attendant Pay in"},
                    {mpAttendantMaxPayInSel, 795, "Key Payin Max"},
                    {mpPartialPayoutSel, 1518, "Partial Pay out"},
                    {mpMaxCreditsSel, 1525, "Credits Limit"},
                    {mpMaxWinLimitSel, 1821, "Max Win Limit"},
                    {mpPayInAlarmSel, 703, "Pay in alarm"},
                    {mpPayOutAlarmSel, 704, "Pay out alarm"},
                    {mpKioskTicketMinPriceSel, 1923, "Ticket min price"},
                    {mpDefLanguageSel, 751, "Text lang"},
                    {mpMenuLanguageSel, 1904, "Menu lang"},
                    {mpClientDefineAudioSel, 753, "Lang by player"},
                    {mpPlaybackVolumeSel, 756, "Audio volume"},
                    {mpBillAccTypeSel, 1848, "Bill Type"},
                    {mpBillRecycleChannelSel, 1595, "Recycle Channel"},
                    {mpCoinSysTypeSel, 1850, "Coins Device Type"}};
    for (const auto& c : captions)
        if (c.sel != nullptr)
            c.sel->SetCaption(Text(c.message, c.text));
    const std::string word = Text(1594, "Bill Channel");
    for (int n = 1; n <= moneyconv::kBillChannels; ++n)
        if (TStyleSlider* sel = mpBillChannelSel[static_cast<size_t>(n - 1)])
            sel->SetCaption(MachineChannelCaption(word, n));
    for (size_t i = 0; i < mpLockSel.size(); ++i)
        if (mpLockSel[i] != nullptr)
            mpLockSel[i]->SetCaption(Text(kMachineLockRows[i].message, kMachineLockRows[i].text));
    if (mpCoinsSetupButton != nullptr)
        mpCoinsSetupButton->SetCaption(Text(685, "Coins Setup"), 0);
}

void TMachineConfig::AfterSaveData(const std::string& /*domainId*/)
{
    // Tells OnHideBegin to keep a volume changed in this visit instead of going back to the
    // user's.
    mSavedSinceShown = true;
    // Only the rows of the channels this save changed: a save of another setting rewrites none.
    if (!mBillChanges.empty()) {
        const moneyconv::Denomination d = moneyconv::ReadDenomination();
        // Turns the changes into id ranges to clear and rows to write. A channel changed to a bill
        // value gets a new row built by BillRow, with cents turned back into units.
        auto [ranges, rows] = sharedrows::RowsOfChanges(mBillChanges, moneyconv::kBillIds,
                                                        [&](const sharedrows::ChannelChange& c) {
                                                            return BillRow(d, c.channel, c.newCents / kCentsPerUnit);
                                                        });
        if (!ranges.empty())
            RewriteRows(std::move(ranges), std::move(rows));
        else
            RenewAcceptorChannels();   // only rejections: no row to wait for
    }
    // For this device type, changed bill values also lock the game until a restart.
    // mBillValuesChanged was set by Validate, so a save that leaves the channels alone does not
    // lock.
    if (game::ParamInt("BILL_ACC_TYPE", game::kReadAll, 0) == options::kBscpType && mBillValuesChanged) {
        if (auto* client = dynamic_cast<TAnyGameClient*>(Common().gameClient))
            client->GetLocks().Lock(TAnyGameClient::LOCK_RESTART_REQUIRED);
    }
}

// Builds the conversion row for one channel. For channel 3 at 20 units the id is that of channel
// 3, the description is the currency and "20", and the value is 20 units in micros. Rejected
// channels (0 units) are kept out by UpdateMCIDConfiguration.
moneyconv::Row TMachineConfig::BillRow(const moneyconv::Denomination& d, int channel, int64_t units) const
{
    const std::string& currency = GetCurrency();
    moneyconv::Row row;
    row.id = moneyconv::ChannelId(moneyconv::kBillIds, channel);
    row.coefficientMicros = moneyconv::CoefficientMicros(d, units * kCentsPerUnit);
    row.description = currency + " " + std::to_string(units);
    row.valueMicros = units * moneyconv::kMicros;
    row.currency = currency;
    row.creditType = moneyconv::kCashable;
    return row;
}

void TMachineConfig::RewriteRows(std::vector<moneyconv::IdRange> ranges, std::vector<moneyconv::Row> rows)
{
    auto* db = dynamic_cast<TDBManager*>(Common().dbManager);
    // The failure takes the same way out as a failed commit, so the acceptor still renews its
    // channels and the attendant still sees the error.
    if (db == nullptr) {
        Logf(LOG_ERROR, 0, "Money conversion: the bill, key, AFT and ticket rows were not rewritten (no database manager)");
        OnRewriteDone(false);
        return;
    }
    // Counted before the call, so the callback's decrement has its match even if it comes before
    // Rewrite returns.
    ++mPendingRewrites;
    std::weak_ptr<int> alive = mAlive;
    // Every row carries its credit type: nothing else of the table is touched.
    moneyconv::Rewrite(*db, ranges, std::move(rows), {}, [this, alive](bool committed) {
        // The answer can arrive after the panel is gone. The token is tested before any member is
        // touched, the counter included.
        if (alive.expired())
            return;
        --mPendingRewrites;
        OnRewriteDone(committed);
    });
}

void TMachineConfig::OnRewriteDone(bool committed)
{
    // Whether committed or not: the acceptor credits a channel only while its value and row agree.
    RenewAcceptorChannels();
    if (!committed)
        ShowMessage("ERROR", "Bill values not applied to money conversion", "", -1);
}

// Rewrites the conversion rows with the new denomination. The coefficients are worked out from it,
// so rows written earlier would go on paying at the old rate.
void TMachineConfig::UpdateMCIDConfiguration()
{
    // A new denomination changes what every unit is worth: the key, AFT and ticket rows and the
    // rows of the channels this station takes (stored values; a selector moved and not saved stays
    // out). A channel this station rejects keeps its row: another station may take it.
    mSavedSinceShown = true;
    const moneyconv::Denomination d = moneyconv::ReadDenomination();
    std::vector<moneyconv::IdRange> ranges = {moneyconv::kKeyAftTicketIds};
    std::vector<moneyconv::Row> rows;
    const std::vector<int64_t> values = BillValues(true);
    for (size_t i = 0; i < values.size(); ++i) {
        // Leaving the channel out of both lists is what keeps its row: a range without a row would
        // clear it.
        if (values[i] <= 0)
            continue;
        const int channel = static_cast<int>(i) + 1;
        const int32_t id = moneyconv::ChannelId(moneyconv::kBillIds, channel);
        // A range of a single id, so that just this channel's row is replaced. Index 2 is channel
        // 3, and its range starts and ends at the id of channel 3.
        ranges.push_back(moneyconv::IdRange{id, id, moneyconv::kBillIds.name});
        rows.push_back(BillRow(d, channel, values[i]));
    }
    for (const MachineKeyRow& key : kMachineKeyRows) {
        moneyconv::Row row;
        row.id = key.id;
        // These rows stand for one currency unit each, so the coefficient is that of kCentsPerUnit
        // and the value is one unit in micros. Just the credit type and the description differ
        // between them.
        row.coefficientMicros = moneyconv::CoefficientMicros(d, kCentsPerUnit);
        row.description = key.description;
        row.valueMicros = moneyconv::kMicros;
        row.currency = GetCurrency();
        row.creditType = key.creditType;
        rows.push_back(std::move(row));
    }
    RewriteRows(std::move(ranges), std::move(rows));
}

// ---- volume ------------------------------------------------------------------------------------

void TMachineConfig::ApplyVolume(int volume)
{
    // Values outside the range are pulled to its ends, so 130 becomes 100 and -5 becomes 0.
    volume = std::clamp(volume, 0, 100);
    // No shell: the script and the volume as one argument, nothing else reaches it.
    std::error_code error;
    // The overload with an error code does not throw. If the working directory cannot be read, the
    // relative path below is used instead.
    std::filesystem::path script = std::filesystem::current_path(error) / "set_audio_volume_terminal.sh";
    if (error)
        script = "./set_audio_volume_terminal.sh";
    MyUtils::Commands().RunArgvDetached({script.string(), std::to_string(volume)});
    Logf(0, 0, "########## Set Audio Volume to %d by %s ##########", volume, menushell::AttendantAuthor().c_str());
}

// Runs when the volume task fires, after the steps have come to rest. It applies the level right
// away so the attendant can hear it, before anything is saved.
void TMachineConfig::OnPlayChangeVolume()
{
    // One run per burst of steps: the listener restarts the task on the next step.
    if (gApplication != nullptr && gApplication->IsTaskInQueue(mpVolumeTask, 3))
        mpVolumeTask->Pause();
    ++mVolumeRuns;
    wsfwk_sdl2::TAppParam* param = mpPlaybackVolumeSel->GetParam();
    // A missing or null parameter counts as 0, that is, mute. The level is kept in mChangedVolume
    // because OnHideBegin applies it again if the setup was saved.
    mChangedVolume = param != nullptr && !param->IsNull() ? static_cast<int>(std::clamp<int64_t>(param->AsInt(0), 0, 100)) : 0;
    // Together with mSavedSinceShown this decides in OnHideBegin whether the tried level stays.
    mVolumeChangedSinceShown = true;
    ApplyVolume(mChangedVolume);
    stylecomp::PlaySound("win_1.wav");
}

void TMachineConfig::OnShowBegin()
{
    // The flags describe one visit to the panel, so they start afresh here. A save or a volume
    // step from the last visit would otherwise count for this one.
    mSavedSinceShown = false;
    mChangedVolume = 0;
    mVolumeChangedSinceShown = false;
    // Forgets the changes shown earlier, so a Save pressed in the last visit does not count as the
    // first of the two presses.
    mShownChanges.clear();
    TSetupBase::OnShowBegin();
}

// Leaves nothing of the visit running: the coins setup closes, refill mode ends and the sound
// level is settled, and then the base hides the panel.
void TMachineConfig::OnHideBegin()
{
    if (mpCoinsConfig != nullptr && mpCoinsConfig->isVisible())
        mpCoinsConfig->Hide();
    TMoneyAcceptor* acceptor = Acceptor();
    // Refill mode must not outlive the panel that shows it. It ends through a task after
    // kRefillOffOnHideMs, or at once if the task cannot be queued.
    if (acceptor != nullptr && acceptor->IsTestMode()) {
        auto* off = new wsfwk_sdl2::TtthMember<TMoneyAcceptor, bool>(
            acceptor, &TMoneyAcceptor::DisableTestMode, kRefillOffOnHideMs, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
            "TMoneyAcceptor::DisableTestMode, 2000");
        if (gApplication == nullptr || gApplication->AddTask(off, 0) == nullptr) {
            delete off;
            acceptor->DisableTestMode();
        }
    }
    // The tried level stays only if a step was applied and the setup was saved in this visit. In
    // any other case, including a visit that changed nothing, the user's own volume is set again.
    if (mVolumeChangedSinceShown && mSavedSinceShown) {
        // The saved choice stays, MUTE too; the player screens take it as the user's volume.
        ApplyVolume(mChangedVolume);
        // The pointer argument carries the number itself, so a listener has to cast it back to an
        // integer and must not dereference or free it.
        if (gApplication != nullptr)
            gApplication->PostAction("OnAudioLevelChange", reinterpret_cast<void*>(static_cast<intptr_t>(mChangedVolume)),
                                     wsfwk_sdl2::AHT_ANY);
    } else {
        // Undoes a level that was tried but not saved. If no user volume is stored, the default of
        // 0 mutes the machine.
        mChangedVolume = static_cast<int>(game::ParamInt("USER_PLAYBACK_VOLUME", game::kReadAll, 0));
        ApplyVolume(mChangedVolume);
    }
    TSetupBase::OnHideBegin();
}

} // namespace machine
