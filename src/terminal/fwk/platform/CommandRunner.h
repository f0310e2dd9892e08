#pragma once
// The command seam: every shell command, disk sync, clock change and reboot of the station goes
// through the command runner in force, so tests and the local run never touch the machine.
#include <ctime>
#include <string>
#include <vector>

namespace MyUtils {

// Runs commands on the machine. Every shell command, disk sync, clock change and reboot
// of the station goes through the command runner in force.
class ICommandRunner {
public:
    virtual ~ICommandRunner() = default;
    // Runs argv[0] with the given arguments (no shell), waits; returns the exit status or -1.
    virtual int RunArgv(const std::vector<std::string>& argv) = 0;
    // The same, with the command's standard output collected into *output (cleared first). A
    // runner that cannot collect output returns -1 with nothing collected.
    virtual int RunArgvOutput(const std::vector<std::string>& argv, std::string* output)
    {
        if (output) output->clear();
        (void)argv;
        return -1;
    }
    // What RunArgvBounded gives for a command it had to stop.
    static constexpr int kStoppedAtBound = -2;
    // Runs argv[0] with the given arguments (no shell) and waits at most boundMs: a command still
    // running then is stopped with everything it started (kStoppedAtBound). Else as RunArgv. A
    // runner that cannot bound a command runs it as RunArgv does.
    virtual int RunArgvBounded(const std::vector<std::string>& argv, unsigned boundMs)
    {
        (void)boundMs;
        return RunArgv(argv);
    }
    // Runs one line through /bin/sh -c (the line is one argument, never spliced), waits;
    // returns the exit status or -1. Output is collected into *output when given.
    virtual int RunShell(const std::string& line, std::string* output = nullptr) = 0;
    // Starts one line through /bin/sh -c in a detached child after delayMs; does not wait.
    virtual void RunShellDetached(const std::string& line, unsigned delayMs = 0) = 0;
    // Starts argv[0] with the given arguments (no shell) in a detached child; does not wait. A
    // runner that cannot detach (a test's) runs it in place.
    virtual void RunArgvDetached(const std::vector<std::string>& argv) { RunArgv(argv); }
    // Runs one of the station's power commands (power-off, reboot, the installation's shutdown
    // and restart scripts, taking the network down) as an argument vector: started detached
    // after delayMs, or waited for. -1 when refused or failed; the real runner refuses every one
    // of them while rebooting is disabled by the environment, as it refuses Reboot.
    virtual int RunPowerCommand(const std::vector<std::string>& argv, bool detached, unsigned delayMs = 0) = 0;
    // Runs a command that changes where the machine takes its time from (the installation's
    // "timectl set-ntp 0|1") as an argument vector, waited for. -1 when refused or failed; the real
    // runner refuses it while rebooting is disabled by the environment, as it refuses SetClock.
    virtual int RunClockSourceCommand(const std::vector<std::string>& argv) { return RunArgv(argv); }
    // Runs a command that changes the machine's disks or software (mounting and unmounting a USB
    // stick, the installation's update script) as an argument vector, waited for. -1 when refused
    // or failed; the real runner refuses it while rebooting is disabled by the environment.
    virtual int RunSystemCommand(const std::vector<std::string>& argv) { return RunArgv(argv); }
    // Flushes file system buffers (sync).
    virtual void Sync() = 0;
    // Reboots (powerOff false) or powers off the machine. Returns -1 when refused or failed.
    virtual int Reboot(bool powerOff) = 0;
    // Sets the system clock (and the hardware clock) to the given UTC time. -1 when refused or failed.
    virtual int SetClock(std::time_t utc) = 0;
};

ICommandRunner& Commands();
// Installs a command runner; nullptr puts the real one back. The caller keeps ownership.
void SetCommandRunner(ICommandRunner* runner);

// The real runner refuses to reboot or set the clock while the environment says this is not a
// production cabinet ("DISABLE_REBOOT_ON_EXIT" set to anything but empty or "0").
bool RebootDisabledByEnvironment();

} // namespace MyUtils
