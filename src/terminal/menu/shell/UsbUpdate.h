#pragma once
// The software update from a USB stick, without the menu around it: the installation's own
// update script first; else the stick mounted (the device, then its first partition), a signed
// package looked for (an unsigned one only in a development build, when the group allows it and
// the attendant confirmed it), copied in-process to the station's temporary directory, an install
// script generated for the master and handed to the sender, and the stick unmounted. The outcome
// is the message box's three lines and how long they stay.
//
// The install script decrypts and verifies the package in one gpg pass, installs only that
// output, and only when gpg reports a valid signature by the pinned signer; it leaves its result
// in the installation's marker files. Its paths are arguments, so tests run it under a scratch
// root with stand-in tools.
//
// Threads: RunUsbUpdate runs on the menu's update worker; it blocks for the mount, the copy and
// the unmount, and holds the stick's lock meanwhile.
#include <array>
#include <functional>
#include <string>

namespace usbupdate {

inline constexpr const char* kLocalScript = "/RaravizeFiles/client_update_from_USB.sh";
inline constexpr const char* kSignedPackage = "update.tar.gz.gpg";
inline constexpr const char* kUnsignedPackage = "update.tar.gz";
inline constexpr const char* kDefaultMountPoint = "/mnt/tmp1";

#ifdef STATION_UNSIGNED_UPDATES
inline constexpr bool kUnsignedUpdatesBuild = true;
#else
inline constexpr bool kUnsignedUpdatesBuild = false;
#endif

// Where the install script works on the master.
struct InstallPaths {
    std::string clientTemp = "/ClientHome/temp";   // where the master finds the copied package
    std::string work = "/data/tmp";                // work folder and marker files
    std::string gnupg = "/root/.gnupg";            // the keyrings
};

// The install script for a package; "" when the application id or the signer is not plain (the
// id: letters, digits, "_"; the signer: a 40-digit hexadecimal fingerprint, signed packages only).
std::string InstallScript(bool signedPackage, const std::string& appId, const std::string& signer,
                          const InstallPaths& paths = InstallPaths());

struct Config {
    std::string device;            // "ExportUSBDevName"
    std::string mountPoint;        // "ExportUSBMountPoint", or kDefaultMountPoint
    std::string appId;             // the station's id
    std::string signer;            // "UPDATE_SIGNER_FINGERPRINT"
    int allowUnsigned = 0;         // "ALLOW_UNSIGNED_UPDATE_PACKAGES"
    bool unsignedBuild = kUnsignedUpdatesBuild;
    bool unsignedConfirmed = false;   // the attendant confirmed an unsigned package on screen
    std::string localScript = kLocalScript;
    std::string copyDir = "/tmp";
    InstallPaths paths;
};

struct Outcome {
    bool show = false;                   // false: nothing to show (the installation's script did it)
    std::array<std::string, 3> lines;
    int ms = 0;
    bool needsConfirmation = false;      // an unsigned package waits for the attendant's yes
};

// Queues the install script with the master (whclient_RunScriptDetach): 0 when queued.
using ScriptSender = std::function<int(const std::string& script)>;

Outcome RunUsbUpdate(const Config& config, const ScriptSender& send);

} // namespace usbupdate
