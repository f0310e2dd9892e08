// The install script the station sends the master, run by bash under a scratch root with stand-in
// gpg, tar, lsof and sudo on the path: only a package signed by the pinned signer is installed,
// any other signer or a bad signature leaves the signature marker and never runs install.sh, and
// a package that does not unpack leaves its own marker.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fwk/platform/CommandRunner.h"
#include "menu/shell/UsbUpdate.h"
#include "support/fwk/TempDir.h"

namespace {

const std::string kPinnedSigner = "0123456789ABCDEF0123456789ABCDEF01234567";

void WriteTool(const std::string& path, const std::string& body)
{
    std::ofstream(path) << "#!/bin/bash\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

class InstallScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        paths.clientTemp = root / "ClientHome/temp";
        paths.work = root / "data/tmp";
        paths.gnupg = root / "gnupg";
        std::filesystem::create_directories(paths.clientTemp);
        std::filesystem::create_directories(paths.work);
        std::filesystem::create_directories(root / "bin");
        WriteTool(root / "bin/lsof", "exit 0\n");
        WriteTool(root / "bin/sudo", "exec \"$@\"\n");
        // gpg: STUB_GPG says who signed ("pinned", "other") or "bad"; -o names the output.
        WriteTool(root / "bin/gpg", R"(out=""
while [ $# -gt 0 ]; do [ "$1" = "-o" ] && out="$2"; shift; done
case "$STUB_GPG" in
  pinned) echo "[GNUPG:] VALIDSIG $PINNED 2026-12-16 1797206400 0 4 0 1 10 00 $PINNED" >&3 ;;
  other)  echo "[GNUPG:] VALIDSIG FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF 2026-12-16 1797206400 0 4 0 1 10 00 F" >&3 ;;
  bad)    echo "[GNUPG:] BADSIG $PINNED" >&3; echo "decrypted anyway" > "$out"; exit 1 ;;
esac
echo "decrypted" > "$out"
)");
        // tar: unpacks an install.sh that notes its argument, or fails with STUB_TAR=fail.
        WriteTool(root / "bin/tar", R"([ "$STUB_TAR" = fail ] && exit 2
while [ $# -gt 0 ]; do [ "$1" = "-C" ] && dir="$2"; shift; done
mkdir -p "$dir/pkg"
printf '#!/bin/bash\necho "$1" > %s/installed\n' "$ROOT" > "$dir/pkg/install.sh"
)");
    }

    // Runs the script with the stand-ins first on the path; its exit status.
    int Run(bool signedPackage, const std::string& gpg, const std::string& tar = "ok")
    {
        const std::string name = signedPackage ? "update.tar.gz.gpg" : "update.tar.gz";
        std::ofstream(paths.clientTemp + "/" + name) << "package";
        const std::string script = usbupdate::InstallScript(signedPackage, "TERMINAL_1", kPinnedSigner, paths);
        EXPECT_FALSE(script.empty());
        std::ofstream(root / "install-update.sh") << script;
        std::string out;
        return MyUtils::Commands().RunArgvOutput(
            {"/usr/bin/env", "PATH=" + (root / "bin") + ":/usr/bin:/bin", "STUB_GPG=" + gpg, "STUB_TAR=" + tar,
             "PINNED=" + kPinnedSigner, "ROOT=" + root.path(), "/bin/bash", "-c",
             "exec </dev/null; cd " + root.path() + " && bash install-update.sh"},
            &out);
    }
    bool Marker(const std::string& which) const
    {
        return std::filesystem::exists(paths.work + "/playboard_update_" + which);
    }
    bool Installed() const { return std::filesystem::exists(root / "installed"); }
    std::string InstalledWith() const
    {
        std::ifstream in(root / "installed");
        std::string text;
        std::getline(in, text);
        return text;
    }

    stationtest::TempDir root{"installscript"};
    usbupdate::InstallPaths paths;
};

TEST_F(InstallScript, ThePinnedSignerInstallsAndLeavesTheSuccessMarker)
{
    EXPECT_EQ(Run(true, "pinned"), 0);
    EXPECT_TRUE(Installed());
    EXPECT_EQ(InstalledWith(), "TERMINAL_1");
    EXPECT_TRUE(Marker("install_success"));
    EXPECT_FALSE(Marker("signature_error"));
    EXPECT_TRUE((std::filesystem::status(paths.work + "/playboard_update/pkg/install.sh").permissions() &
                 std::filesystem::perms::others_all) == std::filesystem::perms::none)
        << "install.sh is for its owner only";
}

TEST_F(InstallScript, AnotherSignerOrABadSignatureInstallsNothing)
{
    for (const char* gpg : {"other", "bad"}) {
        SCOPED_TRACE(gpg);
        std::filesystem::remove(paths.work + "/playboard_update_signature_error");
        EXPECT_EQ(Run(true, gpg), 1);
        EXPECT_TRUE(Marker("signature_error"));
        EXPECT_FALSE(Installed());
        EXPECT_FALSE(Marker("install_success"));
        EXPECT_FALSE(std::filesystem::exists(paths.work + "/playboard_update.tar.gz")) << "the output is dropped";
    }
}

TEST_F(InstallScript, APackageThatDoesNotUnpackLeavesItsMarker)
{
    EXPECT_EQ(Run(true, "pinned", "fail"), 2);
    EXPECT_TRUE(Marker("untar_error"));
    EXPECT_FALSE(Installed());
}

TEST_F(InstallScript, OnlyPlainIdsAndFingerprintsGoIntoTheScript)
{
    EXPECT_EQ(usbupdate::InstallScript(true, "TERMINAL_1;reboot", kPinnedSigner), "");
    EXPECT_EQ(usbupdate::InstallScript(true, "", kPinnedSigner), "");
    EXPECT_EQ(usbupdate::InstallScript(true, "TERMINAL_1", "ABC"), "");
    EXPECT_EQ(usbupdate::InstallScript(true, "TERMINAL_1", kPinnedSigner.substr(1) + ";"), "");
    EXPECT_NE(usbupdate::InstallScript(false, "TERMINAL_1", ""), "") << "an unsigned package needs no signer";
}

} // namespace
