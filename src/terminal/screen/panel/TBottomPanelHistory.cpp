// The bottom panel's win-number history, hot and cold numbers, lucky number, player-gone reset and
// credits panel.
//
// Threads: the history reload runs on the draw thread and waits for its database read; the hot and
// cold reload only queues its read on the database thread, which posts "OnHotColdReloaded" for the
// draw thread when it is done. The read shares nothing with the panel but its history copy, held
// by a shared pointer, so a panel destroyed meanwhile is never touched.
#include "screen/panel/TBottomPanel.h"

#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "jackpot/TJackpotClient.h"
#include "screen/panel/HotColdNumbers.h"
#include "screen/panel/TStatisticsFrame.h"
#include "screen/panels/TPlayerPanels.h"
#include "screen/widgets/TStyleNumberBar.h"
#include "screen/widgets/TStyleNumberBlock.h"

#include <guichan/widgets/radiobutton.hpp>


namespace {

// The results the hot and cold numbers are counted over.
constexpr int kHotColdResults = 200;

TDBManager* Db(wsfwk_sdl2::TApplication* app)
{
    return app != nullptr ? dynamic_cast<TDBManager*>(app->FindModule("DBManager1")) : nullptr;
}

std::string CurrentWheelId(wsfwk_sdl2::TApplication* app)
{
    auto* wheels = app != nullptr ? dynamic_cast<TRNGManager*>(app->FindModule("RNGManager1")) : nullptr;
    RNGDataPtr wheel = wheels != nullptr ? wheels->GetCurrentInstance() : nullptr;
    return wheel ? wheel->GetId() : std::string();
}

void MakeInactive(gcn::Widget* widget)
{
    if (auto* button = dynamic_cast<TStyleButton2*>(widget))
        button->SetActive(false);
    else if (widget != nullptr)
        widget->setEnabled(false);
}

} // namespace

int TBottomPanel::WinNumberHistoryCount() const
{
    if (LayoutVariant == 8)
        return 105;
    return IsKioskMode() ? 500 : 50;
}

void TBottomPanel::RefreshWinNumberHistory(bool reload, bool reloadHotCold)
{
    TDBManager* db = Db(mpApp);
    if (db == nullptr)
        return;
    TRaravizeClient* client = RaravizeClient();
    if (reload && client != nullptr) {
        const int count = WinNumberHistoryCount();
        const std::string wheel = CurrentWheelId(mpApp);
        ReloadWinNumberHistory(*db, *client, wheel, count);

        auto* bar = dynamic_cast<TStyleNumberBar*>(mpNumberBar);
        if (bar != nullptr)
            bar->Clear();
        if (mpStatisticsFrame != nullptr)
            mpStatisticsFrame->ClearData();
        // Copied under the lock, shown after it: the frame may wait for the database on the way.
        std::vector<int32_t> numbers;
        std::vector<std::string> texts;
        {
            TRaravizeClient::WinNumberHistory& history = client->GetWinNumberHistory();
            std::lock_guard<std::mutex> lock(history.mutex);
            numbers = history.numbers;
            for (size_t i = 0; i < numbers.size(); ++i)
                texts.push_back(i < history.gameIds.size() ? MyUtils::IntToStr(history.gameIds[i]) : std::string());
        }
        if (bar != nullptr)
            for (const int32_t number : numbers)
                bar->PushNumber(number, 0);
        if (mpStatisticsFrame != nullptr)
            mpStatisticsFrame->AddWinNumbers(numbers, texts);
    }
    if (reloadHotCold)
        ReloadHotCold();
}

void TBottomPanel::AddWinNumber(const std::string& /*name*/, int32_t number)
{
    if (number < 0 || number > 37)
        return;
    TRaravizeClient* client = RaravizeClient();
    const int64_t gameId = client != nullptr ? client->GetRegisteredGameId() : 0;
    if (auto* bar = dynamic_cast<TStyleNumberBar*>(mpNumberBar)) {
        // The game id marks a result the station had bets on.
        const bool played = client != nullptr && client->GetGameBetTotal(gameId) > 0;
        bar->PushNumber(number, played ? static_cast<int>(gameId) : 0);
    }
    if (mpStatisticsFrame != nullptr)
        mpStatisticsFrame->AddWinNumber(number, MyUtils::IntToStr(gameId));
    ReloadHotCold();
}

