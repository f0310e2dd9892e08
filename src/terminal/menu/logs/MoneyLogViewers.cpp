/*
 * Builds the SQL, titles and grid columns of three pages: credit transfers, parameter changes and
 * money in and out. Each constructor sets mFilter, fills the selector with the ids it can take and
 * adds columns whose field names must match the aliases in the page's query. BuildQuery turns
 * mFilter into a where clause with bound values, hands both to mpDataSet and then renews the
 * title, so that title and rows follow the same filter. SetCaptions sets the texts again by column
 * number, so a column that is added or moved has to be followed there.
 */
#include "menu/logs/MoneyLogViewers.h"

#include "gui/comp/TDBGrid.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "menu/logs/LogSql.h"

#include <vector>

namespace {

// The names of a client column of the credit log ("Remote Admin", the money transfers and
// "Playboard n" in mixed case), as one case expression without its alias.
std::string CreditClientName(const std::string& c, const char* indent)
{
    // The indent also separates words: some callers end their text in "then" with no blank after
    // it, so it must start with one.
    const std::string i = indent;
    return i + "case when " + c + " = '192.168.0.254' then 'WHEEL'" + i + "     when " + c +
           " = 'DB' then 'DATABASE'" + i + "     when " + c + " = '192.168.0.253' then 'Remote Admin'" + i +
           "     when " + c + " = 'MONEY_IN' then 'Money Transfer'" + i + "     when " + c +
           " = 'MONEY_OUT' then 'Money Transfer'" + i + "     when " + c + " like '192.168.0.%' and " + c +
           " <> '192.168.0.254' and " + c + " <> '192.168.0.253' and " + c + " <> '192.168.0.0' then replace(" + c +
           ", '192.168.0.', 'Playboard ')" + i + "     else replace(" + c + ", '_', ' ')" + i + "end";
}

// The select over credit_transfers without where or order, which BuildQuery appends. The subject
// is the receiver when RARAVIZE pays, else the sender if it is a TERMINAL_ or PLATFORM_ id, else
// the receiver if that is one, else both ids side by side. A transfer between two such stations is
// therefore listed under the sender.
std::string CreditSourceSql()
{
    // The transaction type follows the direction: from RARAVIZE is a win, from a station to
    // RARAVIZE a bet, and from a station to elsewhere a payout if MONEY_OUT made it, otherwise
    // null, as that inner case has no else. With any other sender, MONEY_IN makes it a pay-in, and
    // the rest show the sender's id.
    return std::string("select game_id as GAME_NUMBER,") + CreditClientName("client_ip", "      ") +
           " as TRANSACTION_MADE_BY,"
           "       case when (from_ip='RARAVIZE') then " +
           CreditClientName("to_ip", "              ") +
           "           when (from_ip like 'TERMINAL_%' or from_ip like 'PLATFORM_%' ) then" +
           CreditClientName("from_ip", "              ") +
           "           when (to_ip like 'TERMINAL_%' or to_ip like 'PLATFORM_%') then" +
           CreditClientName("to_ip", "             ") +
           "           else from_ip||' '||to_ip"
           "       end as SUBJECT_STRING,"
           "       case "
           "            when (from_ip='RARAVIZE') then '   WIN'"
           "            when (from_ip like 'TERMINAL_%' or from_ip like 'PLATFORM_%') then"
           "                 case to_ip"
           "                      when 'RARAVIZE' then 'BET'"
           "                      else"
           "                          case client_ip"
           "                               when 'MONEY_OUT' then 'Payout'"
           "                          end"
           "                 end"
           "            else"
           "                case client_ip"
           "                     when 'MONEY_IN' then 'Payin'"
           "                     else replace(from_ip, '_', ' ')"
           "                end"
           "       end as TRANSACTION_TYPE,"
           "       cast (cast(CREDIT_VALUE as NUMERIC(18,0)) as varchar(15)) as CREDIT_VALUE,"
           "       case credit_type"
           "            when 11 then cast ('Cashable credit' as varchar(15))"
           "            when 12 then cast ('Non-restricted credit' as varchar(21))"
           "            when 10 then cast ('Restricted credit' as varchar(17))"
           "            when 13 then cast ('Fichas' as varchar(6))"
           "            when 14 then cast ('Reserva' as varchar(7))"
           "            when 15 then cast ('Banco' as varchar(5))"
           "            else cast ('Unknown credit type' as varchar(19))"
           "       end as CREDIT_TYPE,"
           "       CT_ID, " +
           logsql::TimeText("time_stamp") + " as OPERATION_TIME" + " from credit_transfers";
}

// One row of the money kinds: a code or a range, and the kind for IN and for OUT.
struct MoneyKind {
    // Both ends belong to the range; equal ends make a row for a single code.
    int from;
    int to;
    // Both names are pasted between single quotes in the SQL, so neither may hold a quote.
    const char* in;
    const char* out;
};

// No two rows overlap, so their order does not change the result. A code without a row, such as
// 1007, falls to the else in TransactionTypeSql and shows the bare operation type, IN or OUT.
const MoneyKind kMoneyKinds[] = {
    {1001, 1001, "PayIN AdminKey Restricted", "Handpay Restricted"},
    {1002, 1002, "PayIN AdminKey Cashable", "Handpay Cashable"},
    {1003, 1003, "PayIN AFT Restricted", "PayOUT AFT Restricted"},
    {1004, 1004, "PayIN AFT Cashable", "PayOUT AFT Cashable"},
    {1005, 1005, "PayIN Ticket Restricted", "PayOUT Ticket Restricted"},
    {1006, 1006, "PayIN Ticket Cashable", "PayOUT Ticket Cashable"},
    {1009, 1009, "PayIN AdminKey Non-Restricted", "Handpay Non-Restricted"},
    {1011, 1011, "PayIN AFT Non-Restricted", "PayOUT AFT Non-Restricted"},
    {1013, 1013, "PayIN Ticket Non-Restricted", "PayOUT Ticket Non-Restricted"},
    {2000, 2026, "PayIN Bill", "PayOUT Bill"},
    {3000, 3014, "PayIN Coin", "PayOUT Coin"},
};

// Writes one "when" line per row for the case that TransactionTypeSql opens and closes. For
// pay-ins, 1002 gives "when (MONETARY.MON_C_ID=1002) then 'PayIN AdminKey Cashable'", and the bill
// row tests >=2000 and <=2026.
std::string MoneyKindLines(bool in)
{
    std::string lines;
    for (const MoneyKind& k : kMoneyKinds) {
        // Both branches leave their parenthesis open; the line after them closes it.
        if (k.from == k.to)
            lines += "            when (MONETARY.MON_C_ID=" + std::to_string(k.from);
        else
            lines += "            when (MONETARY.MON_C_ID>=" + std::to_string(k.from) + " and MONETARY.MON_C_ID<=" +
                     std::to_string(k.to);
        lines += std::string(") then '") + (in ? k.in : k.out) + "'";
    }
    return lines;
}

} // namespace

