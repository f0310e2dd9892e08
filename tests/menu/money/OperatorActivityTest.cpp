// The attendant's actions in the operator activity log: a periodic counters reset, a pay-in, a
// handpay and a setup save each write their line with the operator activity type, so that the
// "Operator activity log" lists them for the station beside the key's card in, each naming the key
// that did it (and the reset the figures it cleared); the station's other lines stay out of it.
#include "MoneyPanelsFixture.h"

#include "db/TDBApplication.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TParamMan.h"
#include "game/keys/AdminKeyCodes.h"
#include "game/keys/TAdminKey.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/TDBGrid.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "menu/logs/LogTableViewers.h"
#include "menu/money/TCountersPanel.h"
#include "menu/setup/TSetupBase.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"

#include <guichan/font.hpp>

#include <algorithm>

namespace moneytest {
namespace {

// The station's application writing its log lines into the database log as the station's
// database application does: every line but the silent and console ones, under the station's id,
// its level as the row's type.
class LoggingStation : public stationtest::GameTestApp {
public:
    void OnWriteLog(const wsfwk_sdl2::TLogEntryPtr& entry, int /*remaining*/) override
    {
        TDBApplication::StoreLogLine(dynamic_cast<TDBManager*>(FindModule("DBManager1")), GetAppId(), entry);
    }
};

class OperatorActivity : public MoneyPanelsTest {
protected:
    std::unique_ptr<stationtest::GameTestApp> MakeApp() const override { return std::make_unique<LoggingStation>(); }
    void SetUp() override
    {
        MoneyPanelsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(app->Open(logDir.path() + "/station.log", nullptr, nullptr, false), 0);
        ASSERT_EQ(wsfwk_sdl2::GetGlobalLogManager(), app.get()) << "another log is the global one";
        Sql("DELETE FROM LOG WHERE CLIENT_IP = '" + Station() + "'");
    }
    void TearDown() override
    {
        MyUtils::NumberLocale = std::locale::classic();
        viewer.reset();
        if (app) app->Close();
        MoneyPanelsTest::TearDown();
    }
    // The lines logged so far in the database log.
    void WriteLog()
    {
        app->wsfwk_sdl2::TLogManager::Poll();
        Settle();
    }
    // The Operator activity log of this station: the message of each row, newest first.
    std::vector<std::string> OperatorLog()
    {
        if (!viewer) viewer = std::make_unique<TOperatorLog>(&top, 0, 0, 1280, 1024);
        viewer->SetPlatformFilter(3, Station());
        viewer->GetFilterSelector()->SelectValue("", 0);
        const uint64_t before = viewer->GetRefreshesSettled();
        viewer->Show();
        viewer->logic();
        clock.Advance(TLogBase::kRefreshDelayMs + 1);
        app->ProcessTask(0);
        EXPECT_TRUE(stationtest::WaitFor([&] {
            app->ExecuteDeferredDrawMethods(nullptr);
            return viewer->GetRefreshesSettled() > before && !viewer->GetDataSet()->IsLoading();
        })) << "the operator log's rows";
        std::vector<std::string> rows;
        TDBGrid* grid = viewer->GetGrid(0);
        for (int64_t row = 0; row < grid->GetRowCount(); ++row)
            rows.push_back(grid->GetCellText(row, 2));
        return rows;
    }

    stationtest::TempDir logDir{"operator-activity"};
    std::unique_ptr<TOperatorLog> viewer;
};

// How many rows hold every one of the parts.
int RowsWith(const std::vector<std::string>& rows, const std::vector<std::string>& parts)
{
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [&](const std::string& row) {
        return std::all_of(parts.begin(), parts.end(),
                           [&](const std::string& part) { return row.find(part) != std::string::npos; });
    }));
}

