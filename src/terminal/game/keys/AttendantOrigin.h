#pragma once
// Who asks the attendant key system to move money: the attendant at the cabinet (authenticated by
// a key or a PIN, with the grace time after the key is pulled), a command of the database's command
// queue whose sender the queue found to be a registered instance, the casino host over its own
// serial link, or a command file of the file command service. Every pay-in and payout commit
// names its origin, is checked against it and logs it.
#include <string>

struct AttendantOrigin {
    enum class Kind { Key, RegisteredCommand, Host, CommandFile };

    Kind kind = Kind::Key;
    // The command's sender, the host link's name or the command file's name; empty for the key.
    std::string sender;
    // The owner of a command file ("uid 1000"); empty for the others.
    std::string owner;

    // The attendant at the cabinet: the key system's own authentication decides.
    static AttendantOrigin AttendantKey() { return {}; }
    // A command the command queue ran after finding its sender among the registered instances.
    static AttendantOrigin RegisteredCommand(std::string sender) { return {Kind::RegisteredCommand, std::move(sender), {}}; }
    // The casino host (the remote handpay reset).
    static AttendantOrigin Host(std::string link) { return {Kind::Host, std::move(link), {}}; }
    // A command file the file command service took from its checked command directory (a real
    // directory of the station's user that others cannot write, a regular file of an allowed owner).
    static AttendantOrigin CommandFile(std::string file, std::string owner)
    {
        return {Kind::CommandFile, std::move(file), std::move(owner)};
    }
};
