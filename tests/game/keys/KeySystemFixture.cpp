/*
 * Builds a small station around the attendant key system and lets a test act on it as an attendant
 * would. SetUp creates the log, application, DB manager, recording devices, game client, counters
 * and action log, and the key module last; TearDown takes them apart in an order that keeps each
 * one's helpers alive. The reader helpers pass an SDL event straight to the key module, and Drain
 * then runs the work this has posted until nothing is waiting. Bookings reach the fake ledger,
 * which notes each request before it decides the result and moves credits in memory only on
 * success.
 */
#include "KeySystemFixture.h"

#include <SDL.h>

#include "db/DBParamCalls.h"
#include "db/TGameDBSrv.h"
#include "game/devices/DeviceEvent.h"
#include "support/db/MeterRows.h"
#include "support/db/TestDatabase.h"

namespace keytest {

// With 100 cashable, 50 non-restricted and 30 restricted credits the sum is 180 and the answer
// 150. The argument makes no difference here.
int64_t FakeAttendantLedger::GetCashoutAmount(bool)
{
    const credit::CreditArray c = GetCredits();
    return c.Sum() - c.Get(credit::RESTRICTED);
}

// The request is recorded before the refusal is decided, so `payouts` also holds attempts that
// were answered with -2. A refused payout leaves the credits alone and does not run `also`.
int64_t FakeAttendantLedger::PayOUT(int32_t moneyType, int64_t amount, int32_t, const credit::JoinedWork& also)
{
    payouts.push_back({moneyType, amount});
    if (failingPayoutTypes.count(moneyType)) return -2;
    credit::CreditArray c = GetCredits();
    // Money type 1009 is taken off the non-restricted credits, any other type off the cashable
    // ones.
    c.Ref(moneyType == 1009 ? credit::NON_RESTRICTED : credit::CASHABLE) -= amount;
    SetCredits(c);
    if (also) also(amount);
    return 0;
}

// Ends in one of three ways: an untouched Booking when notBooked is set, Refused with -2 when one
// of the types is set to fail, or Booked with the total. Credits move and `also` runs only in the
// last case. Parts of 250 (type 1002) and 50 (type 1009) with a win of 40 take 250 cashable and 50
// non-restricted credits and report 340.
credit::Booking FakeAttendantLedger::PayOUTParts(const std::vector<credit::PayoutPart>& parts,
                                                 const credit::JoinedWork& also,
                                                 const std::vector<credit::WinByHand>& wins)
{
    credit::Booking booking;
    bool refused = false;
    // Goes through all parts even after a failing one, so that the whole request is on record; the
    // balance is not touched until the outcome is known.
    for (const credit::PayoutPart& part : parts) {
        payouts.push_back({part.moneyType, part.credits});
        refused = refused || failingPayoutTypes.count(part.moneyType) != 0;
    }
    for (const credit::WinByHand& win : wins)
        winsByHand.push_back(win);
    // Tested before the refusal, so notBooked wins when both are set.
    if (notBooked)
        return booking;
    if (refused) {
        booking.end = credit::Booking::End::Refused;
        booking.result = -2;
        return booking;
    }
    credit::CreditArray c = GetCredits();
    int64_t total = 0;
    for (const credit::PayoutPart& part : parts) {
        c.Ref(part.moneyType == 1009 ? credit::NON_RESTRICTED : credit::CASHABLE) -= part.credits;
        total += part.credits;
    }
    // Wins paid by hand count in the total but are not taken off the player's credits.
    for (const credit::WinByHand& win : wins)
        total += win.credits;
    SetCredits(c);
    if (also) also(total);
    booking.end = credit::Booking::End::Booked;
    booking.result = 0;
    booking.credits = total;
    return booking;
}

// The recorded amount is cut to whole units, while the credits come from the full sum: 2.75 at 100
// credits per unit is recorded as 2 and brings 275 credits.
int64_t FakeAttendantLedger::PayIN(int32_t moneyType, double money, int32_t, int64_t* creditsOut, bool,
                                   const credit::JoinedWork& also)
{
    payins.push_back({moneyType, static_cast<int64_t>(money)});
    // On a failure set by the test, the credits and *creditsOut keep their values and `also` is
    // not run.
    if (payinResult != 0) return payinResult;
    credit::CreditArray c = GetCredits();
    const int64_t credits = static_cast<int64_t>(money * static_cast<double>(creditsPerUnit));
    c.Ref(credit::CASHABLE) += credits;
    SetCredits(c);
    if (creditsOut) *creditsOut = credits;
    if (also) also(credits);
    return 0;
}

// Answers with an empty Parameter unless the test has set readStored. The dynamic_cast also yields
// null when no module is found, so a missing DB manager is handled the same way.
Parameter KeysTestApp::OnRequestValue(const std::string& id, const std::string& name)
{
    auto* manager = dynamic_cast<TDBManager*>(FindModule("DBManager1"));
    if (!readStored || !manager) return Parameter();
    return dbparams::GetSpecificParam(*manager, id, name, manager->callerWaitMs.load());
}

const std::vector<std::string>& WatchedActions()
{
    static const std::vector<std::string> names = {
        "OnAdminKeyIn", "OnAdminKeyOut", "HideAdminMenu", "DoHandpay", "DoHandpayJP", "MessageCannotHandpayRestricted",
        "MessageCannotPayoutZero", "OnAttendantHandpayCanceled", "OnAttendantCancelPayout", "OnPayOutCompleted",
        "OnAttendantHandpayDone", "OnAttendantPayout", "OnAttendantPayin"};
    return names;
}

void KeySystemTest::SetUp()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    mClient = std::string("K_") + info->test_suite_name() + "_" + info->name();
    // Parameterised tests have slashes in their names; they are replaced to keep the station id
    // plain.
    for (char& c : mClient)
        if (c == '/') c = '_';
    // Keeps the last 60 characters, because the test's own name is at the end and tells tests of
    // one suite apart.
    if (mClient.size() > 60) mClient = mClient.substr(mClient.size() - 60);

