#pragma once
// The simulator's devices and its command loop (see README.md). One thread: the loop polls the
// pty masters and the command input.
#include "drv/bill/codec/Id003Protocol.h"
#include "drv/bill/codec/EbdsProtocol.h"
#include "drv/bill/codec/SspProtocol.h"
#include "support/drv/peers/BrexaV6Peer.h"
#include "support/drv/peers/CntSwBatPeer.h"
#include "support/drv/peers/EbdsPeer.h"
#include "support/drv/peers/EloPeer.h"
#include "support/drv/peers/GalaxPeer.h"
#include "support/drv/peers/Gen2Peer.h"
#include "support/drv/peers/MicroTouchPeer.h"
#include "support/drv/peers/Id003Peer.h"
#include "support/drv/peers/IctPeer.h"
#include "support/drv/peers/IthacaPeer.h"
#include "support/drv/peers/DunelPeer.h"
#include "support/drv/peers/KeyDeckPeer.h"
#include "support/drv/peers/LombPeer.h"
#include "support/drv/peers/OneWirePeer.h"
#include "support/drv/peers/PyritPeer.h"
#include "support/drv/peers/SspPeer.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace devicesim {

constexpr int kLombPaceMs = 100;

struct Device {
    std::string name;
    std::string kind;
    std::string path;   // the station's end
    int master = -1;
    int slave = -1;     // kept open so the master never sees a hang-up between station runs
    std::vector<std::string> received;
    bool muted = false;
    // validators in their own protocol (id003, ict, mei, bscp, ssp): the device peers of the tests
    std::unique_ptr<drvpeers::Id003Peer> id003;
    std::unique_ptr<drvpeers::IctPeer> ict;
    std::unique_ptr<drvpeers::EbdsPeer> ebds;   // mei, bscp
    std::unique_ptr<drvpeers::SspPeer> ssp;
    id003::FrameReceiver frames;   // what the station sent, for the log and "recv"
    ebds::FrameReceiver ebdsFrames;
    ssp::FrameReceiver sspFrames{0};
    // the BrexaV6 and Velto boards on their board link
    std::unique_ptr<drvpeers::BrexaV6Peer> brexa;
    uint8_t doors = 0;
    int notedPaid[2] = {};   // the coins each hopper's payout was last noted at
    easyserial::FrameReceiver boardFrames{easyserial::kBoardAddress, easyserial::EASYSERIAL_CRC_ARC};
    // the counters/switches board on its hex-text link
    std::unique_ptr<drvpeers::CntSwBatPeer> cntswbat;
    size_t notedRequests = 0;   // the board's requests noted so far
    // the eGalax touch controller
    std::unique_ptr<drvpeers::GalaxPeer> galax;
    galax::ReplyAssembler galaxFrames;   // the station's commands, for the log and "recv"
    // the Elo SmartSet and MicroTouch touch controllers
    std::unique_ptr<drvpeers::EloPeer> elo;
    std::unique_ptr<drvpeers::MicroTouchPeer> microtouch;
    // the PYRIT card reader
    std::unique_ptr<drvpeers::PyritPeer> pyrit;
    // the 1-Wire bus with a DS2401 key
    std::unique_ptr<drvpeers::OneWirePeer> onewire;
    // the key decks: a ZRN1 family deck on its 0xFC link, a DUNEL deck
    std::unique_ptr<drvpeers::KeyDeckPeer> keydeck;
    std::unique_ptr<drvpeers::DunelPeer> dunel;
    size_t notedFrames = 0;   // the deck frames noted so far
    // the LOMB RFID reader: a status frame every kLombPaceMs, of its own accord
    std::unique_ptr<drvpeers::LombPeer> lomb;
    std::chrono::steady_clock::time_point lastPaced{};
    // the ticket printers in their own protocols
    std::unique_ptr<drvpeers::Gen2Peer> gen2;
    std::unique_ptr<drvpeers::IthacaPeer> ithaca;
    size_t notedTickets = 0;   // the printed tickets noted so far
    int notedMoneyIn = -1;     // the money-in state last noted: 1 enabled, 0 inhibited, -1 not yet

    drvpeers::IBytePeer& Peer() const;
    // Whether the station lets the device take money (a validator accepting, a board's coin
    // acceptor enabled): 1 enabled, 0 inhibited, -1 for a device that takes no money.
    int MoneyInState() const;
};

class Simulator {
public:
    // Makes the pty pairs; false (with a message on standard error) when one cannot be made.
    bool Add(const std::string& name, const std::string& kind);
    bool WriteReadyFile(const std::string& path) const;
    void SetLog(const std::string& path) { mLogPath = path; }
    // Runs until "quit", or until the command input ends unless stay.
    int Run(int commandFd, bool prompt, bool stay);

    // One command line; the reply lines (the first starts with "ok" or "err").
    std::vector<std::string> Command(const std::string& line);

private:
    Device* Find(const std::string& name);
    // Writes bytes to the station (noted in the log unless note is false).
    void SendRaw(Device& d, const std::string& bytes, bool note = true);
    void OnBytes(Device& d, const char* data, size_t size);
    void OnProtocolBytes(Device& d, const uint8_t* data, size_t size);
    std::vector<std::string> ProtocolCommand(Device& d, const std::vector<std::string>& w);
    std::vector<std::string> BrexaCommand(Device& d, const std::vector<std::string>& w);
    std::vector<std::string> CntSwBatCommand(Device& d, const std::vector<std::string>& w);
    std::vector<std::string> GalaxCommand(Device& d, const std::vector<std::string>& w);
    std::vector<std::string> PyritCommand(Device& d, const std::vector<std::string>& w);
    std::vector<std::string> TouchCommand(Device& d, const std::vector<std::string>& w);
    std::vector<std::string> OneWireCommand(Device& d, const std::vector<std::string>& w);
    std::vector<std::string> KeyDeckCommand(Device& d, const std::vector<std::string>& w);
    std::vector<std::string> LombCommand(Device& d, const std::vector<std::string>& w);
    // The devices that speak on their own send what is due.
    void SendPacedFrames();
    // The deck frames the station sent since the last call, as text.
    static std::vector<std::string> NewDeckFrames(Device& d);
    static std::string CntSwBatText(const drvpeers::CntSwBatPeer::Request& r);
    std::vector<std::string> PrinterCommand(Device& d, const std::vector<std::string>& w);
    // The tickets the printer printed since the last call, as text.
    static std::vector<std::string> NewTickets(Device& d);
    void Note(const std::string& text) const;

    std::vector<std::unique_ptr<Device>> mDevices;
    std::string mLogPath;
};

} // namespace devicesim
