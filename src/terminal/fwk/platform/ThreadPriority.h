#pragma once
// The scheduling class of the calling thread. A thread that answers a peer within a few
// milliseconds (the SAS link and channel: the host drops an answer later than its window) must not
// wait behind the station's drawing or a busy machine; a thread that only grinds through a file
// (a checksum of the program) must not take the time of the others.
namespace MyUtils {

enum class ThreadClass {
    Normal,
    // Round-robin real time at a low priority where the process may (it runs as root on a
    // cabinet), else the highest plain priority it may take. The thread must sleep or block most
    // of the time.
    Latency,
    // A lowered plain priority (nice 10).
    Background,
};

// Names the calling thread (at most 15 characters are kept) and moves it to the class. True when
// the class was applied; false (nothing changed beyond the name) when the system refused, which a
// caller logs and lives with.
bool SetThisThread(const char* name, ThreadClass cls);

} // namespace MyUtils
