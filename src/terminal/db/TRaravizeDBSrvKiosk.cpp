// Kiosk tickets and the minigame history of the roulette provider.
#include "db/TRaravizeDBSrv.h"

#include "db/SqlBind.h"
#include "db/SqlDecimal.h"
#include "fwk/base/TLogManager.h"

using StatementPtr = IBPP::Ptr<IBPP::IStatement>;
using TransactionPtr = IBPP::Ptr<IBPP::ITransaction>;

namespace {

// Builds the call with 59 placeholders once, on first use, and hands out the same string
// afterwards. The count must match the values CreateKioskTicket binds: 5 before the amounts, 51
// amounts and 3 after them.
const std::string& CreateKioskTicketSql()
{
    static const std::string sql = [] {
        std::string text = "select RES_TICKET_ID, RES_ORDER_KEYWORD, RES_TICKET_STATUS from KIOSK_CREATE_TICKET(?";
        // Starts at 2 because the opening text already holds the first placeholder.
        for (int i = 2; i <= 59; ++i)
            text += ", ?";
        return text + ") ";
    }();
    return sql;
}

} // namespace

// Checks every amount and the fee share before Execute is entered, so a refused ticket never
// reaches the database. The values are then bound by a running position, which makes the order of
// the Set calls the order of the procedure's arguments.
int TRaravizeDBSrv::CreateKioskTicket(const std::string& orderKeyword, const std::string& wheelId, int skipSpins,
                                      int spins, const std::string& client, const KioskAmounts& amounts,
                                      const std::string& currency, int jackpotMask, const std::string& feeShare,
                                      int& ticketId, std::string& keywordOut, std::string& ticketStatus)
{
    // The amounts arrive as texts from the order panel; only plain decimal numbers go to the database.
    for (size_t i = 0; i < amounts.size(); ++i)
        if (!SqlDecimal::IsDecimalLiteral(amounts[i])) {
            // The logged number counts from 1 within the amounts: amount 1 is argument 6 of the
            // procedure, amount 51 is argument 56.
            Logf(LOG_ERROR, 0, "Kiosk ticket refused: amount %zu is not a decimal number: '%s'", i + 1,
                 amounts[i].c_str());
            return -4;
        }
    if (!SqlDecimal::IsDecimalLiteral(feeShare)) {
        Logf(LOG_ERROR, 0, "Kiosk ticket refused: fee share is not a decimal number: '%s'", feeShare.c_str());
        return -4;
    }
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            st->Prepare(CreateKioskTicketSql());
            int param = 1;
            if (orderKeyword.empty())
                st->SetNull(param++);            // opens a new order
            else
                st->Set(param++, orderKeyword);
            st->Set(param++, wheelId);
            // A negative skip count is stored as 0, while spins is passed on unchanged.
            st->Set(param++, static_cast<int32_t>(skipSpins > 0 ? skipSpins : 0));
            st->Set(param++, static_cast<int32_t>(spins));
            st->Set(param++, client);
            for (const std::string& amount : amounts)
                st->Set(param++, amount);        // the server reads the text as an exact decimal
            // After the amounts param stands at 57, so currency, jackpot mask and fee share fill
            // 57 to 59.
            st->Set(param++, currency);
            st->Set(param++, static_cast<int32_t>(jackpotMask));
            st->Set(param++, feeShare);
            st->Execute();
            if (st->Fetch()) {
                int32_t id = 0;
                // Get returns true for NULL, so ticketId keeps the caller's value when the row has
                // no id.
                if (!st->Get(1, id))
                    ticketId = id;
                st->Get(2, keywordOut);
                st->Get(3, ticketStatus);
            }
            return 0;
        },
        -4);
}

int TRaravizeDBSrv::SaveMinigameHistory(const std::string& client, int64_t gameIdOnRaravize, int64_t betCredits,
                                        int64_t winCredits, const std::string& resultDescription)
{
    // Both must be 0 to skip the insert: a win of 50 without a bet is still stored. The skip
    // returns the same 0 as a successful insert.
    if (betCredits == 0 && winCredits == 0)
        return 0;
    // Six columns take five bound values, because the database server supplies the timestamp
    // itself.
    return RunBound("insert into MINIGAME_HISTORY(CLIENT_IP, GAMBLE_TIMESTAMP, GAME_ID_ON_RARAVIZE, "
                           "BET_VALUE_CREDITS, WIN_VALUE_CREDITS, RESULT_DESCRIPTION)"
                           "            values(?,current_timestamp, ?, ?, ?, ?)",
                           client, gameIdOnRaravize, betCredits, winCredits, resultDescription)
               ? 0
               : -2;
}
