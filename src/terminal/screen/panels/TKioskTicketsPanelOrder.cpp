// The kiosk order's way to the database: one task for the whole order, its outcome back on the
// main thread, and the delayed clear after an order.
#include "screen/panels/TKioskTicketsPanel.h"

#include "db/RollbackTransaction.h"
#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/master/RNGData.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "screen/panels/TKioskEndPanel.h"

#include <mutex>

namespace kioskorder {

// What the last call of an order gave back.
struct OrderResult {
    // Stays -1 until a call answers. StoreOrder takes no id below 1 for a ticket, so one left
    // untouched counts as a refusal.
    int ticketId = -1;
    std::string keyword;
    std::string status;
};

// A copy of the order for the DB thread.
struct OrderJob {
    struct Ticket {
        int skipSpins = 0;
        int spins = 0;
        TRaravizeDBSrv::KioskAmounts amounts;
    };
    std::string wheelId;
    std::string clientId;
    std::string currency;
    std::string feeShare;
    int jackpotMask = 0;
    std::vector<Ticket> tickets;
};

// DB thread: the tickets one after the other in the task's transaction. A ticket the procedure
// refuses or answers without a row rolls the whole order back.
OrderResult StoreOrder(TRaravizeDBSrv* provider, const OrderJob& job)
{
    OrderResult last;
    std::string keyword;   // empty: the first ticket opens the order
    for (size_t i = 0; i < job.tickets.size(); ++i) {
        const OrderJob::Ticket& t = job.tickets[i];
        // Fresh for each ticket: an answer left over from the ticket before could otherwise pass
        // the test below when this call brings nothing back.
        OrderResult r;
        const int status = provider->CreateKioskTicket(keyword, job.wheelId, t.skipSpins, t.spins, job.clientId,
                                                       t.amounts, job.currency, job.jackpotMask, job.feeShare,
                                                       r.ticketId, r.keyword, r.status);
        // A zero result alone is not enough. The id and the keyword are tested too, since a call
        // that found no row can leave them at -1 and empty.
        if (status != 0 || r.ticketId <= 0 || r.keyword.empty()) {
            Logf(LOG_ERROR, 0, "Kiosk order: ticket %zu of %zu refused (result %d, ticket %d, status '%s')", i + 1,
                 job.tickets.size(), status, r.ticketId, r.status.c_str());
            throw RollbackTransaction("kiosk order refused");
        }
        // Handed to the next call: with three tickets the first goes out with an empty keyword,
        // the second with the first's answer and the third with the second's. The caller gets the
        // last answer alone.
        keyword = r.keyword;
        last = r;
    }
    return last;
}

} // namespace kioskorder

// The order's outcome, shared by the panel and the task's completion.
struct TKioskTicketsPanel::Outcome {
    // Guards the fields below: the completion fills them while OnOrderSettled may be reading them
    // on the main thread.
    std::mutex mutex;
    bool settled = false;
    TaskOutcome outcome = TaskOutcome::NotKnownYet;
    kioskorder::OrderResult result;
};