// ---------------------------------------------------------------- credit log

TCreditLogPanel::TCreditLogPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TLogBase(parent, x, y, width, height)
{
    mShowWaitMessage = false;
    mPayStepsFilter = true;
    // Set before TitleText and SelectValue, which both read it.
    mFilter = 0;
    mpTitle->SetText(TitleText(), 0);
    mpFilterSelector->AddItem("Only PLATF. " + mPlatform, "", 0);
    mpFilterSelector->AddItem("Show ALL", "", 1);
    mpFilterSelector->SelectValue("", mFilter);
    // The number after the width is guichan's alignment: 0 left, 1 centre, 2 right. The field
    // names are the aliases in CreditSourceSql.
    mpGrid->AddSimpleColumn(Text(807, "Platform"), "SUBJECT_STRING", 180, 0, false);
    mpGrid->AddSimpleColumn(Text(801, "Time"), "OPERATION_TIME", 180, 0, false);
    mpGrid->AddSimpleColumn(Text(802, "Game ID"), "GAME_NUMBER", 120, 2, false);
    mpGrid->AddSimpleColumn(Text(803, "Tr. made by"), "TRANSACTION_MADE_BY", 144, 0, false);
    mpGrid->AddSimpleColumn(Text(804, "Tr. type"), "TRANSACTION_TYPE", 120, 1, false);
    mpGrid->AddSimpleColumn(Text(805, "Credit type"), "CREDIT_TYPE", 144, 1, false);
    mpGrid->AddSimpleColumn(Text(806, "Value") + " [" + Text(709, "Credit") + "]", "CREDIT_VALUE", -1, 1, false);
}

