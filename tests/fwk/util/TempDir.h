/*
 * Ties the directory's life to one object, which cannot be copied because two owners would remove
 * the same path.
 */
#pragma once
// A fresh directory under the system's temporary directory, removed with everything in it.
#include <cstdlib>
#include <filesystem>
#include <string>

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fwkutil_XXXXXX").string();
        // mkdtemp writes the final name into the pattern itself; if it fails, mPath stays empty
        // and nothing is removed later.
        if (char* made = ::mkdtemp(pattern.data()))
            mPath = made;
    }
    ~TempDir()
    {
        // With an error code remove_all does not throw file system errors out of the destructor.
        std::error_code ec;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};
