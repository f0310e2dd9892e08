/*
 * Replaces the cabinet's system devices and its money acceptor with objects that answer from
 * values a test has set and remember what they were asked to do. The test configures the answers
 * first, lets the game core run, then reads the recorded pulses, cashouts, tickets and counts.
 * Cashout requests arrive by another path than the rest: a listener on the application's action
 * bus passes them to Record. Each object has its own mutex, and the readers return copies, so a
 * result does not change while the test inspects it.
 */
#include "support/game/RecordingDevices.h"

#include <cstdint>

#include "fwk/app/TApplication.h"

namespace stationtest {

bool RecordingSystemDevices::IsBoardAndCountersOk()
{
    std::lock_guard lock(mMutex);
    return mBoardOk;
}

int32_t RecordingSystemDevices::IncrementMechanicalCounter(int32_t counter, int64_t pulses)
{
    std::lock_guard lock(mMutex);
    // Recorded before the range test, so a refused counter such as 9 still shows up in Pulses and
    // Totals although the caller gets -1.
    mPulses.push_back({counter, pulses});
    return (counter < 1 || counter > 8) ? -1 : mResult;
}

std::vector<Pulse> RecordingSystemDevices::Pulses() const
{
    std::lock_guard lock(mMutex);
    return mPulses;
}

std::map<int32_t, int64_t> RecordingSystemDevices::Totals() const
{
    std::lock_guard lock(mMutex);
    // A counter's entry starts at 0 on first use, so pulses {1, 100}, {2, 5}, {1, 50} give 1: 150
    // and 2: 5. Counters without a call have no entry.
    std::map<int32_t, int64_t> totals;
    for (const auto& p : mPulses)
        totals[p.counter] += p.pulses;
    return totals;
}

void RecordingSystemDevices::Clear()
{
    std::lock_guard lock(mMutex);
    mPulses.clear();
}

void RecordingSystemDevices::SetBoardOk(bool ok)
{
    std::lock_guard lock(mMutex);
    mBoardOk = ok;
}

void RecordingSystemDevices::SetResult(int32_t result)
{
    std::lock_guard lock(mMutex);
    mResult = result;
}

int32_t RecordingSystemDevices::GetDoorStatus(bool /*onlyMonitored*/) const
{
    std::lock_guard lock(mMutex);
    return mDoors;
}

void RecordingSystemDevices::SetDoorStatus(int32_t bits)
{
    std::lock_guard lock(mMutex);
    mDoors = bits;
}

namespace {
// The action's data pointer carries the credit amount itself, not an address, so it is converted
// back to a number and must not be dereferenced. The owner is the acceptor that Load handed to the
// callback.
void RecordCashout(void* owner, void* data, const std::string&)
{
    static_cast<RecordingMoneyAcceptor*>(owner)->Record(static_cast<int64_t>(reinterpret_cast<intptr_t>(data)));
}
} // namespace

int32_t RecordingMoneyAcceptor::Load(void*)
{
    // Without an application there is no bus to listen on; Load still succeeds, but no cashouts
    // are recorded through the action. The callback holds a plain pointer to this object.
    if (mpApplication)
        mpApplication->AddActionListener("HOPER_CashoutButtonPressed", new wsfwk_sdl2::TahCallback(RecordCashout, this),
                                         wsfwk_sdl2::AHT_MAIN);
    return 0;
}

int32_t RecordingMoneyAcceptor::Unload()
{
    if (mpApplication) mpApplication->RemoveOwnerListeners(reinterpret_cast<void*>(&RecordCashout), true);
    return 0;
}

bool RecordingMoneyAcceptor::HasHopper(int32_t hopper)
{
    std::lock_guard lock(mMutex);
    // Hoppers are numbered from 1; any other number than 1 or 2 answers false.
    return hopper == 1 ? mSetup.hopper1 : hopper == 2 ? mSetup.hopper2 : false;
}

bool RecordingMoneyAcceptor::HasRecycler()
{
    std::lock_guard lock(mMutex);
    return mSetup.recycler;
}

int64_t RecordingMoneyAcceptor::GetPayoutUnitValue(int32_t device)
{
    std::lock_guard lock(mMutex);
    // The device number is used directly as the index into a four-element array, so slot 0 stays
    // unused and the range test keeps 0, 4 and negative numbers out.
    return (device >= 1 && device <= 3) ? mSetup.unitValue[device] : 0;
}

int64_t RecordingMoneyAcceptor::GetUnableToPay(int32_t device) const
{
    std::lock_guard lock(mMutex);
    return (device >= 1 && device <= 3) ? mUnableToPay[device] : 0;
}

bool RecordingMoneyAcceptor::HasPayinDevice() const
{
    std::lock_guard lock(mMutex);
    return mSetup.payin;
}

void RecordingMoneyAcceptor::SetUnableToPay(int32_t device, int64_t count)
{
    std::lock_guard lock(mMutex);
    // A device outside 1..3 is ignored without notice, matching GetUnableToPay, which answers 0
    // for it.
    if (device >= 1 && device <= 3)
        mUnableToPay[device] = count;
}

void RecordingMoneyAcceptor::Configure(const Setup& setup)
{
    std::lock_guard lock(mMutex);
    // Replaces the whole setup: a field the test leaves alone in its new Setup goes back to its
    // default rather than keeping its earlier value.
    mSetup = setup;
}

void RecordingMoneyAcceptor::Record(int64_t credits)
{
    std::lock_guard lock(mMutex);
    mCashouts.push_back(credits);
}

std::vector<int64_t> RecordingMoneyAcceptor::CashoutRequests() const
{
    std::lock_guard lock(mMutex);
    return mCashouts;
}

void RecordingMoneyAcceptor::SetPrinter(const Printer& printer)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPrinter = printer;
}

