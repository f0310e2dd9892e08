/*
 * Keeps the program's one bar factory in a function-local static, built at first use and empty
 * until one is set.
 */
#include "menu/statistics/StatisticsBar.h"

namespace statistics {
namespace {

StatisticsBarFactory& Factory()
{
    static StatisticsBarFactory factory;
    return factory;
}

} // namespace

void SetStatisticsBarFactory(StatisticsBarFactory factory) { Factory() = std::move(factory); }

const StatisticsBarFactory& GetStatisticsBarFactory() { return Factory(); }

} // namespace statistics
