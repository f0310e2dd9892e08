#pragma once
// The console library's one error form on standard error: source file, operation, message.
#include <cstdio>

inline void ConsoleReport(const char* file, const char* operation, const char* message)
{
    std::fprintf(stderr, "ERROR in %s:%s(): %s\n", file, operation, message);
}
