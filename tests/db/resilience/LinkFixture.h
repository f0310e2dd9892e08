#pragma once
// A DB manager whose connection runs through a TCP forwarder of the test's own, so the test can
// reset, close, silence or slow the link at exact points while the server keeps running, and a
// second connection of its own (not through the forwarder) to see what really is in the database.
#include "support/db/TcpForwarder.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/WaitFor.h"
#include "db/TDBManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace linktest {

using Stmt = IBPP::Ptr<IBPP::IStatement>;
using Tr = IBPP::Ptr<IBPP::ITransaction>;

using stationtest::BoundMs;
using stationtest::WaitFor;

// Short pauses and time-outs, so an outage of a second shows every step of the layer.
void UseShortTimings(TDBManager& manager);

class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Books one row tagged `tag` in RES_BOOKINGS and returns its id; `cut` runs inside the task,
    // after the row was written, on the first run only.
    TaskResult<int64_t> Book(const std::string& tag, const std::function<void()>& cut = {});
    // Books a row tagged `tag` whose task, once it runs (its transaction open), waits for the server
    // to fall silent before it writes; silences the server once the task runs. A fatal failure when
    // the task did not start.
    void BookIntoTheSilence(const std::string& tag, TaskResult<int64_t>& booking);
    // Rows tagged `tag`, counted on the test's own connection.
    int64_t Rows(const std::string& tag);
    // Runs one statement on the test's own connection, committed.
    void Execute(const std::string& sql);

    stationtest::CapturedLog log;
    std::unique_ptr<stationtest::TcpForwarder> link;
    std::unique_ptr<TDBManager> mgr;
    IBPP::Database check;
};

} // namespace linktest
