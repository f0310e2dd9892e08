// The money acceptor module: construction, Load with its device loading, Unload, enabling.
#include "drv/cabinet/TCabinetMoneyAcceptor.h"

#include "drv/cabinet/MoneyUnitBooker.h"

#include "db/TDBManager.h"
#include "db/SqlBind.h"
#include "db/TGameDBSrv.h"
#include "drv/board/CoinBoard.h"
#include "drv/ticket/TicketPrinter.h"
#include "drv/validator/BillValidator.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/SerialPort.h"
#include "fwk/platform/StatusFileWriter.h"
#include "fwk/platform/TimeSource.h"
#include "game/GameServices.h"
#include "game/client/TAnyGameClient.h"
#include "game/devices/DeviceEvent.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstddef>
#include <stdexcept>
#include <thread>

namespace {

constexpr int32_t kLoadLog = 0x0D00;   // loading lines: plain, never stored in the database
constexpr int kReadAllStoreStation = 15 | (8 << 4);
constexpr unsigned kBrexaPortWaitStepMs = 300;
constexpr unsigned kBrexaPortWaitMs = 20000;
// A channel that has a value but is not taken: a bill-source error line.
constexpr int32_t kLevelNotTaken = 0x605;

// Load sets each of these to "-" before any driver is made, so that a device that is not loaded
// this time does not show the text of an earlier run.
const char* const kStatusFiles[] = {"ticket.type", "ticket.port", "ticket.status", "ticket.version",
                                    "coin.type",   "coin.port",   "coin.status",   "coin.version",
                                    "bill.type",   "bill.port",   "bill.status",   "bill.version",
                                    "hopper.type", "hopper.port", "hopper.status", "hopper.version"};

// One row of arguments for TLocks::AddLock. The level is the lock's place within its own group,
// and the id is the number by which the lock is asked for elsewhere. Either event name may be null
// when nothing is to be announced.
struct GroupLock {
    int level;
    uint32_t id;
    const char* description;
    int32_t messageId;
    const char* message;
    const char* onLock;
    const char* onUnlock;
};

const GroupLock kBillLocks[] = {
    {1, 5001, "Service required", 309, "Bill acceptor stacker is open", "BillStackerOpen", "BillStackerClosed"},
    {2, 5002, "Service required", 310, "Bill acceptor stacker is jammed", "BillStackerJam", nullptr},
    {3, 5003, "Service required", 311, "Bill acceptor not ready", "BillStackerFull", nullptr},
    {4, 5004, "Acceptor jam", 312, "Bill acceptor is jammed", "BillAcceptorJam", nullptr},
    {5, 5005, "Power up with bill in acceptor", 313, "Powered up with a bill in the acceptor",
     "BillPowerWithBillInAcceptor", nullptr},
    {6, 5006, "Power up with bill in stacker", 314, "Powered up with a bill in the stacker",
     "BillPowerWithBillInStacker", nullptr},
    {7, 5007, "Communication error", 315, "There was an error communicating with the bill recycler.", nullptr,
     nullptr},
    {8, 5008, "Communication failed", 316, "Communication link with bill acceptor could not be established.",
     "BillCommunicationError", nullptr},
};
const GroupLock kCoinLocks[] = {
    {1, 11001, "Coin accepted not paid", 317, "Cannot payin already accepted coin!", nullptr, nullptr},
    {2, 11002, "Comminication error", 318, "Coin acceptor communication error", nullptr, nullptr},
    {3, 11003, "Communication failed", 319, "Coin acceptor communication failed", "CoinCommunicationError", nullptr},
};
// The levels do not follow the ids here: 12007 (printing) takes level 1, which moves 12001 to
// 12006 down to levels 2 to 7. Take care to keep the levels unique when adding a row.
const GroupLock kTicketLocks[] = {
    {1, 12007, "Printing ticket", 350, "Ticket is printing. Please wait..", nullptr, nullptr},
    {2, 12001, "Head is up", 320, "Ticket printer head is upside down", nullptr, nullptr},
    {3, 12002, "Chasis open", 321, "Ticket printer chasis is open", nullptr, nullptr},
    {4, 12003, "Paper not loaded", 322, "Paper isn't loaded in the ticket printer", nullptr, nullptr},
    {5, 12004, "Paper jam", 323, "Ticket printer is jammed", nullptr, nullptr},
    {6, 12005, "Not ready", 324, "Ticket printer is not ready", nullptr, nullptr},
    {7, 12006, "Communication error", 325, "Error communicating with the ticket printer", nullptr, nullptr},
};

void AddGroupLocks(TLocks* group, const GroupLock* rows, size_t count)
{
    // A group that could not be made is passed over without a log line, and the rest of the locks
    // are still added.
    if (!group) return;
    for (size_t i = 0; i < count; ++i)
        group->AddLock(rows[i].level, rows[i].id, TLocks::ADD_REPLACE, rows[i].description, rows[i].messageId,
                       rows[i].message, rows[i].onLock, rows[i].onUnlock);
}

// A registered parameter's integer value (its default when the stored text holds no number).
int64_t RegisterInt(const std::string& key, const std::string& def, const std::string& caption,
                 const std::string& description, int mask, bool logged = false)
{
    wsfwk_sdl2::TAppParam* p = game::GetOrSet(key, def, caption, description, mask, !logged);
    // The default's own text is parsed for the fallback, so a caller gets a number even when the
    // parameter could not be registered at all.
    return p ? p->AsInt(std::strtoll(def.c_str(), nullptr, 10)) : std::strtoll(def.c_str(), nullptr, 10);
}

std::string Upper(std::string text)
{
    // The cast to unsigned char is required: std::toupper is undefined for a negative char, which
    // a byte above 127 can be.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

TCabinetMoneyAcceptor::TCabinetMoneyAcceptor() = default;

// The drivers are not touched here: Unload destroys them.
TCabinetMoneyAcceptor::~TCabinetMoneyAcceptor()
{
    // The listeners hold pointers to this object's atomic switches, so they must be gone before
    // the members are destroyed. The parameters themselves have to be still alive at this point.
    RemoveParamListeners();
}

void TCabinetMoneyAcceptor::RemoveParamListeners()
{
    for (const auto& [param, id] : mParamListeners) param->RemoveListener(id);
    mParamListeners.clear();
}

// ---- what the type parameters choose ---------------------------------------------------------------

TCabinetMoneyAcceptor::BillKind TCabinetMoneyAcceptor::BillKindOf(int32_t type)
{
    using devices::MatchesCode;
    // Type 0 means no device and is answered before the codes are compared. After that the first
    // matching code wins, and a type that matches none of them is treated like no device.
    if (type == 0) return BillKind::None;
    if (MatchesCode(type, devices::DT_BILL_ID003)) return BillKind::Id003;
    if (MatchesCode(type, devices::DT_BILL_ICT)) return BillKind::Ict;
    if (MatchesCode(type, devices::DT_BILL_MEI)) return BillKind::Mei;
    if (MatchesCode(type, devices::DT_BILL_SSP)) return BillKind::Ssp;
    if (MatchesCode(type, devices::DT_BILL_BSCP)) return BillKind::Bscp;
    return BillKind::None;
}

TCabinetMoneyAcceptor::PrinterKind TCabinetMoneyAcceptor::PrinterKindOf(int32_t type)
{
    if (type == 0) return PrinterKind::None;
    if (devices::MatchesCode(type, devices::DT_PRINTER_ITHACA950)) return PrinterKind::Ithaca950;
    if (devices::MatchesCode(type, devices::DT_PRINTER_GEN2)) return PrinterKind::Gen2;
    return PrinterKind::None;
}

TCabinetMoneyAcceptor::CoinKind TCabinetMoneyAcceptor::CoinKindOf(int32_t type)
{
    // Only the Velto board can be chosen by the type parameter. CoinKind::BrexaV6 is never
    // returned from here; it is set by AttachBrexaV6Board once the other module hands its board
    // over.
    return type != 0 && devices::MatchesCode(type, devices::DT_COIN_VELTO) ? CoinKind::Velto : CoinKind::None;
}

std::string TCabinetMoneyAcceptor::DerivePortFromBrexaV6(const std::function<std::string()>& read,
                                                         const std::function<void(unsigned)>& wait, int offset,
                                                         int* number)
{
    // The BrexaV6 port may not be stored yet when this runs, so the parameter is read again every
    // 300 ms for up to 20 seconds. The caller's thread is held for that time. If the text is still
    // empty at the end, the number stays 0 and a positive offset leads to "AUTO".
    const uint32_t start = MyUtils::GetTicks();
    std::string port = read();
    while (port.empty() && MyUtils::GetTicks() - start < kBrexaPortWaitMs) {
        wait(kBrexaPortWaitStepMs);
        port = read();
    }
    // The number after "/dev/ttyUSB" (at most five characters); a port without one counts as 0, so
    // the device is looked for ("AUTO") instead of the loading stopping.
    static const std::string kPrefix = "/dev/ttyUSB";
    int n = 0;
    if (port.rfind(kPrefix, 0) == 0) {
        // Cutting the text to five characters keeps std::stoi in range: the largest number it can
        // meet is 99999.
        const std::string digits = port.substr(kPrefix.size(), 5);
        size_t used = 0;
        while (used < digits.size() && std::isdigit(static_cast<unsigned char>(digits[used]))) ++used;
        if (used > 0) n = std::stoi(digits.substr(0, used));
    }
    if (number) *number = n;
    // The device sits a fixed number of ports below the board's own. With the board on
    // /dev/ttyUSB4, offset 1 gives /dev/ttyUSB3 and offset 3 gives /dev/ttyUSB1. With the board on
    // /dev/ttyUSB2, offset 3 would go below zero, so the answer is "AUTO".
    return n < offset ? std::string("AUTO") : kPrefix + std::to_string(n - offset);
}

// ---- Load ----------------------------------------------------------------------------------------------

int32_t TCabinetMoneyAcceptor::Load(void* /*startData*/)
{
    mpDBManager = game::FindModule("DBManager1");
    mpGameClient = game::FindModule("GameClient1");
    mpAdminKeySystem = game::FindModule("AdminKeySystem1");
    mpCounterSystem = game::FindModule("CounterSystem1");
    mpLangMessages = game::FindModule("LangMessages1");
    mpSas = game::FindModule("SAS1");
    auto* db = dynamic_cast<TDBManager*>(mpDBManager);
    // Only these three modules are required. The key system, the messages and SAS may be missing;
    // a null mpSas makes MayTakeMoney leave the host's switches out of account. Returning here
    // comes before any lock, task or listener is added, so a refused load leaves nothing to undo.
    if (!db || !mpGameClient || !mpCounterSystem) {
        Logf(LOG_ERROR, 0, "MoneyAcceptor: a module it needs is missing (DBManager1 %s, GameClient1 %s, "
                           "CounterSystem1 %s)",
             db ? "found" : "missing", mpGameClient ? "found" : "missing", mpCounterSystem ? "found" : "missing");
        return -1;
    }
    if (auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient)) AddLocks(client->GetLocks());
    mTestMode.store(false);

    const std::string oldGames = ReadText("OldGamesDir");
    // The folder must be settled before the first WriteStatus, which joins each file name to it.
    // Without an OldGamesDir the relative folder "VER" is used.
    mVerDir = oldGames.empty() ? std::string("VER") : oldGames + "/VER";
    for (const char* file : kStatusFiles) WriteStatus(file, "-");
    // Opened before LoadDevices creates the drivers, because a unit of money has to reach the
    // journal before its device event is dealt with.
    OpenMoneyJournal(oldGames);

    // The call returns only when LoadDevices has finished on the database thread. The code below
    // relies on that: it reads mCoinKind and mCoinBoard to decide which listeners to add.
    db->ExecuteSync<TGameDBSrv>([this](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
        LoadDevices(p);
    });

    mEscrowPaymentId = -1;
    wsfwk_sdl2::TApplication* app = GetApplication() ? GetApplication() : gApplication;
    // The check of mpPollTask keeps a second Load without an Unload from adding a second poll. The
    // application takes the task over only when AddTask accepts it; otherwise it is deleted here
    // and the pointer stays null.
    if (app && !mpPollTask) {
        auto* poll = new wsfwk_sdl2::TtthMember<TCabinetMoneyAcceptor, int32_t>(
            this, &TCabinetMoneyAcceptor::Poll, 1000, wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
            "TMoneyAcceptor::Poll, 1000");
        if (app->AddTask(poll, 0)) mpPollTask = poll;
        else delete poll;
    }
    if (app) {
        using Base = wsfwk_sdl2::TahMember<wsfwk_sdl2::TAppModule>;
        using Own = wsfwk_sdl2::TahMember<TCabinetMoneyAcceptor>;
        // Pay-in and payout events lead to the same Enable and Disable, so disabling payouts stops
        // the acceptors as well. The effect of such an event lasts only until the next Poll, which
        // decides afresh from MayTakeMoney.
        app->AddActionListener("OnPayinDisable", new Base(this, &wsfwk_sdl2::TAppModule::Disable), wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("OnPayinEnable", new Base(this, &wsfwk_sdl2::TAppModule::Enable), wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("OnPayoutDisable", new Base(this, &wsfwk_sdl2::TAppModule::Disable), wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("OnPayoutEnable", new Base(this, &wsfwk_sdl2::TAppModule::Enable), wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("AttendantMenuOnOpen", new Own(this, &TCabinetMoneyAcceptor::OnAttendantMenuOpen),
                               wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("AttendantMenuOnClose", new Own(this, &TCabinetMoneyAcceptor::OnAttendantMenuClose),
                               wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("OnDatabaseLost", new Own(this, &TCabinetMoneyAcceptor::OnDatabaseLost),
                               wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("OnDatabaseBack", new Own(this, &TCabinetMoneyAcceptor::OnDatabaseBack),
                               wsfwk_sdl2::AHT_MAIN);
        // These three are added only when the station's own settings chose the Velto board. A
        // BrexaV6 board is attached by another route and gets no listener here. The light handlers
        // ignore the board handle passed along and use mCoinBoard, so they follow the current
        // handle rather than the one of this moment.
        if (mCoinKind == CoinKind::Velto) {
            using Large = wsfwk_sdl2::TahMemberLarge<TCabinetMoneyAcceptor>;
            app->AddActionListener("KeyLightSet", new Large(this, &TCabinetMoneyAcceptor::SetButtonLights, mCoinBoard),
                                   wsfwk_sdl2::AHT_MAIN);
            app->AddActionListener("SetRGBSemaphore", new Large(this, &TCabinetMoneyAcceptor::SetSemaphore, mCoinBoard),
                                   wsfwk_sdl2::AHT_MAIN);
            app->AddActionListener("HOPER_CashoutButtonPressed",
                                   new Large(this, &TCabinetMoneyAcceptor::PayCredits, nullptr), wsfwk_sdl2::AHT_MAIN);
        }
    }
    // The hook is called directly, which sends the enable request to the freshly made drivers
    // regardless of the module's current state. The first Poll then switches them off again if
    // MayTakeMoney says no.
    OnEnable();
    return 0;
}

bool TCabinetMoneyAcceptor::LocksSparePayout(const TLocks& locks) const
{
    // Answers whether a payout may go on despite the locks. It may when nothing is locked, or when
    // the only things locked are the bill and coin acceptor groups, since those stop money coming
    // in and not money going out.
    if (locks.GetLockLevel() == 0)
        return true;
    // Any lock outside the peripherals group blocks the payout, so what follows only has to look
    // inside that group.
    if (locks.GetLockLevelExcept(LOCK_PERIPHERIALS) != 0)
        return false;
    const TLocks* peripherals = locks.GetGroupById(LOCK_PERIPHERIALS);
    if (peripherals == nullptr)
        return false;
    // Bit level - 1 of the mask stands for the lock at that level. With the bill group at level 5
    // and the coin group at level 4, bits 4 and 3 are cleared. A ticket printer lock at level 3
    // leaves bit 2 set, so the result is false.
    uint64_t others = peripherals->GetLockMask();
    for (uint32_t payin : {LOCK_GROUP_BILL, LOCK_GROUP_COIN}) {
        int level = 0;
        // The level is meaningful for this mask only if the lock sits directly in the peripherals
        // group, hence the comparison of the returned owner. A level of 0 would make the shift
        // count negative, which is undefined.
        if (peripherals->FindLock(payin, &level) == peripherals && level > 0)
            others &= ~(uint64_t{1} << (level - 1));
    }
    return others == 0;
}

void TCabinetMoneyAcceptor::AddLocks(TLocks& locks)
{
    locks.AddGroup(6, "Peripherials", LOCK_PERIPHERIALS, TLocks::ADD_REPLACE);
    // Without the peripherals group there is nothing to hang the rest on. In that case mpBillLocks
    // and mpTicketLocks are not set and no unlock conditions are registered.
    TLocks* peripherals = locks.GetGroup(6);
    if (!peripherals) return;
    peripherals->AddGroup(5, "Bill acceptor", LOCK_GROUP_BILL, TLocks::ADD_REPLACE, "OnLockBill", LOCK_PASS_STATE);
    peripherals->AddGroup(4, "Coin acceptor", LOCK_GROUP_COIN, TLocks::ADD_REPLACE, "OnLockCoin");
    peripherals->AddGroup(3, "Ticket printer", LOCK_GROUP_TICKET, TLocks::ADD_REPLACE, "OnLockTicket");
    peripherals->AppendLock(LOCK_HOPPER_PAYOUT, "Hopper payout lock", 1514, "Hopper payout in progress. Please wait.",
                            "OnLockHopperPay");
    peripherals->AppendLock(LOCK_HOPPER_ERROR, "Hopper error", 307, "There was an error with the hopper.",
                            "OnLockHopperError");
    peripherals->AppendLock(LOCK_EXTERNAL_MEMORY, "External memory error", 305,
                            "There was a fault reading external memory.", "OnLockExtMemory");
    peripherals->AppendLock(LOCK_CARD_READER, "Card reader error", 327, "There was an error with the card reader.",
                            "OnLockCard");
    peripherals->AppendLock(LOCK_MONEY_RECORD_DAMAGED, "Money record damaged", -1,
                            "A money record on the station's disk is damaged. Check it against the cash box.");
    // Both pointers are borrowed from the lock tree, which owns the groups. They are fetched by
    // the levels given above (5 and 3), so a changed level has to be changed here too.
    mpBillLocks = peripherals->GetGroup(5);
    mpTicketLocks = peripherals->GetGroup(3);
    AddGroupLocks(mpBillLocks, kBillLocks, std::size(kBillLocks));
    AddGroupLocks(peripherals->GetGroup(4), kCoinLocks, std::size(kCoinLocks));
    AddGroupLocks(mpTicketLocks, kTicketLocks, std::size(kTicketLocks));

    // A communication lock can be cleared only once its device answers again. The conditions
    // capture this module, so it must live as long as the locks may still ask them.
    locks.SetUnlockCondition(LOCK_BILL_COMM_FAILED, [this] { return IsBillAcceptorReady(); });
    locks.SetUnlockCondition(LOCK_COIN_COMM_ERROR, [this] { return IsCoinAcceptorReady(); });
    locks.SetUnlockCondition(LOCK_TICKET_COMM_ERROR, [this] { return IsTicketPrinterUsable(); });
    // These may be cleared at any time, as no device state can confirm them. Clearing the damaged
    // money record has a consequence: the next Poll takes it as the attendant's word that the cash
    // box was checked and settles the record.
    for (uint32_t id : {LOCK_HOPPER_PAYOUT, LOCK_HOPPER_ERROR, LOCK_EXTERNAL_MEMORY, LOCK_CARD_READER,
                        LOCK_MONEY_RECORD_DAMAGED})
        locks.SetUnlockCondition(id, [] { return true; });
}

// ---- device loading (DB thread) ----------------------------------------------------------------------

int32_t TCabinetMoneyAcceptor::ReadType(TGameDBSrv* db, const char* key) const
{
    // Without a database the type is 0, which the kind functions read as no device.
    if (!db) return 0;
    const std::string station = gApplication ? gApplication->GetAppId() : std::string();
    // A type that is not a number, or is too large for one, is logged and treated as no device, so
    // that one bad setting does not stop the loading of the others. Other exceptions are passed on
    // to the caller.
    try {
        return static_cast<int32_t>(db->GetParamInt(station, key));
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    Logf(LOG_WARN, 0, "MoneyAcceptor: %s holds no number; no such device", key);
    return 0;
}

std::string TCabinetMoneyAcceptor::ReadText(const char* key) const
{
    wsfwk_sdl2::TParamMan* params = game::Params();
    // A missing parameter and an empty one look the same to the caller, and so does a missing
    // parameter manager: all three give an empty string.
    wsfwk_sdl2::TAppParam* p = params ? params->GetParam(key, game::kReadAll) : nullptr;
    return p ? p->GetValue() : std::string();
}

void TCabinetMoneyAcceptor::WriteStatus(const char* file, const std::string& text) const
{
    MyUtils::StatusFiles().Write(mVerDir, file, text);
}

// ---- which channels are taken ------------------------------------------------------------------------

void TCabinetMoneyAcceptor::ReadConversionRows()
{
    // Cleared first, so a failed read leaves no value at all. That differs from an empty map: with
    // no value ChannelTaken accepts each channel with a value above zero, while an empty map means
    // the rows were read and none exists, so no channel is taken.
    mRowCredits.reset();
    // The module is looked up again when the member is not set, because the BrexaV6 configuration
    // can ask for the channels before Load has stored its pointers.
    auto* db = dynamic_cast<TDBManager*>(mpDBManager ? mpDBManager : game::FindModule("DBManager1"));
    if (!db) return;
    using Rows = std::optional<std::map<int32_t, int64_t>>;
    // Rounded as the pay-in procedure rounds one unit of the row.
    mRowCredits = db->ExecuteSync<TGameDBSrv, Rows>(
        [](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            return p->Execute<Rows>(
                [](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
                    std::map<int32_t, int64_t> rows;
                    // One range covers both kinds of money: it starts at the base of the bill
                    // codes and ends at the code of the last coin channel, both ends included.
                    sqlbind::Run(st,
                                 "SELECT MON_C_ID, CAST(ROUND(MON_C_COEFFICIENT, 0) AS BIGINT) FROM MONETARY_CONVERSION "
                                 "WHERE MON_C_ID BETWEEN ? AND ?",
                                 devices::kBillMcidBase, devices::CoinMcid(devices::kCoinChannels));
                    while (st->Fetch()) {
                        int32_t id = 0;
                        int64_t credits = 0;
                        st->Get(1, id);
                        // A row whose coefficient is NULL stays in the map with 0 credits.
                        // ChannelTaken then finds the row but refuses the channel, unless the
                        // channel's value is worth 0 credits too.
                        if (!st->IsNull(2)) st->Get(2, credits);
                        rows[id] = credits;
                    }
                    return Rows(std::move(rows));
                },
                Rows());
        },
        Rows());
    if (!mRowCredits)
        Logf(LOG_ERROR, 0,
             "MoneyAcceptor: the money conversion rows could not be read; every channel with a value is taken and "
             "credited as its row says");
}

bool TCabinetMoneyAcceptor::ChannelTaken(int32_t mcid, int64_t cents, const char* kind, int channel) const
{
    // A value of 0 is how a channel is switched off, so it is refused without a log line. The
    // refusals further down are logged, because there a value was set and is not honoured.
    if (cents <= 0) return false;
    if (!mRowCredits) return true;
    char value[32];
    // The text is for the log lines only: 2050 cents reads "20.50". The remainder cannot be
    // negative, as values of zero and below have already returned.
    std::snprintf(value, sizeof value, "%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    const auto row = mRowCredits->find(mcid);
    if (row == mRowCredits->end()) {
        Logf(kLevelNotTaken, 0, "BA: %s channel %d (MCID=%d) is set to %s but has no money conversion row: not taken",
             kind, channel, static_cast<int>(mcid), value);
        return false;
    }
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient ? mpGameClient : game::FindModule("GameClient1"));
    // Without the game client the worth in credits cannot be worked out, so the existence of the
    // row has to be enough.
    if (!client) return true;
    // The setting's worth is computed independently of the row and the two must agree exactly. If
    // 20.00 comes to 2000 credits here and the row gives 1000, the channel is refused rather than
    // credited with either figure.
    const int64_t due = client->MoneyToCredits(static_cast<double>(cents) / 100.0);
    if (row->second != due) {
        // Another station's setup, or a setting changed behind the panels: crediting the row would
        // credit a value this station was not set to.
        Logf(kLevelNotTaken, 0,
             "BA: %s channel %d (MCID=%d) is set to %s (%lld credits) but its money conversion row gives %lld "
             "credits: not taken until the setting and the row agree",
             kind, channel, static_cast<int>(mcid), value, static_cast<long long>(due),
             static_cast<long long>(row->second));
        return false;
    }
    return true;
}

void TCabinetMoneyAcceptor::DecideBillChannels()
{
    // The rows are read once and shared by the bill and coin decisions. A read that failed earlier
    // is tried again here. Bill values are whole units of money and are multiplied by 100 to reach
    // cents; widening to 64 bits first keeps a large setting from overflowing.
    if (!mRowCredits) ReadConversionRows();
    for (int n = 1; n <= devices::kBillChannels; ++n)
        mBillTaken[static_cast<size_t>(n - 1)] =
            ChannelTaken(devices::BillMcid(n), int64_t{mBillValues[static_cast<size_t>(n - 1)]} * 100, "Bill", n);
}

void TCabinetMoneyAcceptor::DecideCoinChannels()
{
    // Coin values are already in cents and go in unchanged, unlike bills: a setting of 100 is one
    // unit of money, or "1.00" in the log.
    if (!mRowCredits) ReadConversionRows();
    for (int n = 1; n <= devices::kCoinChannels; ++n)
        mCoinTaken[static_cast<size_t>(n - 1)] =
            ChannelTaken(devices::CoinMcid(n), mCoinValues[static_cast<size_t>(n - 1)], "Coin", n);
}

void TCabinetMoneyAcceptor::RenewBillChannels()
{
    for (int n = 1; n <= devices::kBillChannels; ++n) {
        int32_t& value = mBillValues[static_cast<size_t>(n - 1)];
        // The present value is the fallback, so a parameter that cannot be read keeps its channel
        // as it was.
        value = static_cast<int32_t>(game::ParamInt("BILL_" + std::to_string(n) + "_VALUE", game::kReadAll, value));
    }
    // The forced read matters: DecideBillChannels reads the rows only when it has none, and would
    // otherwise judge the new values against rows read before the change. Only the values and the
    // decisions are renewed here; the channel masks a driver was created with are not sent again.
    ReadConversionRows();
    DecideBillChannels();
    std::string taken;
    // Builds a list such as "1=5, 3=20", with the channel first and its value in whole units after
    // it.
    for (int n = 1; n <= devices::kBillChannels; ++n)
        if (mBillTaken[static_cast<size_t>(n - 1)])
            taken += (taken.empty() ? "" : ", ") + std::to_string(n) + "=" +
                     std::to_string(mBillValues[static_cast<size_t>(n - 1)]);
    Logf(LOG_INFO, 0, "BA: bill channels saved; the notes taken now: %s", taken.empty() ? "none" : taken.c_str());
}

bool TCabinetMoneyAcceptor::IsBillChannelTaken(int channel) const
{
    // Channels count from 1. The range is tested before the array is touched, so a channel number
    // outside it is simply not taken.
    return channel >= 1 && channel <= devices::kBillChannels && mBillTaken[static_cast<size_t>(channel - 1)];
}

bool TCabinetMoneyAcceptor::IsCoinChannelTaken(int channel) const
{
    return channel >= 1 && channel <= devices::kCoinChannels && mCoinTaken[static_cast<size_t>(channel - 1)];
}

void TCabinetMoneyAcceptor::LoadDevices(TGameDBSrv* db)
{
    // The order of the steps matters. The rows come first because the bill channels are judged
    // against them, and the coin board comes last because its configuration uses the bill values,
    // the channels taken, the kind of validator and the escrow time set by the earlier steps.
    ReadConversionRows();
    LoadPrinter(db);
    LoadBillValidator(db);

    // Escrow confirmation: registered only with a pay-in device (the coin system is not read yet).
    mBillInEscrow = 0;
    mEscrowWaitSec = 0;
    mLastEscrowConfirmation = 0;
    if (HasPayinDevice())
        mEscrowWaitSec = RegisterInt("WAIT_BILL_ESCROW_CONFIRMATION_SEC", "0", "Bill Escrow Confirmation",
                                  "Should we wait for player interaction before the banknote effect, value in "
                                  "seconds, 0-off.",
                                  game::kReadAllStoreGlobal);
    // The task is made once and kept across reloads until Unload, with the escrow time in
    // milliseconds as its period: 10 seconds gives 10000. A reload that finds the task already
    // there does not change its period.
    if (wsfwk_sdl2::TApplication* app = gApplication; app && !mpReturnTask) {
        auto* task = new wsfwk_sdl2::TtthMember<TCabinetMoneyAcceptor, bool>(
            this, &TCabinetMoneyAcceptor::ReturnItem, static_cast<uint32_t>(mEscrowWaitSec * 1000),
            wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER, "MoneyAcceptor::ReturnItem, WaitPlayerESCROWConfirmation*1000");
        if (app->AddTask(task, 0)) {
            // It repeats for ever once running, so it is paused from the start; otherwise it would
            // try to return items while none is waiting.
            task->Pause();
            mpReturnTask = task;
        } else {
            delete task;
        }
    }

    // The host's switches of the bill acceptor, followed as they change.
    struct Flag {
        const char* key;
        const char* caption;
        const char* description;
        std::atomic<bool>* target;
    };
    const Flag flags[] = {
        {"SAS_BILL_ACCEPTOR_ENABLED", "SAS Bill Acceptor Enabled", "SAS persistent value if bill acceptor enabled",
         &mHostBillAcceptor},
        {"AFT_BILL_ACCEPTOR_ENABLED", "AFT Bill Acceptor Enabled", "AFT persistent value if bill acceptor enabled",
         &mAftBillAcceptor},
    };
    // A repeated load would otherwise leave the old listeners beside the new ones, each still
    // writing to the same switches.
    RemoveParamListeners();
    for (const Flag& f : flags) {
        wsfwk_sdl2::TAppParam* p = game::GetOrSet(f.key, "1", f.caption, f.description, kReadAllStoreStation, false);
        if (!p) continue;
        // The pointer is copied out because the listener outlives the local array f belongs to.
        // What it points to is a member, which stays valid until RemoveParamListeners has run.
        std::atomic<bool>* target = f.target;
        const int id = p->AddListener(
            [target](wsfwk_sdl2::TAppParam* changed, int changeFlags) {
                // Text that holds no number counts as 1, so an unreadable switch leaves the
                // acceptor allowed.
                if (changeFlags & 0x10) target->store(changed->AsInt(1) != 0);
            },
            0);
        mParamListeners.emplace_back(p, id);
        // Calls the new listener once at registration, so the switch takes the stored value now
        // instead of keeping its old state until the parameter next changes.
        p->NotifyListeners(static_cast<unsigned>(id), 0x10);
    }

    LoadCoinBoard(db);

    mEmptyHopperHandpay = 0;
    // Without a coin board the setting is not registered and stays 0, the refill. A BrexaV6 board
    // is attached later and registers it then.
    if (HasCoinBoard())
        mEmptyHopperHandpay = static_cast<int32_t>(
            RegisterInt("HOPER_EMPTY_DO_HANDPAY", "0", "HoperEmptyDoHandpay",
                     "Whether the station asks for a handpay when one of the hoppers is empty, or waits for the "
                     "refill. 0-refill,1-handpay",
                     game::kReadAllStoreGlobal));
}

void TCabinetMoneyAcceptor::LoadPrinter(TGameDBSrv* db)
{
    mPrinterStatus = "Not ready";
    mPrinter = nullptr;
    mPrinterType = ReadType(db, "TICKET_TYPE");
    std::string port = ReadText("TICKET_PORT");
    const int baud = static_cast<int>(RegisterInt("TICKET_BAUDRATE", "0", "Ticket Baudrate",
                                               "Serial port speed for ticket printer. If 0 will use ticket printer "
                                               "driver default value.",
                                               game::kReadAllStoreGroup));
    const bool updateTemplates = RegisterInt("TICKET_UPDATE_TEMPLATES", "0", "Ticket update templates",
                                          "Let printer driver to update printer templates do default values. Use "
                                          "only if sure!",
                                          game::kReadAllStoreGlobal) != 0;
    // The presence of the variable is what counts, not its text: even an empty value turns the
    // printer off. The parameters above are registered all the same, so they can still be edited.
    if (std::getenv("NO_BOARD")) mPrinterType = 0;
    // Here the port text names another device instead of a path, and the printer's port is taken
    // as one below the BrexaV6 board's. Type 0 skips this, so a station without a printer does not
    // wait for a port it would not use.
    if (mPrinterType != 0 && Upper(port) == "BREXAV6") {
        int number = 0;
        port = DerivePortFromBrexaV6([this] { return ReadText("BREXAV6_PORT"); },
                                     [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); },
                                     1, &number);
        if (port == "AUTO")
            std::printf("\n\n\n WARNING: Ticket Port set to AUTO, because BRXPort is %d\n\n\n", number);
    }
    mPrinterKind = PrinterKindOf(mPrinterType);
    if (mPrinterKind == PrinterKind::None) {
        // The status stays "Not ready" and the driver null, as set at the top.
        Logf(kLoadLog, 0, "NOT LOADING Ticket Printer driver.");
        return;
    }
    const bool ithaca = mPrinterKind == PrinterKind::Ithaca950;
    WriteStatus("ticket.type", ithaca ? "ITHACA 950" : "FL GEN2");
    WriteStatus("ticket.port", port);
    Logf(kLoadLog, 0,
         ithaca ? "Loading ITHACA 950 Ticket driver on \"%s\" with %d bps"
                : "Loading FUTURE LOGIC GEN2 Ticket driver on \"%s\" with %d bps",
         port.c_str(), baud);
    ticketdrv::PrinterCodes codes;
    std::copy(drvcfg::kPrinterCodes.begin(), drvcfg::kPrinterCodes.end(), codes.code);
    // By now a "BREXAV6" text has been replaced by a path or "AUTO" above, so finding it here
    // counts as a bad port, like any other refused text. A disabled port creates no driver and
    // logs no error, yet the status below still reads as a COM error.
    if (MyUtils::ClassifyPortText(port) == MyUtils::PortTextKind::Refused ||
        MyUtils::ClassifyPortText(port) == MyUtils::PortTextKind::BrexaV6) {
        Logf(LOG_ERROR, 0, "MoneyAcceptor: TICKET_PORT \"%s\" refused: not AUTO or a path under /dev/", port.c_str());
    } else if (MyUtils::ClassifyPortText(port) != MyUtils::PortTextKind::Disabled) {
        mPrinter = ticketdrv::PrinterCreate(ithaca ? ticketdrv::PrinterModel::Ithaca950 : ticketdrv::PrinterModel::Gen2,
                                            port, baud, updateTemplates, codes);
    }
    mPrinterStatus = mPrinter ? "Driver loaded" : ithaca ? "ITHACA COM Error" : "GEN2 COM Error";
    Logf(kLoadLog, 0, "%s", mPrinterStatus.c_str());
}

void TCabinetMoneyAcceptor::LoadBillValidator(TGameDBSrv* db)
{
    mBillDriver = nullptr;
    mBillType = ReadType(db, "BILL_ACC_TYPE");
    std::string port = ReadText("BILL_ACC_PORT");
    mBillStatus = "Not ready";
    if (std::getenv("NO_BOARD")) mBillType = 0;
    // The values are registered whatever the validator type, even for type 0, because the coin
    // board's configuration also needs them for a validator connected through the board.
    for (int n = 1; n <= devices::kBillChannels; ++n) {
        const std::string ch = std::to_string(n);
        mBillValues[static_cast<size_t>(n - 1)] = static_cast<int32_t>(
            RegisterInt("BILL_" + ch + "_VALUE", "0", "Bill" + ch + "Value",
                     "Money value for bill programmed in bill acceptor channel " + ch + ".", game::kReadAllStoreGlobal));
    }
    // Must follow the loop above, as it judges the values just read. The driver configurations
    // below take their channel masks from its result.
    DecideBillChannels();
    if (mBillType != 0 && Upper(port) == "BREXAV6")
        port = DerivePortFromBrexaV6([this] { return ReadText("BREXAV6_PORT"); },
                                     [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); },
                                     3);
    mBillKind = BillKindOf(mBillType);
    struct Model {
        const char* typeText;
        const char* loading;
        const char* error;
    };
    // Indexed by the numeric value of BillKind, so the rows must stay in the order of that
    // enumeration, with an empty one for None. Each loading text is used as a format and must hold
    // exactly one %s, for the port.
    static const Model kModels[] = {
        {"", "", ""},
        {"JCM ID0003", "Loading JCM ID-0003 driver on \"%s\"", "ID003 COM Error"},
        {"ICT Protocol", "Loading ICT Protocol driver on \"%s\"", "ICT COM error"},
        {"MEI Protocol", "Loading MEI Protocol driver on \"%s\"", "MEI COM error"},
        {"Smiley SSP", "Loading SmileySSP driver on \"%s\"", "SSP COM error"},
        {"BSCP Protocol", "Loading BSCP Protocol driver on \"%s\"", "BSCP COM error"},
    };
    if (mBillKind == BillKind::None) {
        Logf(kLoadLog, 0, "NOT LOADING Bill Acceptor driver. Type=%d", mBillType);
        return;
    }
    const Model& model = kModels[static_cast<int>(mBillKind)];
    WriteStatus("bill.type", model.typeText);
    WriteStatus("bill.port", port);
    Logf(kLoadLog, 0, model.loading, port.c_str());

    // The ticket and banknote settings of the validators that read tickets.
    int32_t barcodeLength = 18;
    uint8_t acceptTickets = 0, acceptBanknotes = 0, denominations = 0, security = 0;
    if (mBillKind == BillKind::Id003 || mBillKind == BillKind::Bscp) {
        barcodeLength = static_cast<int32_t>(RegisterInt("BILL_TICKET_BARCODE_LENGTH", "18", "Ticket Barcode Length",
                                                      "What kind of barcodes do we accept in the billacceptor.",
                                                      game::kReadAllStoreGroup));
        int64_t tickets = RegisterInt("BILL_ACCEPT_TICKETS", "1", "Accept Tickets on BILL",
                                   "Should the billacceptor accept tickets.", game::kReadAllStoreGroup);
        // The TITO setting is asked for only when tickets are off, so either of the two is enough
        // to accept tickets. It is not registered at all while BILL_ACCEPT_TICKETS is on.
        if (tickets == 0)
            tickets = RegisterInt("TITO_ENABLE", "0", "Enable TITO",
                               "Whether TITO is enabled. ONLINE_SYSTEM_TYPE=SAS is needed as well.",
                               game::kReadAllStoreGroup);
        acceptTickets = tickets != 0 ? 1 : 0;
        acceptBanknotes = RegisterInt("BILL_ACCEPT_BANKNOTES", "1", "Accept Banknotes on BILL",
                                   "Should the billacceptor accept banknotes. Global setting, for individual "
                                   "channels, see BILL_1_VALUE",
                                   game::kReadAllStoreGlobal) != 0
                              ? 1
                              : 0;
        if (mBillKind == BillKind::Id003) {
            // Only the low eight bits survive the cast: 255 allows all eight denominations, while
            // 256 becomes 0 and allows none.
            denominations = static_cast<uint8_t>(
                RegisterInt("BILL_DENOMI_MASK", "255", "Bill denomi mask",
                         "Which banknotes do we accept. It takes into account the first 8 bits. Each bit for a "
                         "single note.",
                         game::kReadAllStoreGlobal));
            security = static_cast<uint8_t>(
                RegisterInt("BILL_SECURITY_MASK", "240", "Bill security mask",
                         "Which banknotes have HIGH Security turned on. The first 8 bits, each bit for a single "
                         "note.",
                         game::kReadAllStoreGlobal));
        }
    }
    const MyUtils::PortTextKind portKind = MyUtils::ClassifyPortText(port);
    if (portKind == MyUtils::PortTextKind::Refused || portKind == MyUtils::PortTextKind::BrexaV6) {
        Logf(LOG_ERROR, 0, "MoneyAcceptor: BILL_ACC_PORT \"%s\" refused: not AUTO or a path under /dev/", port.c_str());
    } else if (portKind != MyUtils::PortTextKind::Disabled) {
        switch (mBillKind) {
        case BillKind::Id003: {
            drvcfg::Id003Config c;
            drvcfg::SetName(c.port, port);
            // The waiting time differs by driver: 30 seconds here and 15 in the shared branch
            // below.
            c.escrowWaitMs = 30000;
            // A denomination whose channel is not taken is refused by the validator itself: the note
            // never reaches escrow.
            uint8_t taken = 0;
            // Channel n is bit n - 1. With channels 1 and 3 taken the mask is 0x05; a denomination
            // setting of 0x04 then leaves only channel 3. Both have to agree, so neither can open
            // a channel the other closes.
            for (int bit = 0; bit < 8; ++bit)
                if (mBillTaken[static_cast<size_t>(bit)]) taken |= static_cast<uint8_t>(1 << bit);
            c.denominationMask = denominations & taken;
            // The mask has eight bits, so channel 9 gets a field of its own. The denomination
            // setting has no say over it.
            c.channel9Accepted = mBillTaken[8] ? 1 : 0;
            c.securityMask = security;
            c.acceptTickets = acceptTickets;
            c.acceptBanknotes = acceptBanknotes;
            c.barcodeLength = barcodeLength;
            c.barcodeType = 1;
            std::copy(drvcfg::kId003Codes.begin(), drvcfg::kId003Codes.end(), c.codes);
            for (int i = 0; i < 9; ++i) c.mcids[i] = devices::BillMcid(i + 1);
            mBillDriver = validator::BillValidatorCreateId003(c);
            break;
        }
        case BillKind::Ict: {
            drvcfg::IctConfig c;
            drvcfg::SetName(c.port, port);
            std::copy(drvcfg::kIctCodes.begin(), drvcfg::kIctCodes.end(), c.codes);
            for (int i = 0; i < 8; ++i) c.mcids[i] = devices::BillMcid(i + 1);
            c.channelsTaken = 0;
            // This driver knows eight channels, so a value set for channel 9 or above has no
            // effect on its mask.
            for (int bit = 0; bit < 8; ++bit)
                if (mBillTaken[static_cast<size_t>(bit)]) c.channelsTaken |= static_cast<uint8_t>(1 << bit);
            mBillDriver = validator::BillValidatorCreateIct(c);
            break;
        }
        default: {
            drvcfg::ValidatorContext c;
            c.port = port;
            c.escrowWaitMs = 15000;
            const int32_t bits = mBillKind == BillKind::Mei   ? devices::DT_BILL_MEI
                                 : mBillKind == BillKind::Ssp ? devices::DT_BILL_SSP
                                                              : devices::DT_BILL_BSCP;
            const auto codes = drvcfg::ValidatorCodes(bits);
            std::copy(codes.begin(), codes.end(), c.codes);
            // The channel count sets both the number of money codes handed over and the number of
            // mask bits, so the two stay in step. Fourteen bits fit the 16-bit mask.
            const int channels = mBillKind == BillKind::Ssp ? 8 : 14;
            for (int i = 0; i < channels; ++i) c.mcids.push_back(devices::BillMcid(i + 1));
            // A channel the station does not take (or has no money code for) is inhibited at the
            // validator.
            c.channelsTaken = 0;
            for (int bit = 0; bit < channels; ++bit)
                if (mBillTaken[static_cast<size_t>(bit)]) c.channelsTaken |= static_cast<uint16_t>(1 << bit);
            if (mBillKind == BillKind::Bscp) {
                // This validator also gets two masks of seven bits. Channels 1 to 7 go to maskLow
                // and 8 to 14 to maskHigh: channel 9 has index 8, which is 7 + 1, so it sets bit 1
                // of maskHigh (0x02).
                for (int bit = 0; bit < 7; ++bit) {
                    if (mBillTaken[static_cast<size_t>(7 + bit)]) c.maskHigh |= static_cast<uint8_t>(1 << bit);
                    if (mBillTaken[static_cast<size_t>(bit)]) c.maskLow |= static_cast<uint8_t>(1 << bit);
                }
                c.acceptTickets = acceptTickets;
                c.acceptBanknotes = acceptBanknotes;
                c.barcodeLength = barcodeLength;
                c.barcodeType = 1;
            }
            mBillDriver = mBillKind == BillKind::Mei   ? validator::BillValidatorCreateMei(c)
                          : mBillKind == BillKind::Ssp ? validator::BillValidatorCreateSsp(c)
                                                       : validator::BillValidatorCreateBscp(c);
            break;
        }
        }
    }
    // The result is judged by the handle alone, so a refused or disabled port ends with the same
    // error text as a driver that failed to start.
    Logf(kLoadLog, 0, "%s", mBillDriver ? "load OK" : "load ERROR");
    mBillStatus = mBillDriver ? "Driver loaded" : model.error;
}

void TCabinetMoneyAcceptor::FillVeltoConfig(drvcfg::VeltoConfig& config, const std::string& port,
                                            const std::string& oldGamesDir, int recycleChannels)
{
    std::copy(drvcfg::kVeltoCodes.begin(), drvcfg::kVeltoCodes.end(), config.codes);
    // Ten enable flags are kept on the station's side, but the board's settings take only the
    // first nine.
    for (int n = 1; n <= 10; ++n) mBillEnabled[static_cast<size_t>(n - 1)] = mBillTaken[static_cast<size_t>(n - 1)];
    for (int n = 1; n <= 9; ++n) config.settings.billEnabled[n - 1] = mBillEnabled[static_cast<size_t>(n - 1)] ? 1 : 0;

    const int64_t recycle = RegisterInt("BILL_RECYCLE_CHANNEL", "0", "Bill Recycle Channel",
                                     "Channel number (0-16) - Select which banknote goes to the recycler. 0-none, "
                                     "1-16 choice.",
                                     game::kReadAllStoreGlobal);
    // The board is given the setting even when it lies outside the range checked below; the range
    // decides only whether the station itself knows the note's value and money code.
    config.settings.recycleChannel = static_cast<uint16_t>(recycle);
    if (recycle >= 1 && recycle <= recycleChannels) {
        // Kept in cents, unlike mBillValues: channel 3 with a value of 20 gives 2000.
        mRecyclerBillValue = mBillValues[static_cast<size_t>(recycle - 1)] * 100;
        mRecyclerMcid = devices::BillMcid(static_cast<int>(recycle));
    } else {
        mRecyclerBillValue = 0;
        mRecyclerMcid = 0;
    }
    // When the player has to confirm a note, it must be held in escrow whatever the fast
    // acceptance setting says, so that setting is not even registered. Otherwise the setting is
    // inverted: allowing fast acceptance (1) means not holding (0).
    if (mEscrowWaitSec != 0) {
        config.settings.holdInEscrow = 1;
    } else {
        const int64_t fast = RegisterInt("BILL_CCTALK_ALLOW_FAST_ACCEPTANCE", "1", "Bill on ccTalk, allow fast acceptance",
                                      "Do we allow quick receipt of banknotes for the ccTalk billacceptor. 1 true, 0 "
                                      "false. Use STR value.",
                                      game::kReadAllStoreGlobal);
        config.settings.holdInEscrow = fast == 0 ? 1 : 0;
    }
    static const char* const kWayDefaults[5] = {"255", "100", "0", "0", "0"};
    int64_t ways[5];
    for (int w = 1; w <= 5; ++w) {
        const std::string n = std::to_string(w);
        // The full number is kept beside the byte sent to the board, because the hopper loop below
        // looks up the coin of a way by its number.
        ways[w - 1] = RegisterInt("COIN_WAY_" + n, kWayDefaults[w - 1], "Selector way " + n + " coin",
                               "Which coins go on way " + n + ". A value of 255 means all other coins, the value 0 way off.",
                               game::kReadAllStoreGlobal);
        config.settings.coinWays[w - 1] = static_cast<uint8_t>(ways[w - 1]);
    }
    for (int h = 1; h <= 2; ++h) {
        const std::string n = std::to_string(h);
        const int64_t capacity =
            RegisterInt("HOPER_" + n + "_CAPACITY", "1000", "Hoper" + n + "Capacity",
                     "What is the capacity of Hopper " + n +
                         ". When the number of coins reaches this value, these coins are sorted into a container.",
                     game::kReadAllStoreGlobal);
        const int64_t way = RegisterInt("HOPER_" + n + "_WAY", h == 1 ? "2" : "100", "Hoper" + n + "Way",
                                     h == 1 ? "Way number (1-5, 0-disable) from hopper 1 selector."
                                            : "Way number (1-5, 100-disable) from hopper 2 selector.",
                                     game::kReadAllStoreGlobal);
        (h == 1 ? config.settings.hopper1Capacity : config.settings.hopper2Capacity) = static_cast<uint16_t>(capacity);
        (h == 1 ? config.settings.hopper1Way : config.settings.hopper2Way) = static_cast<uint8_t>(way);
        // The cast repeats the narrowing done for the board, so both speak of the same coin. With
        // the defaults, hopper 1 uses way 2, which carries coin 100. Hopper 2 has way 100, which
        // is outside 1 to 5, so it has no coin.
        const int64_t coin = way >= 1 && way <= 5 ? static_cast<uint8_t>(ways[way - 1]) : 0;
        // 0 is a way that is off and 255 stands for all other coins. Neither names a single coin,
        // so such a hopper has no known value.
        mHopperCoin[static_cast<size_t>(h - 1)] = coin != 0 && coin != 255 ? static_cast<int32_t>(coin) : 0;
        // Cleared for each hopper before the coin channels are gone through, so that a hopper
        // whose coin matches no channel does not keep the code of an earlier load.
        mHopperMcid[static_cast<size_t>(h - 1)] = 0;
    }
    static const char* const kCoinDefaults[8] = {"0", "0", "20", "0", "100", "200", "0", "0"};
    for (int n = 1; n <= devices::kCoinChannels; ++n) {
        const std::string ch = std::to_string(n);
        const auto value = static_cast<int32_t>(
            RegisterInt("COIN_" + ch + "_VALUE", kCoinDefaults[n - 1], "Coin " + ch + " value",
                     "Value of the coin on channel " + ch +
                         ". This is the only configuration parameter, the real concern is MONETARY_CONVERSION.",
                     game::kReadAllStoreGlobal));
        const auto i = static_cast<size_t>(n - 1);
        mCoinValues[i] = value;
        // Links a hopper to the money code of the channel with the same value. By default the coin
        // 100 of hopper 1 matches channel 5. If two channels have the same value, the later one
        // wins.
        for (size_t h = 0; h < 2; ++h)
            if (mHopperCoin[h] != 0 && mHopperCoin[h] == value) mHopperMcid[h] = devices::CoinMcid(n);
    }
    // The board sorts out the coins of a channel that is not taken.
    DecideCoinChannels();
    // The decision is copied to the station's own flags and to the board's settings in one pass,
    // so the two cannot differ after loading.
    for (size_t i = 0; i < mCoinTaken.size(); ++i) {
        mCoinEnabled[i] = mCoinTaken[i];
        config.settings.coinEnabled[i] = mCoinTaken[i] ? 1 : 0;
    }
    config.settings.setting = 100;
    config.settings.settingByte = 0xD0;
    for (int n = 1; n <= 8; ++n) config.coinMcids[n - 1] = devices::CoinMcid(n);
    // Codes are given for sixteen bill channels, more than there are enable flags, which matches
    // the range of the recycle channel setting.
    for (int n = 1; n <= 16; ++n) config.billMcids[n - 1] = devices::BillMcid(n);
    drvcfg::SetName(config.port, port);
    drvcfg::SetName(config.firmware, oldGamesDir + "/FIRMWARE/Coins_Hoppers.hex");
}

void TCabinetMoneyAcceptor::LoadCoinBoard(TGameDBSrv* db)
{
    mCoinType = ReadType(db, "COIN_SYS_TYPE");
    const std::string port = ReadText("COIN_SYS_PORT");
    mCoinBoard = nullptr;
    mCoinKind = CoinKind::None;
    mAcceptanceLimit = 0xFFFFFFFFu;
    // The handle and the kind were cleared just above, so leaving here means no coin board; a
    // BrexaV6 board can still be attached later.
    if (CoinKindOf(mCoinType) != CoinKind::Velto) {
        Logf(kLoadLog, 0, "NOT LOADING Coin Acceptor driver. Type=%d", mCoinType);
        return;
    }
    // The kind is set before the driver is made and stays even if that fails. It tells which board
    // is configured; whether one is running has to be judged from mCoinBoard.
    mCoinKind = CoinKind::Velto;
    WriteStatus("coin.type", "CCTalk v1");
    WriteStatus("hopper.type", "CCTalk v1");
    WriteStatus("coin.port", port);
    WriteStatus("hopper.port", port);
    Logf(kLoadLog, 0, "Loading VELTO Board driver on \"%s\"", port.c_str());
    mBillStatus = "ccTalk Offline";
    drvcfg::VeltoConfig config;
    FillVeltoConfig(config, port, ReadText("OldGamesDir"));
    // A validator of the station's own (loaded above) writes the bill's status files.
    config.billFiles = mBillKind == BillKind::None;
    const MyUtils::PortTextKind portKind = MyUtils::ClassifyPortText(port);
    if (portKind == MyUtils::PortTextKind::Auto || portKind == MyUtils::PortTextKind::Path)
        mCoinBoard = board::VeltoCreate(config);
    else
        Logf(LOG_ERROR, 0, "MoneyAcceptor: COIN_SYS_PORT \"%s\" refused: not AUTO or a path under /dev/", port.c_str());
    mCoinStatus = mCoinBoard ? "Driver loaded" : "Velto COM Error";
    ExternalEEPROMPoll(5);
}

void TCabinetMoneyAcceptor::FillBrexaV6Config(drvcfg::BrexaV6Config& config, const std::string& port,
                                              const std::string& oldGamesDir)
{
    mBillStatus = "ccTalk Offline";
    // The bill values are read here as well because this can run before LoadBillValidator, when
    // the array would not hold the settings yet.
    for (int n = 1; n <= devices::kBillChannels; ++n) {
        const std::string ch = std::to_string(n);
        mBillValues[static_cast<size_t>(n - 1)] = static_cast<int32_t>(
            RegisterInt("BILL_" + ch + "_VALUE", "0", "Bill" + ch + "Value",
                     "Money value for bill programmed in bill acceptor channel " + ch +
                         ". Apply value to both, string and integer!!",
                     game::kReadAllStoreGlobal));
    }
    DecideBillChannels();
    // The BrexaV6 block begins with the Velto block's fields, in the same places.
    drvcfg::VeltoConfig velto;
    // Fills a complete Velto configuration first, which also sets the hopper, coin and recycler
    // members of this module. The last argument limits the recycle channel to 1 to 9 for this
    // board.
    FillVeltoConfig(velto, port, oldGamesDir, 9);
    // Stops the build when a change to one of the two structures moves the last shared field away
    // from its place in the other, which the byte copy below could not notice.
    static_assert(offsetof(drvcfg::BrexaV6Settings, settingByte) == offsetof(drvcfg::VeltoSettings, settingByte),
                  "the BrexaV6 block extends the Velto block");
    // Only the leading part is overwritten; the fields the BrexaV6 block has beyond it keep their
    // values.
    std::memcpy(static_cast<void*>(&config.settings), &velto.settings, sizeof velto.settings);
    std::copy(drvcfg::kBrexaV6Codes.begin(), drvcfg::kBrexaV6Codes.end(), config.codes);
    std::copy(std::begin(velto.coinMcids), std::end(velto.coinMcids), config.coinMcids);
    std::copy(std::begin(velto.billMcids), std::end(velto.billMcids), config.billMcids);
    // The board comes before the validator's load: a validator the station will drive itself
    // writes the bill's status files, not the board.
    const std::string billType = ReadText("BILL_ACC_TYPE");
    // The type is read as text because this function is given no database provider. Base 0 accepts
    // both decimal and 0x notation, and text without a number gives 0, so the board writes the
    // files.
    config.billFiles = std::getenv("NO_BOARD") != nullptr ||
                       BillKindOf(static_cast<int32_t>(std::strtoll(billType.c_str(), nullptr, 0))) == BillKind::None;
    drvcfg::SetName(config.port, port);
    drvcfg::SetName(config.firmware, oldGamesDir + "/FIRMWARE/BrexaV6.0.hex");
    config.oldGamesDir = oldGamesDir;
}

void TCabinetMoneyAcceptor::AttachBrexaV6Board(board::TBoardDriver* handle)
{
    // A null handle changes only the status text. The kind and the handle stay as they were, so a
    // Velto board already loaded goes on working.
    if (!handle) {
        mCoinStatus = "Velto COM Error";
        return;
    }
    mCoinType = devices::DT_COIN_BREXAV6;
    mCoinKind = CoinKind::BrexaV6;
    // The handle is borrowed: Unload and DetachBrexaV6Board only forget it.
    mCoinBoard = handle;
    mCoinStatus = "Driver loaded";
    // Load registers this setting only when it already has a coin board, which this board
    // becomes only now.
    mEmptyHopperHandpay = static_cast<int32_t>(
        RegisterInt("HOPER_EMPTY_DO_HANDPAY", "0", "HoperEmptyDoHandpay",
                 "Whether the station asks for a handpay when one of the hoppers is empty, or waits for the "
                 "refill. 0-refill,1-handpay",
                 game::kReadAllStoreGlobal));
}

void TCabinetMoneyAcceptor::DetachBrexaV6Board()
{
    // Does nothing for a Velto board, which this module made itself and has to destroy in Unload.
    // The owner of the BrexaV6 board has to call this before the handle becomes invalid.
    if (mCoinKind != CoinKind::BrexaV6) return;
    mCoinBoard = nullptr;
    mCoinKind = CoinKind::None;
}

// ---- Unload, enabling, poll, events ---------------------------------------------------------------

int32_t TCabinetMoneyAcceptor::Unload()
{
    // Listeners and timed tasks go first, since each of them could call into this object while its
    // drivers are being destroyed below.
    if (wsfwk_sdl2::TApplication* app = GetApplication() ? GetApplication() : gApplication) {
        app->RemoveOwnerListeners(this, true);
        if (mpPollTask) app->RemoveTask(mpPollTask, true);
        if (mpReturnTask) app->RemoveTask(mpReturnTask, true);
    }
    // What is not booked yet stays in the journal for the next start.
    if (mUnits) mUnits->Stop();
    // Stop has joined the booking thread and makes follow-ups still waiting for the main thread
    // drop out, so none of them can reach the drivers destroyed next.
    mUnits.reset();
    mpPollTask = nullptr;
    mpReturnTask = nullptr;
    validator::BillValidatorDestroy(mBillDriver);
    mBillDriver = nullptr;
    ticketdrv::PrinterDestroy(mPrinter);
    mPrinter = nullptr;
    // The BrexaV6 board belongs to the system devices module.
    if (mCoinKind == CoinKind::Velto) board::VeltoDestroy(mCoinBoard);
    // Cleared for both kinds of board, so that a later Load starts without a stale handle.
    mCoinBoard = nullptr;
    mCoinKind = CoinKind::None;
    return 0;
}

namespace {

// Both tables are indexed by the numeric value of BillKind and must keep its order, like the model
// table in LoadBillValidator.
const char* const kBillEnabledLines[] = {"", "BillAcceptor JCM_ID0003 enabled", "BillAcceptor ICTProtocol enabled",
                                         "BillAcceptor MEIProtocol enabled", "BillAcceptor SmileySSP enabled",
                                         "BillAcceptor BSCPProtocol enabled"};
const char* const kBillDisabledLines[] = {"", "BillAcceptor JCM_ID0003 disabled", "BillAcceptor ICTProtocol disabled",
                                          "BillAcceptor MEIProtocol disabled", "BillAcceptor SmileySSP disabled",
                                          "BillAcceptor BSCPProtocol disabled"};
constexpr int32_t kLevelEnabled = 0xD01;
constexpr int32_t kLevelDisabled = 0xD00;

} // namespace

void TCabinetMoneyAcceptor::SwitchAcceptors(bool on)
{
    const char* state = on ? "Ready" : "Inhibit";
    const int32_t level = on ? kLevelEnabled : kLevelDisabled;
    // A validator whose driver could not be made keeps its error text.
    if (mBillDriver) {
        mBillStatus = state;
        if (on) validator::BillValidatorEnable(mBillDriver);
        else validator::BillValidatorDisable(mBillDriver);
        Logf(level, 0, "%s", (on ? kBillEnabledLines : kBillDisabledLines)[static_cast<int>(mBillKind)]);
    }
    // The validator and the coin board are switched independently, so a station with only one of
    // them works the same way.
    if (Board()) {
        mCoinStatus = state;
        board::Request(mCoinBoard, on ? board::CMD_COIN_ACC_ENABLE : board::CMD_COIN_ACC_DISABLE);
        const bool brexa = mCoinKind == CoinKind::BrexaV6;
        Logf(level, 0, "MoneyAcceptor(%s) %s", brexa ? "BRXBoard" : "Coins&Hoppers", on ? "enabled" : "disabled");
        // A validator behind the board has no driver here, so its status is set along with the
        // board's. This applies only when no validator type of the station's own is set and the
        // board reports one online.
        if (mBillType == 0 && board::IsBillValidatorOnline(mCoinBoard)) mBillStatus = state;
    }
}

void TCabinetMoneyAcceptor::OnEnable() { SwitchAcceptors(true); }
void TCabinetMoneyAcceptor::OnDisable() { SwitchAcceptors(false); }

bool TCabinetMoneyAcceptor::MayTakeMoney() const
{
    // A station with a printer takes no money while the printer is not ready or is busy. A station
    // without one skips the check.
    if (HasTicketPrinter() && (!IsTicketPrinterReady() || IsTicketPrinterBusy())) return false;
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    if (client && (client->GetLocks().GetLockLevel() != 0 || !client->IsEnabled() || client->IsGameInError() ||
                   client->IsRoundInErrorState()))
        return false;
    if (client && client->IsDemo()) return false;
    if (IsAttendantMenuOpen()) return false;
    // Both host switches must be on, but only when the SAS module is present; without it they are
    // ignored.
    return !(mpSas && (!mHostBillAcceptor.load() || !mAftBillAcceptor.load()));
}

void TCabinetMoneyAcceptor::OnDatabaseBack()
{
    // Switches the acceptors on at once instead of waiting for the next Poll. The full check is
    // made because the database may not have been the only thing in the way.
    if (MayTakeMoney()) Enable();
}

int32_t TCabinetMoneyAcceptor::Poll()
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    // The printing lock is lifted only when both parameters are empty. If either still holds text,
    // a ticket is outstanding and the lock stays for the next pass.
    if (client && client->GetLocks().IsLocked(LOCK_TICKET_PRINTING) && ReadText("TICKETS_TO_PRINT").empty() &&
        ReadText("TICKET_REC_TO_PRINT").empty())
        client->GetLocks().Unlock(LOCK_TICKET_PRINTING);
    // Enable and Disable switch the acceptors only on a change.
    if (MayTakeMoney()) Enable();
    else Disable();
    RunPayoutLockRule();
    ForgetPaidLocks();
    // The attendant cleared the lock of a damaged record: it has been checked against the cash box.
    if (mUnits && client && !client->GetLocks().IsLocked(LOCK_MONEY_RECORD_DAMAGED)) mUnits->SettleDamaged();
    // Comes after the settling, and queues again the units that have no booking under way. It
    // returns at once while the database link is down or the ledger is not loaded, so calling it
    // on each pass costs little.
    if (mUnits) mUnits->Poll();
    return 0;
}

void TCabinetMoneyAcceptor::ResendLights()
{
    if (mCoinKind != CoinKind::Velto || !mCoinBoard) return;
    // Nothing is sent for a light that has not been set since the start, so the board keeps its
    // own state for it.
    if (mLastLampCode) board::SetLights(mCoinBoard, *mLastLampCode);
    if (mLastSemaphore) SendSemaphore(*mLastSemaphore);
}

// The tables are remembered (main thread) so that a Velto board whose link comes back shows them again;
// the BrexaV6 board takes the lamp code as a list of one.
void TCabinetMoneyAcceptor::SetButtonLights(const std::string& /*name*/, void* value, void* /*boardHandle*/)
{
    // The lamp code travels in the pointer value itself. It is not an address and must not be
    // dereferenced. It is remembered even when no board is present.
    mLastLampCode = static_cast<int>(reinterpret_cast<intptr_t>(value));
    if (mCoinKind == CoinKind::Velto || mCoinKind == CoinKind::BrexaV6) board::SetLights(mCoinBoard, *mLastLampCode);
}

// The Velto board shows the first step only (illumination and tower light are one light there); the
// BrexaV6 board plays the table.
void TCabinetMoneyAcceptor::SetSemaphore(const std::string& /*name*/, void* value, void* /*boardHandle*/)
{
    const auto* table = static_cast<const devices::LightTable*>(value);
    // A null table is ignored, and the step remembered before it stays the one to be sent again.
    if (!table) return;
    if (mCoinKind == CoinKind::BrexaV6) {
        board::SendLightTable(mCoinBoard, board::CMD_SEMAPHORE_SLIDE_SET, *table);
        return;
    }
    // The first step is copied, so the caller's table need not outlive this call. The table must
    // have at least one step.
    mLastSemaphore = (*table)[0];
    SendSemaphore(*mLastSemaphore);
}

void TCabinetMoneyAcceptor::SendSemaphore(const devices::LightStep& step)
{
    // The kind is checked here too, so a call made while another board or none is attached sends
    // nothing.
    if (mCoinKind == CoinKind::Velto)
        board::SetSemaphore(mCoinBoard, step.red, step.green, step.blue, step.extra, step.extra, step.extra);
}

void TCabinetMoneyAcceptor::SetIllumination(const std::string& name, void* value, void* boardHandle)
{
    const auto* table = static_cast<const devices::LightTable*>(value);
    if (!table) return;
    // On a Velto board this ends in SetSemaphore, so illumination and tower light overwrite each
    // other: the later call wins, and it is the one ResendLights repeats.
    if (mCoinKind == CoinKind::BrexaV6) board::SendLightTable(mCoinBoard, board::CMD_ILLUMINATION_SLIDE_SET, *table);
    else SetSemaphore(name, value, boardHandle);
}

void TCabinetMoneyAcceptor::SetButtonsPWM(const std::string& /*name*/, void* value, void* /*boardHandle*/)
{
    const auto* table = static_cast<const devices::LightTable*>(value);
    // Other boards ignore the request without a log line.
    if (table && mCoinKind == CoinKind::BrexaV6) board::SendLightTable(mCoinBoard, board::CMD_BTN_PWM_SLIDE_SET, *table);
}