std::string TCreditLogPanel::TitleText() const
{
    const std::string phrase = mFilter == 0 ? " [ Showing only CREDITS for PLATFORM " + mPlatform + " ]"
                                            : std::string(" [ Showing ALL CREDIT events - Filter is OFF ]");
    return logsql::TitleWithFilter(Text(903, "Credit log"), phrase, PlayerKeyboard());
}

int TCreditLogPanel::BuildQuery(bool /*forced*/)
{
    std::string sql = CreditSourceSql();
    std::vector<TDBDataSet::Param> values;
    if (mFilter == 0) {
        // The station can stand on either side: a bet has it as the sender, a win as the receiver.
        // Testing one side alone would lose half of its game. The id is bound twice, once for each
        // mark.
        sql += " where (from_ip = ? or to_ip = ?)";
        values = {mClientId, mClientId};
    }
    // CT_ID is in the select list for this order; no column shows it.
    sql += " order by CT_ID descending";
    mpDataSet->SetSQL(sql);
    mpDataSet->SetParams(std::move(values));
    mpTitle->SetText(TitleText(), 0);
    return 0;
}

void TCreditLogPanel::SetCaptions()
{
    TLogBase::SetCaptions();
    mpTitle->SetText(TitleText(), 0);
    // Columns count from 1 here, in the order the constructor added them.
    mpGrid->SetColumnCaption(1, Text(807, "Platform"));
    mpGrid->SetColumnCaption(2, Text(801, "Time"));
    mpGrid->SetColumnCaption(3, Text(802, "Game ID"));
    mpGrid->SetColumnCaption(4, Text(803, "Tr. made by"));
    mpGrid->SetColumnCaption(5, Text(804, "Tr. type"));
    mpGrid->SetColumnCaption(6, Text(805, "Credit type"));
    mpGrid->SetColumnCaption(7, Text(806, "Value") + " [" + Text(709, "Credit") + "]");
}

// ---------------------------------------------------------------- parameter log

TParamLogPanel::TParamLogPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TLogBase(parent, x, y, width, height)
{
    mShowWaitMessage = false;
    mPayStepsFilter = true;
    // The opening title names the station although the filter starts at 3; the first BuildQuery
    // replaces it with TitleText's.
    mpTitle->SetText(logsql::TitleWithFilter(Text(905, "Parameter changes log"),
                                             " [ Showing only changes on PLATFORM " + mPlatform + " ]",
                                             PlayerKeyboard()),
                     0);
    // 3 has no case of its own in TitleText or BuildQuery: it takes their default branch, which
    // shows all changes.
    mFilter = 3;
    // The list order is not the id order; the last argument is what mFilter holds.
    mpFilterSelector->AddItem("Show ALL", "", 3);
    mpFilterSelector->AddItem("Only PLATF. " + mPlatform, "", 0);
    mpFilterSelector->AddItem("Only Game", "", 1);
    mpFilterSelector->AddItem("All Platf.", "", 2);
    mpFilterSelector->SelectValue("", mFilter);
    mpGrid->AddSimpleColumn(Text(801, "Time"), "OP_TIME", 180, 0, false);
    mpGrid->AddSimpleColumn(Text(807, "Client"), "CLIENT", 102, 0, false);
    mpGrid->AddSimpleColumn(Text(808, "Message"), "P_MESSAGE", -1, 0, false);
    ShowWholeTextOf(2);
}