void RecordingMoneyAcceptor::ConfirmPrinted()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // This is a flag, not a count: two confirmations before the next TakeTicketPrinted yield a
    // single true.
    mPrintedFlag = true;
}

std::vector<TMoneyAcceptor::TicketTexts> RecordingMoneyAcceptor::Printed() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPrinted;
}

int RecordingMoneyAcceptor::Stacks() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mStacks;
}

int RecordingMoneyAcceptor::Returns() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mReturns;
}

bool RecordingMoneyAcceptor::PrintTicket(TicketTexts texts, bool testPrint)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The ticket is recorded even when the printer is set to refuse it, so Printed lists requests,
    // not successes. Texts and test flag are appended under one lock, which keeps entry i of both
    // lists about the same ticket.
    mPrinted.push_back(std::move(texts));
    mPrintedTest.push_back(testPrint);
    return mPrinter.takes;
}

bool RecordingMoneyAcceptor::HasTicketPrinter() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPrinter.present;
}

bool RecordingMoneyAcceptor::IsTicketPrinterReady() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPrinter.ready;
}

bool RecordingMoneyAcceptor::IsTicketPrinterBusy() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPrinter.busy;
}

bool RecordingMoneyAcceptor::TakeTicketPrinted()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Reading and clearing happen under one lock, so two threads cannot both take the same
    // confirmation.
    const bool printed = mPrintedFlag;
    mPrintedFlag = false;
    return printed;
}

std::string RecordingMoneyAcceptor::GetLastTicket() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPrinter.last;
}

bool RecordingMoneyAcceptor::StackItem()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Counts the call and accepts it unconditionally; no check is made that an item is held.
    ++mStacks;
    return true;
}

bool RecordingMoneyAcceptor::ReturnItem()
{
    std::lock_guard<std::mutex> lock(mMutex);
    ++mReturns;
    return true;
}

} // namespace stationtest

namespace stationtest {

void RecordingMoneyAcceptor::SetMenuState(const MenuState& state)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mMenu = state;
}

std::vector<bool> RecordingMoneyAcceptor::PrintedTestFlags() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPrintedTest;
}

int RecordingMoneyAcceptor::Reprints() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mReprints;
}

// Name includes the parameter list, because the macro appends only const and the locked body. The
// expression is evaluated while the mutex is held, and it can use the method's parameters, as
// HasPayoutError does with device.
#define STATION_RECORDED_MENU_FLAG(Type, Name, expr)                                                   \
    Type RecordingMoneyAcceptor::Name const                                                             \
    {                                                                                                   \
        std::lock_guard<std::mutex> lock(mMutex);                                                       \
        return expr;                                                                                    \
    }
// In HasPayoutError the range test stands before the array access, so device 4 stops at the
// comparison and answers false without reading payoutError.
STATION_RECORDED_MENU_FLAG(bool, HasCoinBoard(), mMenu.coinBoard)
STATION_RECORDED_MENU_FLAG(bool, HasPayoutError(int device), device >= 1 && device <= 3 && mMenu.payoutError[device])
STATION_RECORDED_MENU_FLAG(std::string, GetStatusText(), mMenu.statusText)
STATION_RECORDED_MENU_FLAG(bool, IsTicketHeadUp(), mMenu.headUp)
STATION_RECORDED_MENU_FLAG(bool, IsTicketChassisOpen(), mMenu.chassisOpen)
STATION_RECORDED_MENU_FLAG(bool, IsTicketPaperJam(), mMenu.paperJam)
STATION_RECORDED_MENU_FLAG(bool, IsTicketPaperLoaded(), mMenu.paperLoaded)
STATION_RECORDED_MENU_FLAG(bool, IsTicketPaperLow(), mMenu.paperLow)
#undef STATION_RECORDED_MENU_FLAG

bool RecordingMoneyAcceptor::GetHopperFlag(int32_t hopper)
{
    // Written out by hand because this override is not const, while the macro above produces const
    // methods.
    std::lock_guard<std::mutex> lock(mMutex);
    return hopper >= 1 && hopper <= 2 && mMenu.hopperFlag[hopper];
}

int RecordingMoneyAcceptor::ReprintLastTicket()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Counts each request whatever the answer; the answer is the value set through SetMenuState,
    // -3 until a test changes it.
    ++mReprints;
    return mMenu.reprint;
}

} // namespace stationtest
