#pragma once
// Who asks the attendant key system to move money: the attendant at the cabinet (authenticated by
// a key or a PIN, with the grace time after the key is pulled), a command of the database's command
// queue whose sender the queue found to be a registered instance, or the casino host over its own
// serial link. Every pay-in and payout commit names its origin, is checked against it and logs it.
#include <string>

struct AttendantOrigin {
    enum class Kind { Key, RegisteredCommand, Host };

    Kind kind = Kind::Key;
    // The command's sender or the host link's name; empty for the key.
    std::string sender;

    // The attendant at the cabinet: the key system's own authentication decides.
    static AttendantOrigin AttendantKey() { return {}; }
    // A command the command queue ran after finding its sender among the registered instances.
    static AttendantOrigin RegisteredCommand(std::string sender) { return {Kind::RegisteredCommand, std::move(sender)}; }
    // The casino host (the remote handpay reset).
    static AttendantOrigin Host(std::string link) { return {Kind::Host, std::move(link)}; }
};
