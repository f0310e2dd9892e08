#include "menu/logs/HistoryLogViewers.h"

#include "fwk/app/TApplication.h"
#include "gui/comp/TDBGrid.h"
#include "gui/comp/TDBGridListBox.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "menu/logs/LogSql.h"

#include <guichan/graphics.hpp>

#include <algorithm>

// What the stations' deferred settling holds of the panel: the panel while it lives.
struct TJackpotHistoryLog::Life {
    TJackpotHistoryLog* panel = nullptr;
};

namespace {

constexpr int kJackpotGridHeight = 430;
constexpr int kClientsGridY = 485;
constexpr int kClientsGridHeight = 280;
// Below the stations' grid: the gap and the row buttons (at the viewer's height less 62).
constexpr int kClientsGridFoot = 95;

struct JackpotGrids {
    int levelsHeight;
    int clientsY;
    int clientsHeight;
};

// The two grids of a viewer of that height: 430 and 280 where it holds them (a full screen's
// viewer), in that proportion where it is lower (604 on a 768-line screen, where the stations'
// grid lay below the screen's edge).
JackpotGrids JackpotGridsFor(int viewerHeight)
{
    const int room = viewerHeight - kClientsGridFoot - (kClientsGridY - kJackpotGridHeight);
    if (room >= kJackpotGridHeight + kClientsGridHeight)
        return {kJackpotGridHeight, kClientsGridY, kClientsGridHeight};
    const int levels = room * kJackpotGridHeight / (kJackpotGridHeight + kClientsGridHeight);
    return {levels, kClientsGridY - kJackpotGridHeight + levels, room - levels};
}
constexpr int kHistoryLeft = gcn::Graphics::LEFT;
constexpr int kHistoryRight = gcn::Graphics::RIGHT;

// The wheels the games viewer chooses from: id, caption, the pattern its procedure gets.
struct WheelItem {
    int id;
    const char* caption;
    const char* value;
};
const WheelItem kWheelItems[] = {
    {0, "All RNG-s ", "%"},         {1, "WHEEL 1", "WHEEL_1"}, {2, "WHEEL 2", "WHEEL_2"}, {3, "WHEEL 3", "WHEEL_3"},
    {4, "LADY 1", "LADY_1"},        {5, "LADY 2", "LADY_2"},   {6, "LADY 3", "LADY_3"},
};

struct GamesColumn {
    int message;
    const char* caption;
    const char* field;
    int width;
};
const GamesColumn kGamesColumns[] = {
    {802, "GameID", "GAME_NUMBER", 99},      {823, "Game Host", "RNG_HOST", 78},
    {809, "Started", "GAME_STARTED", 168},   {810, "Bets closed", "BETS_CLOSED", 168},
    {811, "Finished", "GAME_COMPLETED", 168}, {812, "Win", "WINNUMBER", 44},
    {808, "Message", "LAST_MESSAGE", -1},
};

} // namespace

// ---------------------------------------------------------------- jackpot history

