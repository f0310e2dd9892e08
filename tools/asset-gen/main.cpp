// station_asset_gen <resource directory>: writes the station's demo artwork there.
#include "AssetTable.h"
#include "Writers.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

// Exits with 2 on a wrong argument count, 1 if a row failed, otherwise 0.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resource directory>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    int failed = 0;
    size_t files = 0;
    for (const assetgen::Output& row : assetgen::Outputs()) {
        std::string error;
        if (!assetgen::Write(row, root, error)) {
            std::fprintf(stderr, "asset-gen: %s: %s\n", row.path.c_str(), error.c_str());
            // A failure doesn't end the loop: the remaining rows are still tried, so one run
            // reports every row that fails.
            ++failed;
        }
        // Adds failed rows' files too, but the total is printed only when none failed.
        files += row.Files().size();
    }
    if (failed != 0)
        return 1;
    std::printf("asset-gen: %zu files in %s\n", files, root.c_str());
    return 0;
}
