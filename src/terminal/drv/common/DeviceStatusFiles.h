#pragma once
// The device status files ("<OldGamesDir>/VER/<device>.<key>", one value and a line end each) that
// the operator menus read. Written through MyUtils::WriteFileAsync (in-process, in the background,
// in the order asked); a value is written only when it differs from the last one written by this
// object, so a state entered on every pass costs no write. Device texts (a validator's version
// reply) reach the file as printable ASCII only.
//
// Threads: the driver thread (one object per driver); not shared.
#include <map>
#include <string>

namespace drvcommon {

class DeviceStatusFiles {
public:
    // device: "bill", "ticket", ... The directory is read from "OldGamesDir" once, here.
    explicit DeviceStatusFiles(std::string device);
    // Writes "<device>.<key>" unless value is what this object wrote there last.
    void Write(const std::string& key, const std::string& value);
    const std::string& Directory() const { return mDirectory; }

private:
    std::string mDevice;
    std::string mDirectory;
    std::map<std::string, std::string> mLast;
};

// Printable ASCII of text: bytes outside 0x20..0x7E become '.', and the result ends at the first
// zero byte.
std::string PrintableText(const std::string& text);

} // namespace drvcommon