TJackpotHistoryLog::TJackpotHistoryLog(gcn::Container* parent, int x, int y, int width, int height)
    : TLogBase(parent, x, y, width, height), mLife(std::make_shared<Life>())
{
    mLife->panel = this;
    mShowWaitMessage = false;
    mpTitle->SetText(Text(942, "Jackpot History Log"), 0);
    mpFilterSelector->setVisible(false);

    const JackpotGrids grids = JackpotGridsFor(height);
    mpGrid->SetHeight(grids.levelsHeight);
    mpGrid->AddSimpleColumn("Last Change", "LAST_UPDATE_STR", 180, kHistoryLeft, false);
    mpGrid->AddSimpleColumn("Jackpot Id", "JACKPOT_ID", 192, kHistoryLeft, false);
    mpGrid->AddSimpleColumn("Pot Value[money]", "POT_VALUE_MONEY", 132, kHistoryRight, true);
    mpGrid->AddSimpleColumn("Jackpot Status", "STATUS", 108, kHistoryLeft, false);
    mpGrid->AddSimpleColumn("Description", "DESCRIPTION", -1, kHistoryLeft, false);
    // The key the grid passes is not used: the handler reads the current row itself.
    std::weak_ptr<Life> life = mLife;
    mpGrid->SetRowSelectHandler(
        [life](void*, const TDBDataSet::FieldValue*) -> long {
            if (auto held = life.lock(); held && held->panel != nullptr)
                held->panel->LoadClients();
            return 0;
        },
        this);

    mpClientsDataSet = std::make_unique<TDBDataSet>();
    mpClientsDataSet->SetManager(mpDataSet->GetManager());
    // As wide as the grid above it, which starts 6 in: the panel's full width ran 6 pixels past its edge.
    mpClientsGrid = std::make_unique<TDBGrid>(this, mpClientsDataSet.get(), kHeaderHeight, kRowHeight, 6,
                                              grids.clientsY, width - 6, grids.clientsHeight, mpFont.get());
    mpClientsGrid->AddSimpleColumn("Last Change", "LAST_UPDATE_STR", 180, kHistoryLeft, false);
    mpClientsGrid->AddSimpleColumn("Client", "CLIENT_IP", 192, kHistoryLeft, false);
    mpClientsGrid->AddSimpleColumn("Jackpot Id", "JACKPOT_ID", 240, kHistoryLeft, false);
    mpClientsGrid->AddSimpleColumn("Status", "STATUS", -1, kHistoryLeft, false);
}

TJackpotHistoryLog::~TJackpotHistoryLog()
{
    mLife->panel = nullptr;
    mLife.reset();
    // The grid before its data set.
    mpClientsGrid.reset();
    mpClientsDataSet.reset();
}

std::string TJackpotHistoryLog::LastUpdateText()
{
    return "extract(year from LAST_UPDATE)||'-'||substring(100+extract(month from LAST_UPDATE) from 2 for "
           "2)||'-'||substring(100+extract(day from LAST_UPDATE) from 2 for 2) ||' '||substring(100+extract(hour "
           "from LAST_UPDATE) from 2 for 2)||':'||substring(100+extract(minute from LAST_UPDATE) from 2 for "
           "2)||':'||substring(100+extract(second from LAST_UPDATE) from 2 for 2) as LAST_UPDATE_STR,";
}

int TJackpotHistoryLog::BuildQuery(bool /*forced*/)
{
    mpDataSet->SetSQL("select STATUS,cast (POT_VALUE_MONEY as numeric (18,2)) as POT_VALUE_MONEY," + LastUpdateText() +
                      "LAST_UPDATE,JACKPOT_ID,DESCRIPTION from JACKPOT_PHASE_DATA where JACKPOT_ID like '%LEVEL%'"
                      " order by LAST_UPDATE_STR desc, POT_VALUE_MONEY desc;");
    mpDataSet->SetParams({});
    // The rows shown still are the previous query's: their current row's stations are read again
    // now, the new first row's once the new rows are in and selected.
    LoadClients();
    return 0;
}

void TJackpotHistoryLog::LoadClients()
{
    std::string jackpotId;
    bool found = false;
    {
        ScopedLock lock(mpDataSet.get());
        const int64_t selected = mpGrid->GetSelectedRow();
        if (mpDataSet->RecordCount() > 0 && mpDataSet->MoveTo(std::max<int64_t>(0, selected)) == 1) {
            if (const TDBDataSet::FieldValue* id = mpDataSet->FieldByName("JACKPOT_ID")) {
                jackpotId = mpDataSet->FieldAsString(id, false);
                found = true;
            }
        }
    }
    if (!found) {
        mpClientsDataSet->SetSQL("");
        mpClientsDataSet->SetParams({});
        return;
    }
    mpClientsDataSet->SetSQL("select CLIENT_IP,STATUS,JACKPOT_ID," + LastUpdateText() +
                             "LAST_UPDATE from JACKPOT_CLIENTS where JACKPOT_ID =? order by LAST_UPDATE descending");
    mpClientsDataSet->SetParams({TDBDataSet::Param{jackpotId}});
    if (mpClientsDataSet->GetManager() == nullptr)
        mpClientsDataSet->SetManager(mpDataSet->GetManager());
    ++mClientsStarted;
    std::weak_ptr<Life> life = mLife;
    // A newer read supersedes this one (its rows are dropped): quick row keys end on the last row's.
    const int queued = mpClientsDataSet->OpenAsync([life](int status) {
        if (gApplication == nullptr)
            return;
        gApplication->DeferToDraw(
            [life, status] {
                if (auto held = life.lock(); held && held->panel != nullptr)
                    held->panel->ClientsDone(status);
            },
            true);
    });
    if (queued != 0) {
        mpClientsDataSet->Empty();
        ++mClientsSettled;
    }
}

