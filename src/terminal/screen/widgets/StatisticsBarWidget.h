#pragma once
// The statistics panel's round bar (menu/statistics/StatisticsBar.h) made of the screen's circle bar.
namespace screenwidgets {

// Installs the factory the statistics panel makes its bar with; the program calls it at start.
void InstallStatisticsBar();

} // namespace screenwidgets
