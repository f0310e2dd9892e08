#pragma once
// The camera simulator (tools/cam-sim) for a test: started on loopback with the clips given (a
// transport stream clip, and optionally a raw MJPEG one), stopped by the destructor. Commands:
// "stall", "resume", "drop", "mjpeg", "ts", "status" (see the simulator's file comment).
#include <string>
#include <sys/types.h>

namespace videotest {

class CamSim {
public:
    // Throws std::runtime_error when the simulator does not report ready within the bound.
    CamSim(const std::string& tsClip, const std::string& mjpegClip = "", int loopMs = 400);
    ~CamSim();
    CamSim(const CamSim&) = delete;
    CamSim& operator=(const CamSim&) = delete;

    // "http://127.0.0.1:PORT/cam.ts"
    const std::string& Url() const { return mUrl; }
    int Port() const { return mPort; }
    // The simulator's answer ("ok ..." or "error ...").
    std::string Command(const std::string& command);
    // Ends the simulator at once (a camera that dies).
    void Kill();

private:
    pid_t mPid = -1;
    int mPort = 0;
    int mControlPort = 0;
    std::string mUrl;
};

} // namespace videotest
