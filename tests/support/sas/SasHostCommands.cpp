#include "support/sas/SasHostCommands.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace sashost {
namespace {

bool ReadByteArg(std::istringstream& in, uint8_t* value)
{
    std::string word;
    if (!(in >> word))
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(word.c_str(), &end, 16);
    if (end == word.c_str() || *end != '\0' || v > 0xFF)
        return false;
    *value = static_cast<uint8_t>(v);
    return true;
}

bool ReadRest(std::istringstream& in, std::vector<uint8_t>* bytes)
{
    std::string rest;
    std::getline(in, rest);
    return ParseHex(rest, bytes);
}

} // namespace

std::string HostShell::Help()
{
    return "sync                 sync poll (0x80): brings the station's link up\n"
           "gp                   general poll: the answer is an exception code (00: none)\n"
           "other                general poll for another address\n"
           "ack                  a different poll (a sync): acknowledges the last answer\n"
           "repeat               the last poll again: the negative acknowledge of its answer\n"
           "r CODE               read long poll (address, code; no CRC), e.g. r 1f\n"
           "s CODE [HEX..]       long poll with data and CRC (S and M polls), e.g. s 0e 01\n"
           "bcast CODE [HEX..]   broadcast long poll (address 0) with CRC\n"
           "badcrc CODE [HEX..]  long poll whose CRC is wrong\n"
           "raw HEX..            bytes as given (fragments, garbage)\n"
           "poll N               N general polls, a sync first and every 3 s, exceptions acknowledged\n"
           "own N                N general polls for the station only, no sync (the link must stay down)\n"
           "silence MS           send nothing for MS ms; counts the station's chirps\n"
           "wait MS              wait MS ms (keep-alive syncs go on)\n"
           "chirps               chirps heard so far\n"
           "address N            the station's address (decimal)\n"
           "keepalive MS         a sync poll whenever the host was quiet for MS ms (0: off)\n"
           "help, quit\n";
}

std::string HostShell::Describe(const Answer& a)
{
    char timing[32] = "";
    if (a.ms >= 0)
        std::snprintf(timing, sizeof timing, " (%d ms)", a.ms);
    switch (a.kind) {
    case Answer::Kind::None:
        return "no answer";
    case Answer::Kind::Exception: {
        char text[64];
        std::snprintf(text, sizeof text, "exception 0x%02x%s", a.code, timing);
        return text;
    }
    case Answer::Kind::RealTime: {
        char text[64];
        std::snprintf(text, sizeof text, "real-time event 0x%02x: ", a.code);
        return text + Hex(a.bytes) + timing;
    }
    default:
        return KindName(a.kind) + " " + Hex(a.bytes) + timing;
    }
}

std::string HostShell::PollLoop(int count, bool ownOnly)
{
    std::string out;
    auto lastSync = std::chrono::steady_clock::now() - std::chrono::hours(1);
    int answered = 0;
    for (int i = 0; i < count; ++i) {
        if (!ownOnly && std::chrono::steady_clock::now() - lastSync > std::chrono::seconds(3)) {
            mHost.Sync();
            lastSync = std::chrono::steady_clock::now();
        }
        const Answer a = mHost.GeneralPoll();
        if (a.kind != Answer::Kind::None)
            ++answered;
        if ((a.kind == Answer::Kind::Exception && a.code != 0) || a.kind == Answer::Kind::RealTime) {
            out += Describe(a) + "\n";
            if (!ownOnly)
                mHost.Ack();
        } else if (a.kind != Answer::Kind::None && a.kind != Answer::Kind::Exception) {
            out += Describe(a) + "\n";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    out += std::to_string(answered) + " of " + std::to_string(count) + " general polls answered, " +
           std::to_string(mHost.Chirps()) + " chirps heard so far\n";
    return out;
}

std::string HostShell::Execute(const std::string& line)
{
    std::string text = line.substr(0, line.find('#'));
    std::istringstream in(text);
    std::string command;
    if (!(in >> command))
        return std::string();
    uint8_t code = 0;
    std::vector<uint8_t> data;
    if (command == "sync")
        return Describe(mHost.Sync()) + "\n";
    if (command == "gp")
        return Describe(mHost.GeneralPoll()) + "\n";
    if (command == "other")
        return Describe(mHost.OtherGeneralPoll()) + "\n";
    if (command == "ack")
        return Describe(mHost.Ack()) + "\n";
    if (command == "repeat")
        return Describe(mHost.Repeat()) + "\n";
    if (command == "r" && ReadByteArg(in, &code))
        return Describe(mHost.LongPoll(code)) + "\n";
    if ((command == "s" || command == "badcrc" || command == "bcast") && ReadByteArg(in, &code) &&
        ReadRest(in, &data)) {
        if (command == "s")
            return Describe(mHost.LongPoll(code, data, true)) + "\n";
        if (command == "bcast")
            return Describe(mHost.Broadcast(code, data)) + "\n";
        data.insert(data.begin(), {mHost.Address(), code});
        std::vector<uint8_t> bytes = std::move(data);
        AppendCrc(bytes);
        bytes.back() ^= 0xFF;
        return Describe(mHost.Raw(bytes)) + "\n";
    }
    if (command == "raw" && ReadRest(in, &data) && !data.empty())
        return Describe(mHost.Raw(data, data.size() == 1 && (data[0] & 0x80) != 0 && data[0] != 0x80)) + "\n";
    int number = 0;
    if ((command == "poll" || command == "own") && (in >> number) && number > 0)
        return PollLoop(number, command == "own");
    if (command == "silence" && (in >> number) && number >= 0)
        return std::to_string(mHost.Silence(static_cast<unsigned>(number))) + " chirps in " + std::to_string(number) +
               " ms\n";
    if (command == "wait" && (in >> number) && number >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(number));
        return std::string();
    }
    if (command == "chirps")
        return std::to_string(mHost.Chirps()) + " chirps\n";
    if (command == "address" && (in >> number) && number >= 1 && number <= 127) {
        mHost.SetAddress(static_cast<uint8_t>(number));
        return "address " + std::to_string(number) + "\n";
    }
    if (command == "keepalive" && (in >> number) && number >= 0) {
        mHost.SetKeepAlive(static_cast<unsigned>(number));
        return std::string();
    }
    if (command == "help")
        return Help();
    if (command == "quit" || command == "exit") {
        mQuit = true;
        return std::string();
    }
    return "? " + text + " (help lists the commands)\n";
}

} // namespace sashost
