// Reading the station's environment into parameters: required variables in order (only the first
// missing one reported), blank values, the credentials kept scrambled, the optional variables and
// the backup document's overrides.
#include "app/TRaravizeStandaloneApp.h"
#include "fwk/core/TAppParam.h"
#include "support/fwk/AppTestSupport.h"
#include "support/fwk/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using Env = std::vector<std::pair<const char*, std::optional<std::string>>>;

// An entry without a value stands for a variable that is not set. The optional variables are
// listed that way on purpose, so values from the shell that runs the tests cannot leak into a
// case.
const Env kComplete = {
    {"TERMINAL_PORT", "7777"},     {"TERMINAL_SSH_PORT", "22"},      {"WORKING_DIR", "/opt/station"},
    {"OLD_GAMES_DIR", "/var/old"}, {"DB_SRV", "127.0.0.1/3050"},     {"DB_UNAME", "scrambled-user"},
    {"DB_PASS", "scrambled-pass"}, {"NETWORK_NAME", std::nullopt},   {"FIRMWARE_FINGERPRINT", std::nullopt},
    {"FIRMWARE_SHA1", std::nullopt}, {"MASTER_MD5", std::nullopt},   {"MASTER_SHA1", std::nullopt},
    {"USB_DEVICE_RESET", std::nullopt}, {"FORCE_ID", std::nullopt},
};

// One environment and everything it must lead to: the result, the parameters stored or missing,
// and the text printed or held back.
struct EnvCase {
    const char* name;
    Env changes;                                             // applied over kComplete
    int result;
    std::vector<std::pair<const char*, const char*>> params;   // cache values expected
    // Either no parameter object at all or one that is null counts as absent.
    std::vector<const char*> absent;                          // parameters that must not exist
    std::vector<const char*> printed;
    std::vector<const char*> notPrinted;
};

void PrintTo(const EnvCase& c, std::ostream* os) { *os << c.name; }

// A missing required variable ends the reading with -1 at that point, and what was read earlier
// stays: without DB_UNAME the DBServer parameter is already stored, but DBUser is not. A blank
// WORKING_DIR differs from a missing one, since it prints an error yet gives result 0 and an empty
// parameter. In the case with two variables missing, the text 'DB_PASS' must not appear, as the
// reading stopped at TERMINAL_PORT.
const EnvCase kEnvCases[] = {
    {"complete environment",
     {},
     0,
     {{"ClientPort", "7777"}, {"ClientSSHPort", "22"}, {"WorkingDir", "/opt/station"}, {"OldGamesDir", "/var/old"},
      {"DBServer", "127.0.0.1/3050"}, {"DBUser", "scrambled-user"}, {"DBPass", "scrambled-pass"}},
     {"FirmwareMD5", "USBDeviceReset", "ForceID"},
     {},
     {"PARAMS ERROR"}},
    {"only the first missing variable is reported",
     {{"TERMINAL_PORT", std::nullopt}, {"DB_PASS", std::nullopt}},
     -1,
     {},
     {"ClientSSHPort", "DBPass"},
     {"PARAMS ERROR: Please set 'TERMINAL_PORT' environment variable"},
     {"'DB_PASS'"}},
    {"a later required variable missing",
     {{"DB_UNAME", std::nullopt}},
     -1,
     {{"DBServer", "127.0.0.1/3050"}},
     {"DBUser"},
     {"PARAMS ERROR: Please set 'DB_UNAME' environment variable"},
     {}},
    {"blank working directory is accepted empty",
     {{"WORKING_DIR", "   "}},
     0,
     {{"WorkingDir", ""}},
     {},
     {"PARAMS ERROR: Error reading environment variable 'WORKING_DIR'"},
     {}},
    {"surrounding spaces are trimmed",
     {{"TERMINAL_PORT", "  7000 "}},
     0,
     {{"ClientPort", "7000"}},
     {},
     {},
     {}},
    {"optional variables",
     {{"FIRMWARE_FINGERPRINT", "fw-md5"}, {"FIRMWARE_SHA1", "fw-sha"}, {"MASTER_MD5", "m-md5"},
      {"MASTER_SHA1", "m-sha"}, {"USB_DEVICE_RESET", "/dev/bus/usb/001/004"}, {"FORCE_ID", "12"}},
     0,
     {{"FirmwareMD5", "fw-md5"}, {"FirmwareSHA1", "fw-sha"}, {"MasterMD5", "m-md5"}, {"MasterSHA1", "m-sha"},
      {"USBDeviceReset", "/dev/bus/usb/001/004"}, {"ForceID", "12"}},
     {},
     {},
     {}},
    {"named loopback interface gives its address",
     {{"NETWORK_NAME", "lo"}},
     0,
     {{"NetworkName", "lo"}, {"realClientIP", "127.0.0.1"}},
     {},
     {},
     {}},
};