void TBottomPanel::ReloadHotCold()
{
    if (mpStatisticsFrame == nullptr && mpHotColdPanel == nullptr)
        return;
    TDBManager* db = Db(mpApp);
    TRaravizeClient* client = RaravizeClient();
    if (db == nullptr || client == nullptr)
        return;
    const std::string wheel = CurrentWheelId(mpApp);
    const bool withHistory = mpStatisticsFrame != nullptr;
    auto copy = mpHistoryCopy;
    wsfwk_sdl2::TApplication* app = mpApp;
    db->ExecuteAsync<TRaravizeDBSrv>(
        [client, wheel, withHistory, copy](TRaravizeDBSrv* p, IBPP::Ptr<IBPP::IStatement>&,
                                           IBPP::Ptr<IBPP::ITransaction>&) {
            std::vector<int> hotCold;
            if (p->LoadHotCold(kHotColdResults, wheel, hotCold) == 0)
                client->SetHotColdNumbers(std::move(hotCold));
            if (!withHistory)
                return;
            std::vector<int> numbers;
            std::vector<int> gameIds;
            p->GetWinNumberHistory(kHotColdResults, wheel, numbers, gameIds);
            ScopedLock lock(copy.get());
            copy->Value().assign(numbers.begin(), numbers.end());
        },
        [app]() { app->PostAction("OnHotColdReloaded", nullptr, wsfwk_sdl2::AHT_ANY); }, false);
}

void TBottomPanel::OnHotColdReloaded()
{
    TRaravizeClient* client = RaravizeClient();
    if (client == nullptr)
        return;
    const std::vector<int> hotCold = client->GetHotColdNumbers();   // rarest first
    if (mpStatisticsFrame != nullptr)
        mpStatisticsFrame->FillHotCold(hotCold, mpHistoryCopy->Get());
    if (mpHotColdPanel != nullptr) {
        TStyleNumberBar* hot = mpHotColdPanel->GetHotBar();
        TStyleNumberBar* cold = mpHotColdPanel->GetColdBar();
        const hotcold::HotAndCold split = hotcold::Split(hotCold, mDoubleZero, hot != nullptr ? hot->GetCapacity() : 0,
                                                         cold != nullptr ? cold->GetCapacity() : 0);
        if (hot != nullptr)
            hot->Clear();
        if (cold != nullptr) {
            cold->Clear();
            // Each number enters at the front: the coldest goes in last, to stand first.
            for (auto it = split.cold.rbegin(); it != split.cold.rend(); ++it)
                mpHotColdPanel->AddColdNumber(*it);
        }
        if (hot != nullptr) {
            for (int number : split.hot)
                mpHotColdPanel->AddHotNumber(number);
            hot->Reverse();
        }
    }
}

void TBottomPanel::ShowLuckyNumber(gcn::Font* font)
{
    auto* button = dynamic_cast<TStyleButton2*>(mpLuckyNumberButton);
    if (button == nullptr)
        return;
    if (font != nullptr)
        button->setFont(font);
    auto* jackpot = mpApp != nullptr ? dynamic_cast<TJackpotClient*>(mpApp->FindModule("JackpotClient1")) : nullptr;
    const int lucky = jackpot != nullptr ? jackpot->GetLuckyNumber() : -1;
    // No lucky number shows no text; the double zero reads as it is written on the wheel.
    button->SetCaption(lucky < 0 ? std::string() : lucky == 37 ? std::string("00") : MyUtils::IntToStr(lucky), 0);
    switch (GetNumberColor(lucky)) {
    case 0: button->SetImageNormal(button->GetImageDisabled()); break;
    case 1: button->SetImageNormal(button->GetImagePressed()); break;
    case 3: button->SetImageNormal(button->GetImageHighlight()); break;
    default: break;
    }
}

void TBottomPanel::OnPlayerGone()
{
    if (auto* betMode = dynamic_cast<gcn::RadioButton*>(mpBetModeButton)) {
        betMode->setSelected(false);
        if (mpApp != nullptr)
            mpApp->PostAction("SetBetModePaint", nullptr, wsfwk_sdl2::AHT_ANY);
    }
    RefreshWinNumberHistory(true, false);
    MakeInactive(mpLastGameButton);
}

void TBottomPanel::ShowCreditsIfEmpty()
{
    TBalanceManager* balance = mpGameClient != nullptr ? mpGameClient->GetBalanceManager() : nullptr;
    if (balance != nullptr && balance->GetCredits().Sum() == 0)
        ShowCreditsPanel();
}