std::string TParamLogPanel::TitleText() const
{
    std::string phrase;
    switch (mFilter) {
    case 0: phrase = " [ Showing changes for PLATFORM " + mPlatform + " ]"; break;
    case 1: phrase = " [ Showing only changes for GAME parameters ]"; break;
    case 2: phrase = " [ Showing changes for all PLATFORMS ]"; break;
    default: phrase = " [ Showing ALL PARAMETER CHANGES - Filter is OFF ]"; break;
    }
    return logsql::TitleWithFilter(Text(905, "Parameter changes log"), phrase, PlayerKeyboard());
}

int TParamLogPanel::BuildQuery(bool /*forced*/)
{
    std::string sql = "select " + logsql::TimeText("LOG_PARAM_C.RES_OP_TIME") +
                      " as OP_TIME,"
                      "           case when LOG_PARAM_C.RES_CLIENT_IP = '192.168.0.254' then 'WHEEL'"
                      "                when LOG_PARAM_C.RES_CLIENT_IP = 'DB' then 'DATABASE'"
                      "                when LOG_PARAM_C.RES_CLIENT_IP = '192.168.0.0' then 'RARAVIZE'"
                      "                when LOG_PARAM_C.RES_CLIENT_IP = '192.168.0.253' then 'REMOTE ADMIN'"
                      "                when LOG_PARAM_C.RES_CLIENT_IP like '192.168.0.%' and "
                      "LOG_PARAM_C.RES_CLIENT_IP <> '192.168.0.254' and LOG_PARAM_C.RES_CLIENT_IP <> '192.168.0.253' "
                      "and LOG_PARAM_C.RES_CLIENT_IP <> '192.168.0.0' then replace(LOG_PARAM_C.RES_CLIENT_IP, "
                      "'192.168.0.', 'PLAYBOARD ')"
                      "                else replace(LOG_PARAM_C.RES_CLIENT_IP, '_', ' ') end as CLIENT,"
                      "            LOG_PARAM_C.RES_MESSAGE as P_MESSAGE"
                      "            from LOG_PARAM_C(1000)";
    std::vector<TDBDataSet::Param> values;
    switch (mFilter) {
    case 0: {
        // "Playboard 1" and then no further digit: platform 1 does not take the changes of 10 to 19.
        // The prefix is compared as it is (no pattern), whatever the number's text holds.
        const std::string prefix = "Playboard " + mPlatform;
        // For platform 1 the prefix is "Playboard 1", 11 characters, so the substring reads
        // character 12. "Playboard 1 on" has a blank there and is kept; "Playboard 12 on" has a 2
        // and is dropped. A message that is only the prefix is taken by the equality. The cast
        // gives the bound value a type that char_length can measure.
        sql += " where LOG_PARAM_C.RES_CLIENT_IP = ? or RES_MESSAGE = ? or (RES_MESSAGE starting with ? and "
               "substring(RES_MESSAGE from char_length(cast(? as varchar(64))) + 1 for 1) not between '0' and '9')";
        // One value for each question mark, in their order: the client id, then the prefix for the
        // equality, the start and the length.
        values = {mClientId, prefix, prefix, prefix};
        break;
    }
    case 1: sql += " where LOG_PARAM_C.RES_CLIENT_IP like 'WHEEL_%'"; break;
    case 2:
        sql += " where (LOG_PARAM_C.RES_CLIENT_IP like 'TERMINAL_%' or LOG_PARAM_C.RES_CLIENT_IP like 'PLATFORM_%') "
               "and LOG_PARAM_C.RES_CLIENT_IP <> 'WHEEL_1'";
        break;
    // No where clause and no values: the rows of all clients.
    default: break;
    }
    mpDataSet->SetSQL(sql);
    mpDataSet->SetParams(std::move(values));
    mpTitle->SetText(TitleText(), 0);
    return 0;
}

