#pragma once
// What the log viewers' tests share: statements run on the test database with bound values, a
// player key deck of a chosen type, and a fixture that makes a viewer on a hidden screen, shows it
// for a station and filter and waits for its rows.
#include "db/TDBManager.h"
#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplication.h"
#include "gui/IHumanInputDevices.h"
#include "gui/comp/TDBGrid.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "lang/TLangMessages.h"
#include "menu/logs/TLogBase.h"
#include "gui/comp/TDBGridListBox.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/game/GameTestApp.h"
#include "support/gui/HiddenScreen.h"

#include <guichan/actionevent.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace logviewtest {

using ViewerValue = std::variant<int64_t, std::string>;

inline void ViewerSql(const std::vector<std::pair<std::string, std::vector<ViewerValue>>>& statements)
{
    IBPP::Database connection = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(connection);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(connection, tr);
    for (const auto& [sql, values] : statements) {
        st->Prepare(sql);
        for (size_t i = 0; i < values.size(); ++i) {
            if (const auto* n = std::get_if<int64_t>(&values[i]))
                st->Set(static_cast<int>(i) + 1, *n);
            else
                st->Set(static_cast<int>(i) + 1, std::get<std::string>(values[i]));
        }
        st->Execute();
    }
    tr->Commit();
    connection->Disconnect();
}

// A player key deck of the given type as "HID1".
class ViewerKeyDeck : public wsfwk_sdl2::TAppModule, public IHumanInputDevices {
public:
    explicit ViewerKeyDeck(int32_t keyboardType) : type(keyboardType) {}
    int32_t Load(void*) override { return 0; }
    int32_t GetLastTouchX() override { return -1; }
    int32_t GetLastTouchY() override { return -1; }
    void SetLastTouchX(int32_t) override {}
    void SetLastTouchY(int32_t) override {}
    int32_t GetKeyboardType() override { return type; }

    int32_t type;
};

class LogViewers : public ::testing::Test {
public:
    // A viewer of the full panel's size, or of the size given (the platforms panel's on a smaller screen).
    template <class V>
    V* Make(int width = 1280, int height = 1024)
    {
        viewer = std::make_unique<V>(&screen.top, 0, 0, width, height);
        return static_cast<V*>(viewer.get());
    }

protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
        log = std::make_unique<stationtest::CapturedLog>();
        ASSERT_TRUE(screen.Open(1280, 1024));
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetParam("ScreenW", "1280");
        app->SetParam("FONT_SZ_MSG_BOX", "25");
        app->SetAppId("TERMINAL_7");
        app->AddDBManager();
    }
    void TearDown() override
    {
        viewer.reset();
        TPanelBase::ResetShared();
        app.reset();
        screen.Close();
        log.reset();
    }
    // The player key deck "HID1" (owned by the application) of that type; 0: none configured.
    void UseKeyDeck(int32_t type)
    {
        if (deck == nullptr) {
            deck = new ViewerKeyDeck(0);
            ASSERT_EQ(deck->Register(app.get(), kHumanInputDevicesName, nullptr), 0);
        }
        deck->type = type;
    }
    // The viewer for the station (number, id) on a filter, shown and its rows read.
    void ShowFor(int platform, const std::string& client, int filter)
    {
        viewer->SetPlatformFilter(platform, client);
        viewer->GetFilterSelector()->SelectValue("", filter);
        const uint64_t before = viewer->GetRefreshesSettled();
        viewer->Show();
        viewer->logic();   // the selector's item becomes the filter
        clock.Advance(TLogBase::kRefreshDelayMs + 1);
        app->ProcessTask(0);
        ASSERT_EQ(viewer->GetFilter(), filter);
        ASSERT_TRUE(stationtest::WaitFor([&] {
            app->ExecuteDeferredDrawMethods(nullptr);
            // Only the newest refresh comes in: an older one of the same show gives way to it.
            return viewer->GetRefreshesSettled() > before && !viewer->GetDataSet()->IsLoading();
        })) << "the rows of the show";
        ASSERT_EQ(log->Count("Log viewer"), 0) << "the query ran";
    }
    // The text of one column of every row.
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> cells;
        TDBGrid* grid = viewer->GetGrid(0);
        for (int64_t row = 0; row < grid->GetRowCount(); ++row)
            cells.push_back(grid->GetCellText(row, column));
        return cells;
    }
    std::vector<std::string> Field(const std::string& field) const
    {
        std::vector<std::string> cells;
        TDBDataSet* set = viewer->GetDataSet();
        ScopedLock lock(set);
        for (int64_t row = 0; row < set->RecordCount(); ++row) {
            set->MoveTo(row);
            cells.push_back(set->FieldAsString(set->FieldByName(field), false));
        }
        return cells;
    }
    std::string Title() const { return viewer->GetTitle()->getCaption(); }

    MyUtils::InstalledClock clock{5000};
    std::unique_ptr<stationtest::CapturedLog> log;
    guitest::HiddenScreen screen;
    std::unique_ptr<stationtest::GameTestApp> app;
    std::unique_ptr<TLogBase> viewer;
    ViewerKeyDeck* deck = nullptr;
};

} // namespace logviewtest
