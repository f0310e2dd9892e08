// The jackpot client's levels: the refresh from the master, resets, setting, switching, history.
#include "jackpot/TJackpotClient.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "jackpot/JackpotClientParts.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

using namespace jackpot_detail;

namespace {

// The master view over a link: a fixed one, else the current wheel's link of "RNGManager1".
class StateCurrentMasterView : public IJackpotMasterView {
public:
    explicit StateCurrentMasterView(MasterLinkPtr link = {}) : mLink(std::move(link)) {}
    int64_t Pot(int level) override
    {
        const uint64_t pot = whclient_GetJackpotPot(Link().get(), level);
        return pot == ~uint64_t{0} ? -1 : static_cast<int64_t>(pot);
    }
    int64_t HiddenPot(int level) override { return whclient_GetJackpotLevelValue(Link().get(), level); }
    std::string Status(int level) override { return whclient_GetJackpotLevelText(Link().get(), level); }
    int LuckyNumber() override { return whclient_GetLuckyNumber(Link().get()); }
    int LuckyLevel() override { return std::max(whclient_GetAnnouncedJackpotLevel(Link().get()), 0); }
    int BonusFlag() override { return whclient_GetBonusSpinFlag(Link().get()); }
    int BonusPercent() override { return whclient_GetBonusSpinPercent(Link().get()); }

private:
    MasterLinkPtr Link() const
    {
        if (mLink)
            return mLink;
        auto* rng = gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1"))
                                            : nullptr;
        return rng != nullptr ? rng->GetCurrentLink() : MasterLinkPtr();
    }
    MasterLinkPtr mLink;
};

struct StateAnswer {
    int result = -1;
    std::string caption;
};

struct HistoryRows {
    std::vector<int32_t> pots;
    std::vector<std::string> winners;
    std::vector<std::string> times;
};

} // namespace

std::shared_ptr<IJackpotMasterView> MakeCurrentMasterView() { return std::make_shared<StateCurrentMasterView>(); }

std::shared_ptr<IJackpotMasterView> MakeLinkMasterView(MasterLinkPtr link)
{
    return std::make_shared<StateCurrentMasterView>(std::move(link));
}

template <class R, class F>
R TJackpotClient::RunAndWait(F&& task, const R& def) const
{
    TDBManager* db = mpJackpotDBManager.load();
    if (db == nullptr)
        return def;
    return db->ExecuteSync<TGameDBSrv, R>(std::forward<F>(task), def, CallerWaitMs(), false, true, false);
}

int TJackpotClient::OnGetUpdateLuckyNumberTimer()
{
    if (!mMaster)
        return 0;
    const int enabled = GetEnabledLevels();
    if (enabled == 0)
        return 0;
    struct Read {
        int64_t pot = -1;
        int64_t hidden = -1;
        std::string status;
    };
    std::array<Read, kMaxLevels> read{};
    int lucky = -1;
    int luckyLevel = 0;
    bool failed = false;
    try {
        for (int i = 0; i < enabled; ++i) {
            read[static_cast<size_t>(i)].pot = mMaster->Pot(i);
            read[static_cast<size_t>(i)].hidden = mMaster->HiddenPot(i);
            try {
                read[static_cast<size_t>(i)].status = mMaster->Status(i);
            } catch (const std::exception&) {
                read[static_cast<size_t>(i)].status = "EXCEPTION_OCOURED";
            }
        }
        lucky = mMaster->LuckyNumber();
        luckyLevel = mMaster->LuckyLevel();
    } catch (const std::exception& e) {
        Logf(LOG_ERROR, mGameId, "Jackpot: reading the levels from the master failed: %s", e.what());
        failed = true;
    }
    std::vector<int64_t> increments;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (failed) {
            mLuckyLevel = 0;
            mLuckyNumber = -1;
            for (Level& l : mLevels)
                l.status = "ERROR";
            return 0;
        }
        for (int i = 0; i < enabled; ++i) {
            Level& l = mLevels[static_cast<size_t>(i)];
            const Read& r = read[static_cast<size_t>(i)];
            // A pot that was not known (-1) does not count as grown when it is known again.
            if (r.pot > l.pot && l.pot >= 0)
                increments.push_back(r.pot - l.pot);
            l.pot = r.pot;
            l.hiddenPot = r.hidden;
            l.status = r.status;
            if (l.status != "WIN")
                l.winStatus = 0;
        }
        mLuckyNumber = lucky;
        mLuckyLevel = mBetsOpen ? std::clamp(luckyLevel, 0, kMaxLevels) : 0;
    }
    if (gApplication != nullptr)
        for (int64_t inc : increments)
            gApplication->PostAction("JackpotPotIncrement", reinterpret_cast<void*>(static_cast<intptr_t>(inc)),
                                     wsfwk_sdl2::AHT_ANY);
    return 0;
}