class ReadEnvironment : public ::testing::TestWithParam<EnvCase> {};

TEST_P(ReadEnvironment, FillsParametersAsTheVariablesSay)
{
    const EnvCase& c = GetParam();
    apptest::ScopedEnv env;
    for (const auto& [name, value] : kComplete)
        env.Set(name, value);
    // Applied after the complete set, so a case's own entry replaces the default or removes the
    // variable.
    for (const auto& [name, value] : c.changes)
        env.Set(name, value);

    // The backup path does not exist, so what is found below comes from the environment alone.
    TRaravizeStandaloneApp app("/nonexistent/backup.chk");
    ::testing::internal::CaptureStdout();
    const int result = app.ReadEnvironment();
    // Text still held in the stdio buffer has to reach the captured output before it is read back.
    std::fflush(stdout);
    const std::string printed = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(result, c.result);
    for (const auto& [name, value] : c.params) {
        wsfwk_sdl2::TAppParam* param = app.GetParam(name, 1);
        // Stops the case here, because the next checks go through the pointer.
        ASSERT_NE(param, nullptr) << name;
        EXPECT_FALSE(param->IsNull()) << name;
        EXPECT_EQ(param->AsString(), value) << name;
    }
    for (const char* name : c.absent) {
        wsfwk_sdl2::TAppParam* param = app.GetParam(name, 15);
        EXPECT_TRUE(param == nullptr || param->IsNull()) << name;
    }
    // Messages are searched for as parts of the output, so other lines may surround them. The
    // whole output is added to a failure to show what was printed instead.
    for (const char* text : c.printed)
        EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;
    for (const char* text : c.notPrinted)
        EXPECT_EQ(printed.find(text), std::string::npos) << text << "\n" << printed;
}

INSTANTIATE_TEST_SUITE_P(Station, ReadEnvironment, ::testing::ValuesIn(kEnvCases));

// Both fingerprints are given in the environment and in the document with different values, so the
// result tells which source won. The document wins only where its member is a string.
TEST(ReadEnvironmentBackup, DocumentOverridesFingerprintsWithItsStrings)
{
    stationtest::TempDir dir;
    {
        std::ofstream file(dir / "backup.chk");
        // The leading // line is not plain JSON, so the reader has to accept it before the object.
        // MasterSHA1 is a number here to show that a member of the wrong type is passed over
        // without spoiling the others.
        file << "// written by the installer\n"
                "{ \"FirmwareMD5\": \"from-backup\", \"MasterSHA1\": 42, \"CORE\": \"abc\" }\n";
    }
    apptest::ScopedEnv env;
    for (const auto& [name, value] : kComplete)
        env.Set(name, value);
    env.Set("FIRMWARE_FINGERPRINT", "from-env");
    env.Set("MASTER_SHA1", "sha-from-env");

    TRaravizeStandaloneApp app(dir / "backup.chk");
    // The parameters read below are used without a null check, so a failed reading must end the
    // test here.
    ASSERT_EQ(app.ReadEnvironment(), 0);
    EXPECT_EQ(app.GetParam("FirmwareMD5", 1)->AsString(), "from-backup");
    // A member that is no text leaves the environment's value.
    EXPECT_EQ(app.GetParam("MasterSHA1", 1)->AsString(), "sha-from-env");
}

// The credentials must be stored exactly as the environment gave them and be marked secret. Code
// that needs the clear text therefore has to unscramble the value itself and cannot expect it from
// the parameter.
TEST(ReadEnvironmentCredentials, StayScrambledAndSecret)
{
    apptest::ScopedEnv env;
    for (const auto& [name, value] : kComplete)
        env.Set(name, value);
    TRaravizeStandaloneApp app("/nonexistent/backup.chk");
    ASSERT_EQ(app.ReadEnvironment(), 0);
    for (const char* name : {"DBUser", "DBPass"}) {
        wsfwk_sdl2::TAppParam* param = app.GetParam(name, 1);
        ASSERT_NE(param, nullptr);
        EXPECT_TRUE(param->IsSecret()) << name;
    }
    EXPECT_EQ(app.GetParam("DBPass", 1)->AsString(), "scrambled-pass");
}

} // namespace
