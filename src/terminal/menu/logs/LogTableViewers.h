#pragma once
// The viewers of the installation's log table: the event log, the ticket log, the operator
// activity log and the SAS log. Each lists the time, the writer and the message of the log rows of
// its type ids, newest first, in one grid page, for the station set by SetPlatformFilter (filter 0,
// the writer's id bound and compared as it is) or for every writer; the event log also for the
// wheels (1) or all stations (2). Their titles ask for PAY, so PAY steps the filter as HELP does.
//
// Threads: as TLogBase.
#include "menu/logs/TLogBase.h"

#include <string>
#include <utility>
#include <vector>

// What tells the four apart.
struct LogTableFamily {
    int titleId;
    const char* titleDefault;
    const char* typeSelection;     // the where clause on the type ids
    const char* onlyPhraseMiddle;  // " [ Showing only <middle>PLATFORM n ]"
    const char* allPhrase;         // the phrase of the filter that shows everything
    int allFilter;                 // that filter's id
    bool wheelsAndPlatforms;       // the event log's filters 1 and 2
};

class TLogTableViewer : public TLogBase {
public:
    int BuildQuery(bool forced) override;
    void SetCaptions() override;

    // The title for the current filter (with the key hint when a player keyboard is configured).
    std::string TitleText() const;

protected:
    TLogTableViewer(gcn::Container* parent, int x, int y, int width, int height, const LogTableFamily& family);

private:
    const LogTableFamily& mFamily;
};

class TEventLogPanel : public TLogTableViewer {
public:
    TEventLogPanel(gcn::Container* parent, int x, int y, int width, int height);
};

class TTicketsLog : public TLogTableViewer {
public:
    TTicketsLog(gcn::Container* parent, int x, int y, int width, int height);
};

class TOperatorLog : public TLogTableViewer {
public:
    TOperatorLog(gcn::Container* parent, int x, int y, int width, int height);
};

class TSASLog : public TLogTableViewer {
public:
    TSASLog(gcn::Container* parent, int x, int y, int width, int height);
};
