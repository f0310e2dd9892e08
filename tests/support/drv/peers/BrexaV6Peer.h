#pragma once
// A BrexaV6 I/O board as its host meets it over the board link (address 0xFC, CRC-16/ARC): it
// echoes each request's sequence number and answers a repeated one with sequence 0, takes CMD_INIT
// (and asks for it after a power-up), answers the version request, and builds its status answer
// from a board model: coins, two hoppers paying coin by coin from their stock (and taking the
// reset, unpay, resume, refill and set-stock requests), a bill validator
// with escrow and tickets (barcode read through CMD_BILL_READ_BARCODE_DATA), doors, buttons and
// inputs, the admin key, temperature and voltages, mechanical counters, an EEPROM. On demand it
// answers BUSY or with a wrong check, stays silent, or sits in its boot mode (it takes bytes and
// answers nothing). Frames with a wrong check are ignored, as the board does.
//
// The Velto coins-and-hoppers board (Model::Velto) is the same board link and the same status
// bytes 0 to 29 (no doors, inputs, temperature: one button in byte 3, with byte 0 bit 1), a
// 25-byte CMD_INIT, and a boot loader: CMD_REBOOT (answered CMD_OK unless told not to) puts it in
// boot mode, where it greets the first bytes it gets (SetBootGreeting, "KAVR" by default), takes
// the hex image and leaves boot mode at the image's end record (":00000001FF").
#include "support/drv/peers/BytePeer.h"

#include "drv/board/codec/EasySerialProtocol.h"

#include <array>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace drvpeers {

class BrexaV6Peer : public IBytePeer {
public:
    enum class Model { BrexaV6, Velto };
    explicit BrexaV6Peer(Model model = Model::BrexaV6);

    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override;

    // The model.
    // What became of a coin or a bill put in.
    enum class Intake { Taken, ChannelInhibited, MoneyInInhibited };
    // A coin of channel 1..8. Once the host has configured the board (CMD_INIT), a channel it did
    // not enable refuses its coins: the coin acceptor reports "inhibited by the inhibitions
    // register" (status bytes 19-20: 0, 127 + channel) and nothing is accepted. While the host has
    // the money in inhibited (CMD_COIN_ACC_DISABLE, until CMD_COIN_ACC_ENABLE) every coin is refused
    // and reported as an inhibited coin (error code 2). anyway: taken past the station's inhibits, as
    // a worn acceptor or a coin already on its way when the inhibit came lets one through.
    Intake PutCoin(int channel, bool anyway = false);
    bool InsertCoin(int channel, bool anyway = false) { return PutCoin(channel, anyway) == Intake::Taken; }
    void SetHopperStock(int hopper, int coins);                      // 1 or 2
    // A bill: held in escrow, or stacked at once in quick acceptance. Once configured, a bill of
    // channel 1..9 the host did not enable is refused at the validator (status code 4, "inhibited
    // on serial"). The board's money-in inhibit holds its validator too: every bill is refused then
    // (status code 0, "master inhibit active").
    Intake PutBill(int channel);
    bool InsertBill(int channel) { return PutBill(channel) == Intake::Taken; }
    // The board's money in (its coin acceptor and the validator behind it): enabled until the host
    // sends CMD_COIN_ACC_DISABLE, again after CMD_COIN_ACC_ENABLE.
    bool MoneyInEnabled() const;
    bool CoinInhibited(int channel) const;
    bool BillInhibited(int channel) const;
    void InsertTicket(const std::string& barcode);
    void SetDoors(uint8_t bits);                                     // status byte 34
    void Input(uint8_t number, bool edge);                           // an input event (button 0..9, 70..72, 80..83);
                                                                     // Velto: button 0..7, edge set = pressed
    void AdminKey(bool in, int64_t code);
    void PowerUp();                                                  // asks for CMD_INIT again
    void SetStatusBytes(std::vector<uint8_t> bytes);                 // the next status answer exactly as given
    void HoldStatusByte(size_t index, int value);                    // every status answer's byte; -1 lets it go
    void SetVersion(uint8_t firmware, uint8_t protocol);

    // Faults.
    void BusyNext(int commands);        // the next queued commands (not status, not INIT) answered RES_BUSY
    void BadCheckNext(int frames);      // the next answers carry a wrong check
    void SetSilent(bool silent);
    void SetBootMode(bool boot);
    void SetBootGreeting(std::string greeting);   // Velto: what boot mode answers first ("" none)
    void AnswerReboot(bool answer);               // Velto: CMD_REBOOT answered CMD_OK (default)
    bool InBootMode() const;
    void IgnoreInit(bool ignore);       // CMD_INIT taken and not answered        // takes every byte, answers nothing (Received() collects them)

    // What the host sent.
    struct Request {
        uint8_t cmd;
        uint8_t seq;
        std::vector<uint8_t> data;
    };
    std::vector<Request> Requests() const;
    int Count(uint8_t cmd) const;
    int CounterPulses(int index) const;
    int Paid(int hopper) const;
    int Stock(int hopper) const;
    std::vector<uint8_t> Received() const;   // the boot mode's bytes
    bool Configured() const;
    std::array<uint8_t, 30> InitData() const;   // Velto: the first 25 bytes

private:
    std::vector<uint8_t> Answer(const easyserial::BoardPacket& request);
    std::vector<uint8_t> StatusAnswer();
    std::vector<uint8_t> Frame(uint8_t seq, uint8_t code, const std::vector<uint8_t>& data);
    // Under mMutex: the enables of CMD_INIT (coin channel codes at bytes 13-20, bill bits at 23-24).
    bool CoinInhibitedLocked(int channel) const;
    bool BillInhibitedLocked(int channel) const;

    const Model mModel;
    mutable std::mutex mMutex;
    easyserial::FrameReceiver mReceiver{easyserial::kBoardAddress, easyserial::EASYSERIAL_CRC_ARC};
    std::vector<Request> mRequests;
    uint8_t mLastSeq = 0;
    bool mConfigured = false;
    bool mMoneyInEnabled = true;
    bool mPowerUp = true;
    std::array<uint8_t, 30> mInit{};
    uint8_t mVersion[4] = {0, 0, 5, 3};
    std::deque<int> mCoins;
    std::deque<uint8_t> mCoinErrors;   // coin acceptor error codes for status byte 20
    struct Hopper {
        int stock = 500;
        int toPay = 0;
        int paid = 0;
        bool busy = false;
        bool error = false;
    };
    Hopper mHoppers[2];
    std::deque<std::pair<uint8_t, uint8_t>> mBillEvents;   // (A, B) of status bytes 21-22
    int mEscrowChannel = 0;                                 // 255 for a ticket
    std::string mTicket;
    std::string mBarcode;
    bool mBarcodeWaiting = false;
    uint8_t mDoors = 0;
    std::deque<uint8_t> mInputs;
    std::deque<std::pair<bool, int64_t>> mKeys;
    std::vector<uint8_t> mExactStatus;
    std::map<size_t, uint8_t> mHeldBytes;
    int mCounters[8] = {};
    uint8_t mEeprom[65536 / 256] = {};
    int mBusy = 0;
    int mBadCheck = 0;
    bool mSilent = false;
    bool mBoot = false;
    bool mIgnoreInit = false;
    std::vector<uint8_t> mBootBytes;
    std::string mGreeting = "KAVR";
    bool mGreeted = false;
    bool mAnswerReboot = true;
};

} // namespace drvpeers