void TParamLogPanel::SetCaptions()
{
    TLogBase::SetCaptions();
    mpTitle->SetText(TitleText(), 0);
    mpGrid->SetColumnCaption(1, Text(801, "Time"));
    mpGrid->SetColumnCaption(2, Text(807, "Client"));
    mpGrid->SetColumnCaption(3, Text(808, "Message"));
}

// ---------------------------------------------------------------- money log

TMoneyLogPanel::TMoneyLogPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TLogBase(parent, x, y, width, height)
{
    mShowWaitMessage = false;
    mPayStepsFilter = true;
    mFilter = 0;
    mpTitle->SetText(TitleText(), 0);
    mpFilterSelector->AddItem("Only PLATF. " + mPlatform, "", 0);
    mpFilterSelector->AddItem("Show ALL", "", 1);
    mpFilterSelector->SelectValue("", mFilter);
    mpGrid->AddSimpleColumn(Text(801, "Time"), "OP_TIME", 180, 0, false);
    mpGrid->AddSimpleColumn(Text(807, "Client"), "STATION", 102, 2, false);
    // This is the column SetColumnLocalDecimal(3) means, counted from 1; if it moves, that number
    // has to move with it.
    mpGrid->AddSimpleColumn(Text(814, "Money value"), "MONEY_VALUE", 144, 2, false);
    mpGrid->AddSimpleColumn(Text(815, "Currency"), "CURRENCY", 80, 0, false);
    mpGrid->AddSimpleColumn(Text(816, "Assigned credit"), "ASSIGNED_CREDIT", 144, 2, false);
    mpGrid->AddSimpleColumn(Text(804, "Transaction type"), "TRANSACTION_TYPE", 210, 0, false);
    mpGrid->AddSimpleColumn(Text(813, "Status"), "STATUS", -1, 1, false);
    // The query gives the money value as a text ("100.00"): shown with the decimal separator of the
    // station's other figures.
    mpGrid->SetColumnLocalDecimal(3);
}

std::string TMoneyLogPanel::TitleText() const
{
    const std::string phrase = mFilter == 0 ? " [ Showing only logs for PLATFORM " + mPlatform + " ]"
                                            : std::string(" [ Showing ALL logs - Filter is OFF ]");
    return logsql::TitleWithFilter(Text(904, "Money log"), phrase, PlayerKeyboard());
}

// One select-list item, ending in a comma because more items follow. It reads PAYIN_Q, so it works
// only in a query with BuildQuery's joins. For IN the command's sender comes before the money
// kind: sender X_1 with code 1002 gives "PayIN X 1 Cashable", while without a sender the same code
// gives "PayIN AdminKey Cashable". An operation type other than IN, OUT and UNP is shown as it is.
std::string TMoneyLogPanel::TransactionTypeSql()
{
    // A pay-in a command of the queue booked (a back office's) is named by the command's sender:
    // it is attendant money as a key's pay-in is, and no key was there.
    return " case MONETARY.MON_OPERATION_TYPE"
           "  when 'IN' then"
           "            case"
           "            when PAYIN_Q.CMD_FROM is not null then 'PayIN ' || replace(PAYIN_Q.CMD_FROM, '_', ' ') ||"
           "                 case MONETARY.MON_C_ID when 1001 then ' Restricted' when 1002 then ' Cashable'"
           "                      when 1009 then ' Non-Restricted' else '' end"
           "            else"
           "            case " +
           MoneyKindLines(true) +
           "            else MONETARY.MON_OPERATION_TYPE"
           "            end"
           "            end"
           "  when 'OUT' then "
           "            case " +
           MoneyKindLines(false) +
           "            else MONETARY.MON_OPERATION_TYPE"
           "            end"
           // A coin or note a device took on a channel the station does not take: in the box, no credit.
           "  when 'UNP' then"
           "            case"
           "            when (MONETARY.MON_C_ID>=3000 and MONETARY.MON_C_ID<=3999) then 'Coin accepted not paid'"
           "            when (MONETARY.MON_C_ID>=2000 and MONETARY.MON_C_ID<=2999) then 'Bill accepted not paid'"
           "            else 'Accepted not paid'"
           "            end"
           "  else MONETARY.MON_OPERATION_TYPE"
           " end as TRANSACTION_TYPE,";
}

