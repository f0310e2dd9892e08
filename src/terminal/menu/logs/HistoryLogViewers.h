#pragma once
// The viewers of what the installation kept of its jackpots and its games:
//  - TJackpotHistoryLog: the recorded states of the jackpot levels (ids holding "LEVEL"), newest
//    first and the larger pot first within one second, with a second grid below listing the
//    stations that took part in the selected state. The stations are re-read on every row
//    selection, off the GUI threads like the main grid; the selected id is a bound value, so an id
//    with a quote or a "%" lists exactly its own stations, and a newer selection supersedes a read
//    still running (quick row keys end on the last selected row's stations).
//  - TGamesLogPanel: the last games of the wheels from LOG_GAMES_2, the wheel chosen with the
//    filter selector (its value, a pattern, is bound).
// Neither shows a wait box, and neither looks at the station that the overview chose.
//
// Threads: as TLogBase; the stations' rows come in on the DB thread and are settled on the draw
// thread.
#include "menu/logs/TLogBase.h"

#include <cstdint>
#include <memory>
#include <string>

class TJackpotHistoryLog : public TLogBase {
public:
    TJackpotHistoryLog(gcn::Container* parent, int x, int y, int width, int height);
    ~TJackpotHistoryLog() override;

    int BuildQuery(bool forced) override;
    void SetCaptions() override;
    // The stations of the current row's jackpot state, read again; with no row (or no JACKPOT_ID)
    // the stations' query is cleared and their grid keeps what it showed.
    void LoadClients();

    // The time text of LAST_UPDATE as both queries select it.
    static std::string LastUpdateText();

    // ---- inspection
    TDBGrid* GetClientsGrid() const { return mpClientsGrid.get(); }
    TDBDataSet* GetClientsDataSet() const { return mpClientsDataSet.get(); }
    // Stations' reads handed to the database, and those that came in, failed or gave way to a newer one.
    uint64_t GetClientReadsStarted() const { return mClientsStarted; }
    uint64_t GetClientReadsSettled() const { return mClientsSettled; }

private:
    struct Life;
    void ClientsDone(int status);

    std::unique_ptr<TDBDataSet> mpClientsDataSet;
    std::unique_ptr<TDBGrid> mpClientsGrid;
    std::shared_ptr<Life> mLife;
    uint64_t mClientsStarted = 0;
    uint64_t mClientsSettled = 0;
};

class TGamesLogPanel : public TLogBase {
public:
    TGamesLogPanel(gcn::Container* parent, int x, int y, int width, int height);

    int BuildQuery(bool forced) override;
    void SetCaptions() override;
};