    log = std::make_unique<stationtest::CapturedLog>();
    app = std::make_unique<KeysTestApp>();
    app->SetAppId(mClient);
    stationtest::ManagerOptions options;
    // Loading is put off, so that the link can be set and the manager registered first; the
    // explicit Load below then connects the right way.
    options.load = false;
    manager = stationtest::MakeManager(options).release();
    manager->retryPause = [] { return 1u; };
    if (throughLink) {
        link = std::make_unique<stationtest::TcpForwarder>(stationtest::TcpForwarder::LocalFirebirdPort());
        stationtest::RouteThroughLink(*manager, *link);
    }
    manager->Register(app.get(), "DBManager1", nullptr, 100);
    // A fatal failure here skips the rest of SetUp and the test body, but TearDown still runs.
    // That is why it checks its pointers for null.
    ASSERT_EQ(manager->Load(nullptr), 0);
    hid = new stationtest::RecordingHumanInputDevices();
    hid->Register(app.get(), THumanInputDevices::ModuleName, nullptr);
    devices = new stationtest::RecordingSystemDevices();
    devices->Register(app.get(), TSystemDevices::ModuleName, nullptr);
    client = new KeysGameClient();
    client->Register(app.get(), "GameClient1", nullptr);
    // Points into the client, so it is valid only as long as the application keeps the client.
    ledger = &client->attendantLedger;
    // The general lock of the game client and the handpay lock of the stand-alone ledger.
    client->GetLocks().AddLock(1, TAdminKeySystem::kGeneralLock, TLocks::ADD_REPLACE, "General lock", 0, "General");
    client->GetLocks().AddLock(2, TAdminKeySystem::kHandpayLock, TLocks::ADD_REPLACE, "Handpay lock", 0, "Handpay");
    counters = new TCounterSystem();
    int start = 1;
    ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
    // Must exist before StartKeys, which calls Drain and so reads this log.
    actions = std::make_unique<stationtest::ActionLog>(*app, WatchedActions());
    if (startKeys) StartKeys();
}

// Can be called again for a fresh module once the old one is unregistered. The final Drain
// discards what starting has posted, so a test sees only its own actions.
void KeySystemTest::StartKeys()
{
    keys = new TAdminKeySystem();
    int start = 1;
    ASSERT_EQ(keys->Register(app.get(), TAdminKeySystem::ModuleName, &start), 0);
    Drain();
}

