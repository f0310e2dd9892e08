#pragma once
// Thrown by a database task to have its transaction rolled back instead of committed. It is the one
// exception that travels from a task (and from the provider's guarded SQL services) up to the DB
// thread; its message is for the thrower's own diagnostics and is not logged by the DB thread.
#include <stdexcept>
#include <string>

class RollbackTransaction : public std::runtime_error {
public:
    explicit RollbackTransaction(const std::string& message) : std::runtime_error(message) {}
};
