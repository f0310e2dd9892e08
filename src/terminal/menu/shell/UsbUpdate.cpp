/*
 * Carries a software update from a USB stick to the master and writes the shell script that
 * installs it there. RunUsbUpdate works in a fixed order: local script, mount, choice of package,
 * script, copy, sending, unmount. The script is built before the copy, so an unusable station id
 * or signer stops the update with nothing copied. Once the stick is mounted, each refusal leaves
 * through one lambda that logs, unmounts and passes the message box on.
 */
#include "menu/shell/UsbUpdate.h"

#include "fwk/base/TLogManager.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/UsbStick.h"

#include <cctype>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace usbupdate {

namespace {

constexpr int kLogPlain = 1;
constexpr int kLogWarn = 4;
constexpr int kLogError = 5;
constexpr int kLogDebugError = 6;

// The id is pasted unquoted into the script's install.sh line, so a blank or a shell character
// would change the command; an empty id is refused as well.
bool PlainId(const std::string& id)
{
    if (id.empty())
        return false;
    for (unsigned char ch : id)
        if (!(std::isalnum(ch) || ch == '_'))
            return false;
    return true;
}

// Accepts hexadecimal digits in either case; InstallScript upper-cases them where they are
// compared.
bool Fingerprint(const std::string& text)
{
    if (text.size() != 40)
        return false;
    for (unsigned char ch : text)
        if (!std::isxdigit(ch))
            return false;
    return true;
}

std::string Upper(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

Outcome Box(const std::string& a, const std::string& b, const std::string& c, int ms)
{
    Outcome o;
    o.show = true;
    o.lines = {a, b, c};
    o.ms = ms;
    return o;
}

} // namespace

std::string InstallScript(bool signedPackage, const std::string& appId, const std::string& signer,
                          const InstallPaths& p)
{
    // An empty result means refusal and the caller must not send it. The signer is looked at for
    // signed packages only.
    if (!PlainId(appId) || (signedPackage && !Fingerprint(signer)))
        return {};
    const std::string name = signedPackage ? kSignedPackage : kUnsignedPackage;
    const std::string package = p.clientTemp + "/" + name;
    const std::string update = p.work + "/playboard_update";
    std::string s;
    auto line = [&s](const std::string& text) { s += text + "\n"; };
    line("/bin/bash");
    // Waits (at most five minutes, a second at a time) until nothing holds the package open.
    line("NEKI=0;");
    line("TRIES=0;");
    line("while [ $NEKI -eq 0 ] && [ $TRIES -lt 300 ]; do");
    line("   lsof 2>/dev/null| grep " + package + ";");
    // $? is grep's status here: 0 while lsof still lists the package, non-zero once it does not,
    // which ends the loop. After 300 tries the script goes on even if the file is still open.
    line("   NEKI=$?;");
    line("   if [ $NEKI -eq 0 ]; then sleep 1; TRIES=$((TRIES+1)); fi;");
    line("done;");
    line("");
    // Leftovers of an earlier run go before the new package is moved in, so old files cannot mix
    // with the new ones.
    line("rm -rf " + update + ";");
    line("mkdir -p " + update + "/;");
    line("cd " + p.work + ";");
    line("rm -rf playboard_update.tar.gz;");
    line("rm -rf *.tar.gz.gpg;");
    line("mv " + package + " .;");
    line("");
    if (signedPackage) {
        // One gpg pass decrypts and verifies; only its output is installed, and only when gpg
        // reports a valid signature by the pinned signer.
        line("rm -f playboard_update.status;");
        // The status lines go through descriptor 3 into a file of their own, apart from gpg's
        // other messages, so the grep below reads only them.
        line("sudo gpg --secret-keyring " + p.gnupg + "/secring.gpg --keyring " + p.gnupg +
             "/pubring.gpg --yes --batch --status-fd 3 -o playboard_update.tar.gz -d " + name +
             " 3>playboard_update.status;");
        // Kept at once, because the grep that follows overwrites $?.
        line("GPGRESULT=$?;");
        // gpg prints fingerprints in upper case and grep minds the case, hence Upper(). The blank
        // after the fingerprint makes the match end at its last digit. This test comes before the
        // one of gpg's exit status, so a bad signature exits with 1 and a decryption error under a
        // valid signature with 2.
        line("if ! grep -q \"^\\[GNUPG:\\] VALIDSIG " + Upper(signer) + " \" playboard_update.status; then");
        line("    echo \"ERROR: Update signature is bad!!!\";");
        line("    echo \"Exiting...\";");
        line("    rm -f playboard_update.tar.gz;");
        line("    date >> " + update + "_signature_error;");
        line("    cd /;");
        line("    exit 1;");
        line("fi;");
        line("");
        line("if [ $GPGRESULT -ne 0 ]; then");
        line("   rm -f playboard_update.tar.gz;");
        line("   date >> " + update + "_gpg_decompress_error;");
        line("   exit 2;");
        line("fi;");
        line("");
        line("tar -xzf playboard_update.tar.gz -C " + update + ";");
    } else {
        line("tar -xzf " + name + " -C " + update + ";");
    }
    // $? is the status of tar from whichever branch was written; a line added between the two
    // would break this test.
    line("if [ $? -ne 0 ]; then");
    line("   date >> " + update + "_untar_error;");
    line("   exit 2;");
    line("fi;");
    line("");
    line("cd " + update + ";");
    line("if [ ! -e install.sh ]; then");
    line("   cd *;");
    line("fi;");
    line("");
    line("chmod 700 ./install.sh;");
    line("./install.sh " + appId + ";");
    line("date>>" + update + "_install_success;");
    line("");
    return s;
}

// Status 0 from the local script ends the update with a default Outcome, whose show is false; any
// other status goes on to the stick.
Outcome RunUsbUpdate(const Config& c, const ScriptSender& send)
{
    // 1. The installation's own update script.
    if (MyUtils::Commands().RunSystemCommand({c.localScript}) == 0)
        return {};

    MyUtils::UsbStick& stick = MyUtils::Stick();
    if (!MyUtils::UsbStick::ValidDeviceName(c.device) || !MyUtils::UsbStick::ValidMountPoint(c.mountPoint)) {
        Logf(kLogError, 0, "Update from USB - device name or mount point is not valid; nothing mounted.");
        return Box("ERROR", "USB device name or mount point is not valid.", "", 6000);
    }
    // Held until the function returns, so the unmount on each later path still happens under the
    // lock.
    std::lock_guard<std::mutex> lock(stick.Lock());
    const int status = stick.Mount(c.device, c.mountPoint);
    if (status != 0) {
        Logf(kLogWarn, 0, "Update from USB - cannot connect with USB device.");
        return Box("ERROR", "Can not connect with USB device.", "Result = " + std::to_string(status), 3000);
    }
    // Every way out from here unmounts the stick.
    auto fail = [&](const Outcome& o, int level, const std::string& log) {
        Log(level, log);
        stick.Unmount(c.mountPoint);
        return o;
    };

    std::error_code ec;
    const std::string signedPath = c.mountPoint + "/" + kSignedPackage;
    const std::string unsignedPath = c.mountPoint + "/" + kUnsignedPackage;
    // The overload with an error code reports an unreadable path as false instead of throwing,
    // which would skip the unmount.
    bool signedPackage = std::filesystem::is_regular_file(signedPath, ec);
    if (!signedPackage) {
        // Both the setting and the build must agree; allowUnsigned = 1 in a build without unsigned
        // updates still refuses.
        const bool allowed = c.allowUnsigned != 0 && c.unsignedBuild;
        if (!allowed)
            return fail(Box("ERROR:", "Unsinged packages are not enabled.", "USB does not contain valid data.", 6000),
                        kLogDebugError, "USB does not contain valid data.");
        if (!std::filesystem::is_regular_file(unsignedPath, ec))
            return fail(Box("ERROR:", "Unsinged packages are enabled, but still", "USB does not contain valid data.",
                            6000),
                        kLogDebugError, "USB does not contain valid data.");
        // The stick is unmounted while the attendant decides. The confirmed attempt is a new call
        // with unsignedConfirmed set, and it goes through all the steps again.
        if (!c.unsignedConfirmed) {
            Outcome o = Box("Unsigned package found.", "Press USB Load again to install it.", "", 6000);
            o.needsConfirmation = true;
            return fail(o, kLogWarn, "Update from USB - an unsigned package waits for the attendant's confirmation.");
        }
    }
    const std::string script = InstallScript(signedPackage, c.appId, c.signer, c.paths);
    if (script.empty())
        return fail(Box("ERROR:", signedPackage ? "The update signer is not configured." : "The station id is not valid.",
                        "Nothing was installed.", 6000),
                    kLogError, "Update from USB - no install script: the station id or the update signer is not valid.");

    // The file name must be the one InstallScript chose, and copyDir must be the folder the master
    // sees as paths.clientTemp; otherwise the script finds no package to move.
    const std::string name = signedPackage ? kSignedPackage : kUnsignedPackage;
    std::filesystem::copy_file(signedPackage ? signedPath : unsignedPath, c.copyDir + "/" + name,
                               std::filesystem::copy_options::overwrite_existing, ec);
    // copy_file clears the code when it succeeds, so an error left by the file checks above does
    // not count here.
    if (ec)
        return fail(Box("ERROR:", "", "Error copying file from USB to gaming machine.", 6000), kLogDebugError,
                    "Error copying file from USB to gaming machine.");
    if (!signedPackage)
        Log(kLogWarn, "Update from USB - an unsigned package is installed on the attendant's confirmation.");

    // A script the master link did not queue installs nothing: that is no success.
    if (send(script) != 0)
        return fail(Box("ERROR", "The wheel master did not take the update.", "Nothing was installed.", 6000),
                    kLogError, "Update from USB - the wheel master did not take the install script.");
    stick.Unmount(c.mountPoint);
    Log(kLogPlain, "Copy update from USB - SUCCESS!");
    return Box("SUCCESS!", "Thank you. You may remove the USB stick NOW.",
               "Please allow 1 minute for the USB Package to install.", 6000);
}

} // namespace usbupdate
