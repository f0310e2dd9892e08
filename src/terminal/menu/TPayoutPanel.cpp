#include "menu/TPayoutPanel.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/IAttendantLedger.h"
#include "game/credit/TBalanceManager.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/money/MoneyPanelStandIns.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

TPayoutPanel::TPayoutPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TMenuPanelBase(parent, x, y, width, height)
{
    const gcn::Color white(255, 255, 255);
    AddLabel("Payout", 20, 20, width - 40, 30, white)->setAlignment(gcn::Graphics::CENTER);
    mpAmount = AddLabel("0", 20, 80, width - 40, 40, white);
    mpAmount->setAlignment(gcn::Graphics::CENTER);
    AddButton("btnClear", "Exit", width / 2 - 70, height - 90, 140, 54, &GetBigButtonImages(), "", white);
    mpPayoutEnd = std::make_unique<TPayoutEnd>(parent != nullptr ? parent : this, x, y, width, height);
    mpPayoutEnd->SetVisible(false);
}

TPayoutPanel::~TPayoutPanel() = default;

TPanelBase* TPayoutPanel::GetPayoutEnd() const { return mpPayoutEnd.get(); }

int64_t TPayoutPanel::StartingAmount(TBalanceManager* balance) const
{
    if (balance == nullptr)
        return 0;
    if (!mCashoutAmount)
        return balance->GetCredits().Sum();
    IAttendantLedger* ledger = IAttendantLedger::Of(balance);
    if (ledger == nullptr) {
        Logf(LOG_WARN, 0, "Payout panel: the ledger keeps no cash-out amount");
        return 0;
    }
    return ledger->GetCashoutAmount(true);
}

std::string TPayoutPanel::GetAmountText() const { return mpAmount != nullptr ? mpAmount->getCaption() : std::string(); }

int TPayoutPanel::Show()
{
    auto* client = dynamic_cast<TAnyGameClient*>(GetModule(&Shared::gameClient));
    mAmount = StartingAmount(client != nullptr ? client->GetBalanceManager() : nullptr);
    if (mpAmount != nullptr)
        mpAmount->SetText(std::to_string(mAmount), 0);
    return TMenuPanelBase::Show();
}

void TPayoutPanel::action(const gcn::ActionEvent& event)
{
    if (event.getId() == "btnClear") {
        Hide();
        return;
    }
    TMenuPanelBase::action(event);
}
