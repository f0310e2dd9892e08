// Every variable the test helper promises reaches every registered suite, not only the first of
// them (the command seam's harmless restart and shutdown commands, the hung-case time-out among them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(TestEnvironment, EveryVariableOfTheHelperArrives)
{
    struct Expected {
        const char* name;
        const char* value;   // nullptr: set to anything not empty
    };
    const Expected expected[] = {
        {"DISABLE_REBOOT_ON_EXIT", "1"},
        {"SHELL_CMD_RESTART", "true"},
        {"SHELL_CMD_SHUTDOWN", "true"},
        {"STATION_TEST_BINARY_DIR", nullptr},
        {"STATION_SOURCE_DIR", nullptr},
        {"STATION_TEST_CASE_TIMEOUT", nullptr},
    };
    for (const auto& e : expected) {
        const char* value = std::getenv(e.name);
        ASSERT_NE(value, nullptr) << e.name;
        if (e.value)
            EXPECT_STREQ(value, e.value) << e.name;
        else
            EXPECT_STRNE(value, "") << e.name;
    }
}

} // namespace