int TJackpotClient::ChangeLevel(int level, const LevelChange& change)
{
    const std::string client = mClientName;
    const int64_t oneCredit = CentsPerCredit();
    // One credit's bet first, then the change; the caption of the last statement is kept.
    const StateAnswer answer = RunAndWait<StateAnswer>(
        [level, client, oneCredit, change](TGameDBSrv* p, auto&, auto&) {
            StateAnswer a;
            p->jBet(LevelName(level), client, oneCredit, a.caption);
            a.result = change(p, LevelName(level), a.caption);
            return a;
        },
        StateAnswer{});
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLevels[static_cast<size_t>(level)].betCaption = answer.caption;
    }
    if (answer.result != 0)
        return -1;
    Logf(kLogInfo, 0, "%s", answer.caption.c_str());
    OnGetUpdateLuckyNumberTimer();
    return 0;
}

int TJackpotClient::JackpotReset(int level)
{
    if (mpJackpotDBManager.load() == nullptr) {
        Logf(LOG_WARN, 0, "JACKPOT: No jackpot controller set!");
        return -1;
    }
    if (!ValidLevel(level))
        return -1;
    return ChangeLevel(level,
                       [](TGameDBSrv* p, const std::string& name, std::string& caption) { return p->jReset(name, caption); });
}

int TJackpotClient::jSetToValue(int64_t valueCents, int level)
{
    if (mpJackpotDBManager.load() == nullptr) {
        Logf(LOG_WARN, 0, "JACKPOT: No jackpot controller set!");
        return -1;
    }
    if (!ValidLevel(level) || GetLevelStatusText(level) == "WIN")
        return -1;
    return ChangeLevel(level, [valueCents](TGameDBSrv* p, const std::string& name, std::string&) {
        return p->jSetToValue(name, valueCents);
    });
}

void TJackpotClient::jOnOff(bool on, int level)
{
    if (mpJackpotDBManager.load() == nullptr) {
        Logf(LOG_WARN, 0, "JACKPOT: No jackpot controller set!");
        return;
    }
    if (!ValidLevel(level))
        return;
    RunAndWait<int>(
        [level, on](TGameDBSrv* p, auto&, auto&) {
            std::string caption;
            return p->jOnOff(LevelName(level), on ? 1 : 0, caption);
        },
        -4);
}

void TJackpotClient::JackpotAutomaticReset()
{
    const int enabled = GetEnabledLevels();
    for (int i = 0; i < enabled; ++i)
        if (GetLevelStatusText(i) == "WIN")
            JackpotReset(i);
    if (enabled == 0)
        return;
    const unsigned ms = static_cast<unsigned>(mAutoResetRetries) * 1000u + (mAutoResetRetries == 0 ? 7000u : 0u) +
                        static_cast<unsigned>(random() % 1000);
    AddOneShot("TJackpotClient::CheckIfAutoResetSuccessful, (AutoResetRetries*1000)", ms,
               [this] { CheckIfAutoResetSuccessful(); });
}

void TJackpotClient::CheckIfAutoResetSuccessful()
{
    const int enabled = GetEnabledLevels();
    bool won = false;
    for (int i = 0; i < enabled && !won; ++i)
        won = GetLevelStatusText(i) == "WIN";
    if (!won) {
        Logf(kLogPlain, mGameId, "Jackpot: auto_reset was successful after %d retries.", mAutoResetRetries);
        mAutoResetRetries = 0;
        return;
    }
    const int before = mAutoResetRetries++;
    if (before > 6) {
        Logf(kLogWarn, mGameId, "Jackpot: Can not reset JP after several retries. Giving up. Please try to reset manualy.");
        mAutoResetRetries = 0;
        return;
    }
    Logf(kLogPlain, mGameId, "Jackpot: Previous auto_reset was not successful, retrying %d of %d", mAutoResetRetries, 7);
    JackpotAutomaticReset();
}

void TJackpotClient::getHistory(int level, std::vector<int>& pots, std::vector<std::string>& winners,
                                std::vector<std::string>& times)
{
    if (mpJackpotDBManager.load() == nullptr) {
        Logf(LOG_WARN, 0, "JACKPOT: No jackpot controller set!");
        return;
    }
    const std::string name = ValidLevel(level) ? LevelName(level) : std::string();
    const HistoryRows rows = RunAndWait<HistoryRows>(
        [name](TGameDBSrv* p, auto&, auto&) {
            HistoryRows r;
            p->jGetHistory(name, r.pots, r.winners, r.times);
            return r;
        },
        HistoryRows{});
    pots.assign(rows.pots.begin(), rows.pots.end());
    winners = rows.winners;
    times = rows.times;
}

void TJackpotClient::getHistory2(std::map<std::string, std::vector<std::string>>& history)
{
    if (mpJackpotDBManager.load() == nullptr) {
        Logf(LOG_WARN, 0, "JACKPOT: No jackpot controller set!");
        return;
    }
    using History = std::map<std::string, std::vector<std::string>>;
    const History rows = RunAndWait<History>(
        [](TGameDBSrv* p, auto&, auto&) {
            History h;
            p->jGetHistory2(h);
            return h;
        },
        History{});
    for (const auto& [id, row] : rows)
        history[id] = row;
}
