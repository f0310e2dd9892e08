#pragma once
// The roulette provider's win-number statistics of one wheel: the history of winning numbers,
// hot and cold numbers and the colour and parity shares. Runs on the DB thread inside a task,
// on the provider's current statement (see TGameDBSrv).
#include <cstdint>
#include <string>
#include <vector>

#include "db/TGameDBSrv.h"

class TRaravizeBaseDBSrv : public TGameDBSrv {
public:
    TRaravizeBaseDBSrv() = default;
    ~TRaravizeBaseDBSrv() override = default;

    // The last count winning numbers of the wheel with their game ids, oldest first. Both lists are
    // emptied first. 0; a failing statement is thrown on to the task.
    int GetWinNumberHistory(int count, const std::string& wheelId, std::vector<int>& numbers,
                            std::vector<int>& gameIds);
    // Every number that came up in the last count results, rarest first, equal counts from the
    // highest number down: cold numbers are at the front, hot ones at the back. 0, or -4.
    int LoadHotCold(int count, const std::string& wheelId, std::vector<int>& numbers);
    // Shares of the last count results in percent; without a row the outputs keep their values.
    // 0, or -4.
    int GetWinNumberStatistics(int count, double& red, double& black, double& green, double& odd,
                               double& even, double& zero, const std::string& wheelId);
};
