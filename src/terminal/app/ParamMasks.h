#pragma once
// The parameter domains and lookup masks the station's start-up uses: read domains in the low four
// bits (1 cache, 2 global, 4 group, 8 station), the domain a new value is written to in the next four.
namespace station {

constexpr int kCache = 1;
constexpr int kGlobal = 2;
constexpr int kStation = 8;
constexpr int kReadAll = 15;
constexpr int kReadAllWriteGroup = 15 | (4 << 4);
constexpr int kReadAllWriteGlobal = 15 | (2 << 4);
constexpr int kReadCacheWriteCache = 1 | (1 << 4);
constexpr int kReadCacheGlobalWriteGlobal = 1 | 2 | (2 << 4);

} // namespace station
