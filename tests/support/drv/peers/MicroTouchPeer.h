#pragma once
// A MicroTouch touch controller as its host meets it: commands framed by SOH and CR, each answered
// "0" (the identity "OI" with the type and firmware version, "R" and "RD" with the reply set by
// SetResetReply, "CX" with the start reply and then nothing until the test confirms points).
// Touches are five-byte reports the test or the simulator writes (Report). Silent, it answers
// nothing.
#include "support/drv/peers/BytePeer.h"

#include "drv/touch/codec/MicroTouchProtocol.h"

#include <map>
#include <mutex>
#include <string>

namespace drvpeers {

class MicroTouchPeer : public IBytePeer {
public:
    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override;

    void SetSilent(bool silent);
    // The reply to "R" and "RD" ("0" by default; "" none).
    void SetResetReply(std::string reply);
    // Whether "OI" is answered.
    void SetIdentity(bool answer);
    int Count(const std::string& command) const;

    static std::vector<uint8_t> Report(int x, int y, bool touching);
    static std::vector<uint8_t> Reply(const std::string& text) { return microtouch::EncodeReply(text); }

private:
    mutable std::mutex mMutex;
    std::string mCommand;
    bool mInCommand = false;
    bool mSilent = false;
    bool mIdentity = true;
    std::string mResetReply = "0";
    std::map<std::string, int> mCounts;
};

} // namespace drvpeers
