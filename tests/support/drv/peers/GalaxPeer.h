#pragma once
// An eGalax touch controller as its host meets it: command frames (0x0A, length, command) are
// answered in the same layout, the version request "D" with the firmware text, the keep-alive "A"
// with an empty "A" frame; touches are packets of 5 or 6 bytes the test or the simulator writes.
// Silent, it takes the commands and answers none.
#include "support/drv/peers/BytePeer.h"

#include "drv/input/codec/GalaxProtocol.h"

#include <mutex>
#include <string>

namespace drvpeers {

class GalaxPeer : public IBytePeer {
public:
    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override;

    void SetSilent(bool silent);
    void SetVersion(std::string version);
    int Count(uint8_t command) const;

    // The bytes of a touch report at raw (x, y) of the resolution; sixBytes: the 6-byte form.
    static std::vector<uint8_t> Touch(int x, int y, bool touching, int resolution = 2047, bool sixBytes = false);

private:
    mutable std::mutex mMutex;
    galax::ReplyAssembler mFrame;
    std::string mVersion = "eGalax 5.14";
    bool mSilent = false;
    int mCounts[256] = {};
};

} // namespace drvpeers
