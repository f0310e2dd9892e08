/*
 * One viewer class runs four log pages that differ only in a constant record of texts, type ids
 * and filter settings; the panel classes at the end just pass their record to the shared
 * constructor. The selector's ids are the values of mFilter, and BuildQuery and TitleText must
 * read them alike, or the title would name other rows than the grid lists. Each BuildQuery hands
 * over the SQL with its bound values and then renews the title.
 */
#include "menu/logs/LogTableViewers.h"

#include "gui/comp/TDBGrid.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "menu/logs/LogSql.h"

namespace {

// Leaves out 1024 to 1279, 1280 to 1535 and 2560 to 2815, which the SAS, ticket and operator
// records below select, and two single ids. 1536 to 1791 stays in, so those rows show both here
// and in the ticket log.
const LogTableFamily kEventLogFamily = {
    908,
    "Event log",
    " where log.LOG_TYPE_ID <> 100602 and log.log_type_id <> 100601 and (log.log_type_id < 1280 or "
    "log.log_type_id > 1535)and (log.log_type_id < 1024 or log.log_type_id > 1279)and (log.log_type_id < 2560 or "
    "log.log_type_id > 2815)",
    "events for ",
    " [ Showing ALL events - Filter is OFF ]",
    3,
    true,
};

// The outer parentheses hold both ranges together: BuildQuery appends an "and" to this text, which
// would otherwise bind to the second range alone.
const LogTableFamily kTicketsLogFamily = {
    931,
    "Ticket log",
    " where ((log.log_type_id >= 1280 and log.log_type_id <= 1535) or (log.log_type_id >= 1536 and "
    "log.log_type_id <= 1791))",
    "TICKETS for ",
    " [ Showing ALL TICKETS - Filter is OFF ]",
    1,
    false,
};

const LogTableFamily kOperatorLogFamily = {
    932,
    "Operator activity log",
    " where log.log_type_id >= 2560 and log.log_type_id <= 2815",
    "ACTIVITY on ",
    " [ Showing ACTIVITY on ALL PLATFORMS - Filter is OFF ]",
    1,
    false,
};

const LogTableFamily kSasLogFamily = {
    930,
    "SAS log",
    " where log.log_type_id >= 1024 and log.log_type_id <= 1279",
    "SAS events for ",
    " [ Showing ALL SAS events - Filter is OFF ]",
    1,
    false,
};

} // namespace

// Keeps a reference to the record, not a copy, so the record must outlive the viewer; the four
// above last as long as the program.
TLogTableViewer::TLogTableViewer(gcn::Container* parent, int x, int y, int width, int height,
                                 const LogTableFamily& family)
    : TLogBase(parent, x, y, width, height), mFamily(family)
{
    mShowWaitMessage = false;
    mPayStepsFilter = true;
    // The title in the filter-0 form until the first show.
    mpTitle->SetText(logsql::TitleWithFilter(Text(family.titleId, family.titleDefault),
                                             logsql::OnlyPlatform(family.onlyPhraseMiddle, mPlatform),
                                             PlayerKeyboard()),
                     0);
    // Only the event log opens on all rows; the other three open on the station's own rows.
    mFilter = family.wheelsAndPlatforms ? family.allFilter : 0;
    if (family.wheelsAndPlatforms) {
        mpFilterSelector->AddItem("Show ALL", "", 3);
        mpFilterSelector->AddItem("Only PLATF. " + mPlatform, "", 0);
        mpFilterSelector->AddItem("Only Game", "", 1);
        mpFilterSelector->AddItem("All Platf.", "", 2);
    } else {
        mpFilterSelector->AddItem("Only PLATF. " + mPlatform, "", 0);
        mpFilterSelector->AddItem("Show ALL", "", 1);
    }
    mpFilterSelector->SelectValue("", mFilter);
    mpGrid->AddSimpleColumn(Text(801, "Time"), "LOG_TIME", 180, 0, false);
    mpGrid->AddSimpleColumn(Text(807, "Client"), "CLIENT", 102, 0, false);
    mpGrid->AddSimpleColumn(Text(808, "Message"), "LOG_MESSAGE", -1, 0, false);
    // Counts from 0, so 2 is the message; SetColumnCaption below counts the same columns from 1.
    ShowWholeTextOf(2);
}

std::string TLogTableViewer::TitleText() const
{
    // Id 1 means the wheels in the event log but everything in the other three, so ids 1 and 2
    // count as special only together with the family's flag.
    std::string phrase;
    if (mFilter == 0)
        phrase = logsql::OnlyPlatform(mFamily.onlyPhraseMiddle, mPlatform);
    else if (mFamily.wheelsAndPlatforms && mFilter == 1)
        phrase = " [ Showing only events for WHEELs ]";
    else if (mFamily.wheelsAndPlatforms && mFilter == 2)
        phrase = " [ Showing events for ALL PLATFORMS ]";
    else
        phrase = mFamily.allPhrase;
    return logsql::TitleWithFilter(Text(mFamily.titleId, mFamily.titleDefault), phrase, PlayerKeyboard());
}

int TLogTableViewer::BuildQuery(bool /*forced*/)
{
    // typeSelection has to bring the "where", since the filters below add only an "and".
    std::string sql = "select " + logsql::TimeText("LOG.LOG_TIME") + " as LOG_TIME," +
                      logsql::ClientName("LOG.CLIENT_IP") + " LOG.LOG_MESSAGE," + " LOG.LOG_ID" + " from  LOG" +
                      mFamily.typeSelection;
    std::vector<TDBDataSet::Param> values;
    if (mFilter == 0) {
        // The station's own id, bound and compared as it is ("_" and "%" in it are plain characters).
        sql += " and log.CLIENT_IP = ?";
        values.emplace_back(mClientId);
    } else if (mFamily.wheelsAndPlatforms && mFilter == 1) {
        sql += " and (log.CLIENT_IP like 'WHEEL_%' or log.CLIENT_IP like 'LADY_%')";
    } else if (mFamily.wheelsAndPlatforms && mFilter == 2) {
        sql += " and (log.CLIENT_IP like 'TERMINAL_%' or log.CLIENT_IP like 'PLATFORM_%')";
    }
    sql += " order by log.LOG_ID descending";
    mpDataSet->SetSQL(sql);
    mpDataSet->SetParams(std::move(values));
    mpTitle->SetText(TitleText(), 0);
    return 0;
}

void TLogTableViewer::SetCaptions()
{
    TLogBase::SetCaptions();
    mpTitle->SetText(TitleText(), 0);
    mpGrid->SetColumnCaption(1, Text(801, "Time"));
    mpGrid->SetColumnCaption(2, Text(807, "Client"));
    mpGrid->SetColumnCaption(3, Text(808, "Message"));
}

TEventLogPanel::TEventLogPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TLogTableViewer(parent, x, y, width, height, kEventLogFamily)
{
}

TTicketsLog::TTicketsLog(gcn::Container* parent, int x, int y, int width, int height)
    : TLogTableViewer(parent, x, y, width, height, kTicketsLogFamily)
{
}

TOperatorLog::TOperatorLog(gcn::Container* parent, int x, int y, int width, int height)
    : TLogTableViewer(parent, x, y, width, height, kOperatorLogFamily)
{
}

TSASLog::TSASLog(gcn::Container* parent, int x, int y, int width, int height)
    : TLogTableViewer(parent, x, y, width, height, kSasLogFamily)
{
}