TEST_F(OperatorActivity, EachActionIsListedWithTheKeyThatDidIt)
{
    // The station writes money with a decimal comma: every amount of the log has it.
    MyUtils::SetLocale("C");
    ASSERT_EQ(MoneyOf(1200), "12,00");
    // Key 2 ("Floor manager") with the rights of pay-in and of the periodic reset, counter id 1.
    Attend(Rights({1, 4, 6}), 1);
    const std::string key = "key 2 (Floor manager)";
    const int64_t held[] = {15070, 15005, 45, 30};   // In, Out, Bet and Win of counters 101..104
    for (int k = 0; k < 4; ++k)
        SeedCounter(Station(), 101 + k, held[k]);

    // The reset, pressed twice on the periodic counters page.
    auto counters = std::make_unique<TCountersPanel>(host.get(), 0, 0, 480, 800);
    counters->SetMode(TCountersPanel::PERIODIC);
    counters->SetKeyCounterId(1);
    ShowFully(*counters);
    auto settled = [&] {
        return stationtest::WaitFor([&] {
            Frame();
            Pass();
            return !counters->IsFilling() && !counters->IsResetting();
        });
    };
    ASSERT_TRUE(settled()) << "the page's figures";
    TStyleConfirmButton2* reset = counters->GetResetButton();
    for (int press = 0; press < 2; ++press)
        Press(*reset, reset->getActionEventId(), reset);
    ASSERT_TRUE(settled()) << "the reset";
    ASSERT_EQ(CounterRow(Station(), 101), 0) << "the group was reset";

    // A pay-in of 12.00 and the handpay of the credit it brought, at the key.
    ASSERT_EQ(keys->AttendantPayinAmount(12.0, AttendantOrigin::AttendantKey()), 0);
    Pass();
    ASSERT_EQ(keys->StartHandpay(0, TAdminKeySystem::HANDPAY_CASHOUT, ""), 1);
    ASSERT_EQ(keys->PayoutCommit(), 0);
    Pass();

    // A setup save of one changed value.
    TSetupBase setup(&top, 0, 0, 1000, 700);
    setup.GetTitleLabel()->SetText("Sound Setup", 0);
    wsfwk_sdl2::TAppParam* volume = app->GetOrSet("OA_VOLUME", "75", "", "", 143, false);
    setup.AddParamEdit("Volume", volume, 400, 100, 200, 25, 0, 150);
    volume->SetValue("80");
    ASSERT_EQ(setup.SaveData(false), 0);

    // Key 2 programs key 3, a card whose last byte is key 2's as well, with the right of pay-in.
    const char* const cashierCode = "12-255-0-9-31-40";
    {
        wsfwk_sdl2::TParamMan::ChangeAuthorScope author("Key 2 - Floor manager");
        ASSERT_EQ(keys->SaveKey(3, cashierCode, Rights({1}), 2, "Cashier"), 0);
    }
    ASSERT_NE(adminkeys::MaskKeyCode(cashierCode), adminkeys::MaskKeyCode(kAttendantCode)) << "told apart";

    WriteLog();
    const std::vector<std::string> rows = OperatorLog();
    const std::string cleared = "cleared In " + MoneyOf(15070) + ", Out " + MoneyOf(15005) + ", Bet " + MoneyOf(45) +
                                ", Win " + MoneyOf(30);
    const std::vector<std::vector<std::string>> wanted = {
        {"Key 2 (", ") was inserted."},
        {"Periodic counters reset: " + cleared + "; counter id 1, by " + key},
        {"Attendant pay-in of " + MoneyOf(1200) + " (1200 credits) paid in; origin: " + key},
        {"Attendant handpay of 1200 credits paid; origin: " + key},
        {"Setup: \"Sound Setup\" saved (OA_VOLUME) by " + key},
        {"Key 3 (" + adminkeys::MaskKeyCode(cashierCode) + ") was programmed by Key 2 - Floor manager: rights on: " +
         adminkeys::RightCaption(1) + "; off: none"},
    };
    for (const auto& parts : wanted)
        EXPECT_EQ(RowsWith(rows, parts), 1) << parts.front() << "\nrows:\n" << testing::PrintToString(rows);
    // Newest first: the key programmed, the save, the handpay, the pay-in, the reset.
    const auto at = [&](const std::string& part) {
        return std::find_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.find(part) != std::string::npos; }) -
               rows.begin();
    };
    EXPECT_LT(at("Key 3 ("), at("Setup:"));
    EXPECT_LT(at("Setup:"), at("Attendant handpay"));
    EXPECT_LT(at("Attendant handpay"), at("Attendant pay-in"));
    EXPECT_LT(at("Attendant pay-in"), at("Periodic counters reset"));
    // The reset's figures stand where the log's column shows its line, not past its edge.
    TDBGrid* grid = viewer->GetGrid(0);
    ASSERT_GE(grid->GetColumns().size(), 3u);
    const std::string figures = "Periodic counters reset: " + cleared;
    EXPECT_LE(grid->getFont()->getWidth(figures), grid->GetColumns()[2].width)
        << "the message column is " << grid->GetColumns()[2].width << " pixels wide";
    // The station's other lines are not the operator's.
    EXPECT_EQ(RowsWith(rows, {"reset requested"}), 0);
    EXPECT_EQ(RowsWith(rows, {"Periodic counters page"}), 0);

    counters->Hide();
    RunOutFades();
}

} // namespace
} // namespace moneytest