void KeySystemTest::TearDown()
{
    actions.reset();
    // A test may have left the link refusing connections; it is opened again so the modules can
    // still reach the database while they shut down.
    if (link) link->SetMode(stationtest::TcpForwarder::Mode::Pass);
    // The modules that use the DB manager go before it.
    if (keys) keys->Unregister();
    if (counters) counters->Unregister();
    keys = nullptr;
    counters = nullptr;
    app.reset();   // unloads and deletes the other modules
    // The DB manager inside the application connects through the link, so the link has to outlive
    // it.
    link.reset();
    log.reset();
}

// Sets the four parameters in the application only and stores nothing in the database. Without a
// running module the reload is skipped, so keys can be programmed before StartKeys.
void KeySystemTest::Program(int n, const std::string& code, const std::string& rights, const std::string& desc,
                            int32_t counterId)
{
    const std::string prefix = "KEY_" + std::to_string(n);
    app->CreateParam(prefix + "_CODE", code, ::GLOBAL, "", "");
    app->CreateParam(prefix + "_RIGHTS", rights, ::GLOBAL, "", "");
    app->CreateParam(prefix + "_DESC", desc, ::GLOBAL, "", "");
    app->RegisterParamInt(prefix + "_COUNTER_ID", counterId, ::GLOBAL, "", "");
    if (keys) keys->ReloadKeys();
}

// data1 carries the length of the code, 6 bytes, and data2 the code itself with its first byte
// lowest. The event lives on the stack and is passed by address, which is enough because Ioctl is
// called directly. The module's own answer is returned.
int32_t KeySystemTest::PresentValue(uint64_t value)
{
    SDL_Event e{};
    e.type = devices::kDeviceEventType;
    e.user.code = devices::kClassIdReader | devices::kIdKeyPresented;
    e.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(6));
    e.user.data2 = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
    return keys->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, ReaderEvent::Data(&e));
}

// Here data2 is null and data1 gives only the length; the bytes are placed in the recording input
// device beforehand, where the module can fetch them.
int32_t KeySystemTest::PresentBytes(const std::vector<uint8_t>& bytes)
{
    hid->SetKey(bytes);
    SDL_Event e{};
    e.type = devices::kDeviceEventType;
    e.user.code = devices::kClassIdReader | devices::kIdKeyPresented;
    e.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(bytes.size()));
    e.user.data2 = nullptr;
    return keys->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, ReaderEvent::Data(&e));
}

int32_t KeySystemTest::Remove()
{
    SDL_Event e{};
    e.type = devices::kDeviceEventType;
    e.user.code = devices::kClassIdReader | devices::kIdKeyRemoved;
    return keys->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, ReaderEvent::Data(&e));
}

// One pass may post new work, for instance a handler that triggers another action, so the passes
// repeat until nothing is posted. The actions come back in the order seen, and a later call does
// not return them again.
std::vector<std::pair<std::string, int64_t>> KeySystemTest::Drain()
{
    std::vector<std::pair<std::string, int64_t>> seen;
    do {
        app->ExecuteDeferredMethods();
        app->ProcessTask(0);
        for (auto& posted : actions->Drain())
            seen.push_back(std::move(posted));
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN_END);
    } while (app->GetPostedCount() > 0);
    return seen;
}

std::vector<std::string> KeySystemTest::DrainNames()
{
    std::vector<std::string> names;
    for (const auto& [name, value] : Drain())
        names.push_back(name);
    return names;
}

void KeySystemTest::SetCredits(int64_t cashable, int64_t nonRestricted, int64_t restricted)
{
    // The order changes here: the helper takes cashable, non-restricted, restricted, while
    // CreditArray::Of takes non-restricted, restricted, cashable.
    ledger->SetCredits(credit::CreditArray::Of(nonRestricted, restricted, cashable));
}

bool KeySystemTest::HandpayLocked()
{
    return client->GetLocks().IsLocked(TAdminKeySystem::kHandpayLock);
}

bool KeySystemTest::GeneralLocked()
{
    return client->GetLocks().IsLocked(TAdminKeySystem::kGeneralLock);
}

int64_t KeySystemTest::Meter(int32_t key)
{
    // The job does nothing itself; waiting for it lets the bookings handed to the DB manager
    // earlier finish first. The row is then read on a separate connection, which sees committed
    // values only.
    manager->ExecuteSync<TGameDBSrv>([](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {});
    IBPP::Database check = stationtest::TestDatabase::Get().Connect();
    const int64_t value = stationtest::ReadMeterRow(check, mClient, key);
    check->Disconnect();
    return value;
}

} // namespace keytest