int TMoneyLogPanel::BuildQuery(bool /*forced*/)
{
    // The money value is the count times the conversion's value, with two decimals: 5 at 0.20
    // gives "1.00". The outer joins keep records that have no conversion, whose value and currency
    // are then null, and those that no command booked. The test for PAYIN stands in the join and
    // not in a where, which would drop every record without such a command. A CONFIRMED of 0 reads
    // Error, anything else OK.
    std::string sql = "select " + logsql::TimeText("MONETARY.MON_OPERATION_TIME") +
                      " as OP_TIME,"
                      " cast ((cast (MONETARY.MON_MONEY_VALUE*MONETARY_CONVERSION.MON_VALUE as NUMERIC(18,2))) as "
                      "varchar(18)) as MONEY_VALUE,"
                      " MONETARY_CONVERSION.MON_CURRENCY as CURRENCY,"
                      " cast(CAST(MONETARY.MON_CREDIT_VALUE AS NUMERIC(18,0))as varchar(15)) as ASSIGNED_CREDIT," +
                      TransactionTypeSql() +
                      " case MONETARY.CONFIRMED"
                      "  when 0 then cast('Error' as varchar(5))"
                      "  else cast('OK' as varchar(2))"
                      " end as STATUS,"
                      " MONETARY.MON_ID,"
                      "           case when MONETARY.CLIENT_IP = '192.168.0.253' then 'REMOTE ADMIN'"
                      "                when MONETARY.CLIENT_IP like '192.168.0.%' and MONETARY.CLIENT_IP <> "
                      "'192.168.0.254' and MONETARY.CLIENT_IP <> '192.168.0.253' and MONETARY.CLIENT_IP <> "
                      "'192.168.0.0' then replace(MONETARY.CLIENT_IP, '192.168.0.', 'Playboard ')"
                      "                else replace(MONETARY.CLIENT_IP, '_', ' ')"
                      "       end as STATION"
                      " from MONETARY"
                      " left outer join MONETARY_CONVERSION on MONETARY.MON_C_ID=MONETARY_CONVERSION.MON_C_ID"
                      " left outer join COMMAND_EXECUTIONS PAYIN_E on PAYIN_E.SETTLE_MON_ID=MONETARY.MON_ID"
                      " left outer join COMMAND_QUEUE PAYIN_Q on PAYIN_Q.CMD_ID=PAYIN_E.CMD_ID and "
                      "PAYIN_Q.CMD_NAME='PAYIN'";
    std::vector<TDBDataSet::Param> values;
    if (mFilter == 0) {
        // A money record has one client, so one value is enough, unlike the two sides of a credit
        // transfer.
        sql += " where MONETARY.CLIENT_IP = ?";
        values = {mClientId};
    }
    // Sorted by the record's id, as OP_TIME is only a text made for display.
    sql += " order by MONETARY.MON_ID descending";
    mpDataSet->SetSQL(sql);
    mpDataSet->SetParams(std::move(values));
    mpTitle->SetText(TitleText(), 0);
    return 0;
}

void TMoneyLogPanel::SetCaptions()
{
    TLogBase::SetCaptions();
    mpTitle->SetText(TitleText(), 0);
    // The same seven columns in the constructor's order, counted from 1.
    mpGrid->SetColumnCaption(1, Text(801, "Time"));
    mpGrid->SetColumnCaption(2, Text(807, "Client"));
    mpGrid->SetColumnCaption(3, Text(814, "Money value"));
    mpGrid->SetColumnCaption(4, Text(815, "Currency"));
    mpGrid->SetColumnCaption(5, Text(816, "Assigned credit"));
    mpGrid->SetColumnCaption(6, Text(804, "Transaction type"));
    mpGrid->SetColumnCaption(7, Text(813, "Status"));
}