void TKioskTicketsPanel::OnTicketConfirmation()
{
    // Refuses silently while an order is under way, while a stored one is not yet emptied, and
    // when there is nothing to store.
    if (mPending || mPlaced || mOrder.Count() == 0)
        return;
    auto* db = dynamic_cast<TDBManager*>(GetModule(&Shared::dbManager));
    if (db == nullptr) {
        Logf(LOG_ERROR, 0, "Kiosk order: no database manager");
        OnOrderFailed();
        return;
    }
    // All the task needs is copied here, before it is submitted, so later changes to mOrder or the
    // settings do not reach the database calls. With no current wheel the wheel id goes out empty.
    kioskorder::OrderJob job;
    if (auto* wheels = dynamic_cast<TRNGManager*>(GetModule(&Shared::rngManager)))
        if (RNGDataPtr wheel = wheels->GetCurrentInstance())
            job.wheelId = wheel->GetId();
    if (wsfwk_sdl2::TAppParam* client = gApplication != nullptr ? gApplication->GetParam("Client_ID", 15) : nullptr;
        client != nullptr && !client->IsNull())
        job.clientId = client->AsString();
    if (job.clientId.empty() && gApplication != nullptr)
        job.clientId = gApplication->GetAppId();   // the station's own id when no client id is set
    job.currency = GetCurrency();
    job.feeShare = mOrder.FeeShareText();
    job.jackpotMask = mOrder.JackpotMask();
    for (int m = 0; m < mOrder.Count(); ++m) {
        const TKioskOrder::Combination& c = mOrder.At(m);
        job.tickets.push_back(kioskorder::OrderJob::Ticket{c.skipSpins, c.spins, TKioskOrder::TicketAmounts(c)});
    }
    Logf(LOG_INFO, 0, "Kiosk order: %zu tickets, total %lld cents, jackpot mask %d", job.tickets.size(),
         static_cast<long long>(mOrder.TotalCents()), job.jackpotMask);

    // Held by both the panel and the completion: if the panel lets go first, the completion still
    // has a valid object to write to.
    auto pending = std::make_shared<Outcome>();
    mPending = pending;
    UpdateConfirm();
    db->Submit<TRaravizeDBSrv, kioskorder::OrderResult>(
        [job = std::move(job)](TRaravizeDBSrv* provider, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            return kioskorder::StoreOrder(provider, job);
        },
        kioskorder::OrderResult{},
        [pending](TaskOutcome outcome, const kioskorder::OrderResult& result) {
            {
                std::lock_guard<std::mutex> lock(pending->mutex);
                pending->settled = true;
                pending->outcome = outcome;
                pending->result = result;
            }
            if (gApplication != nullptr)
                gApplication->PostAction(kSettledAction, nullptr, wsfwk_sdl2::AHT_MAIN);
        });
}

void TKioskTicketsPanel::OnOrderSettled()
{
    if (!mPending)
        return;
    TaskOutcome outcome = TaskOutcome::NotKnownYet;
    kioskorder::OrderResult result;
    {
        // The result is copied out and the lock released before mPending.reset() below, since that
        // may destroy the outcome together with its mutex.
        std::lock_guard<std::mutex> lock(mPending->mutex);
        if (!mPending->settled)
            return;
        outcome = mPending->outcome;
        result = mPending->result;
    }
    mPending.reset();
    // Set before UpdateConfirm, so the button is updated with the new state in place. After a
    // commit, OnTicketConfirmation refuses further orders through this flag.
    mPlaced = outcome == TaskOutcome::Committed;
    UpdateConfirm();
    if (outcome != TaskOutcome::Committed) {
        Logf(LOG_ERROR, 0, "Kiosk order: not stored (%s); the order and the bets stay", TaskOutcomeName(outcome));
        OnOrderFailed();
        return;
    }

    Hide();
    if (mpEndPanel)
        mpEndPanel->ShowOrder(result.keyword, kSummaryMs);
    // Keyword, ticket id and status joined by semicolons, for example "AB12;57;OK-Order placed
    // (not valid until paid)". TLastGames splits the text at its first two semicolons.
    mOrderText = result.keyword + ";" + std::to_string(result.ticketId) + ";" + result.status + kOrderPlaced;
    Logf(LOG_INFO, 0, "Kiosk order placed: %s", mOrderText.c_str());
    if (gApplication == nullptr)
        return;
    gApplication->PostAction("OnKioskTicketScreenshot", const_cast<char*>(mOrderText.c_str()), wsfwk_sdl2::AHT_ANY);
    // The delay leaves the chips on the board while the screenshot is taken; clearing at once
    // could empty the board first.
    auto* task = new wsfwk_sdl2::TtthMemberLarge<TKioskTicketsPanel>(
        this, &TKioskTicketsPanel::OnDelayedClearChips, kClearDelayMs, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
        nullptr, "TKioskTicketsPanel::OnDelayedClearChips, 3500");
    mClearTasks.push_back(gApplication->AddTask(task, 0));
}

// Reached when no database manager is found and when the outcome is anything but Committed. It
// leaves mOrder alone, so the player can confirm the same order again.
void TKioskTicketsPanel::OnOrderFailed()
{
    ShowMessage("ORDER NOT PLACED", "The order could not be stored.", "Please try again or call the attendant.",
                5000);
}

void TKioskTicketsPanel::OnDelayedClearChips(wsfwk_sdl2::TTimedTaskHandler* task, void* /*data*/)
{
    std::erase(mClearTasks, task);   // the task manager deletes it after this run
    if (gApplication != nullptr)
        gApplication->PostAction("OnKioskTicketClearChips", nullptr, wsfwk_sdl2::AHT_ANY);
    Reset();
}