void TJackpotHistoryLog::ClientsDone(int status)
{
    ++mClientsSettled;
    // A superseded read's rows were dropped: the newer one settles the grid.
    if (status == TDBDataSet::kSuperseded)
        return;
    if (status != 0)
        mpClientsDataSet->Empty();
    const int64_t count = mpClientsDataSet->RecordCount();
    if (TDBGridListBox* list = mpClientsGrid->GetListPart(); list != nullptr && list->GetSelectedRow() >= count)
        list->SetSelectionAfterRefresh(count - 1, std::max<int64_t>(0, count - list->GetVisibleRows()));
}

void TJackpotHistoryLog::SetCaptions()
{
    TLogBase::SetCaptions();
    mpTitle->SetText(Text(942, "Jackpot History Log"), 0);
}

// ---------------------------------------------------------------- old games

TGamesLogPanel::TGamesLogPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TLogBase(parent, x, y, width, height)
{
    mShowWaitMessage = false;
    mpTitle->SetText(Text(924, "Old games log"), 0);
    for (const GamesColumn& c : kGamesColumns)
        mpGrid->AddSimpleColumn(Text(c.message, c.caption), c.field, c.width, kHistoryLeft, false);
    ShowWholeTextOf(static_cast<int>(std::size(kGamesColumns)) - 1);
    mFilter = 0;
    for (const WheelItem& item : kWheelItems)
        mpFilterSelector->AddItem(item.caption, item.value, item.id);
    mpFilterSelector->SelectValue("", mFilter);
}

int TGamesLogPanel::BuildQuery(bool /*forced*/)
{
    mpDataSet->SetSQL("select LOG_GAMES.RES_GAME_ID as GAME_NUMBER, replace(LOG_GAMES.RES_RNG_HOST_IP, '_', ' ') as "
                      "RNG_HOST," +
                      logsql::TimeText("LOG_GAMES.RES_GAME_START") + " as GAME_STARTED," +
                      logsql::TimeText("LOG_GAMES.RES_GAME_BETS_CLOSED") + " as BETS_CLOSED," +
                      logsql::TimeText("LOG_GAMES.RES_GAME_FINISHED") +
                      " as GAME_COMPLETED,case LOG_GAMES.RES_GAME_WIN_NUMBER  when 37 then '00' else "
                      "LOG_GAMES.RES_GAME_WIN_NUMBER end as WINNUMBER, LOG_GAMES.RES_GAME_FINISH_STRING as "
                      "LAST_MESSAGE from LOG_GAMES_2(1000, ?) LOG_GAMES;");
    mpDataSet->SetParams({TDBDataSet::Param{mpFilterSelector->GetSelectedValue()}});
    return 0;
}

void TGamesLogPanel::SetCaptions()
{
    TLogBase::SetCaptions();
    mpTitle->SetText(Text(924, "Old games log"), 0);
    for (size_t i = 0; i < std::size(kGamesColumns); ++i)
        mpGrid->SetColumnCaption(static_cast<int>(i) + 1, Text(kGamesColumns[i].message, kGamesColumns[i].caption));
}
