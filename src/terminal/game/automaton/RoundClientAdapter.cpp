// The station's roulette client as the automaton's round client: each round operation is the
// client's own.
#include <memory>

#include "fwk/app/TAppModule.h"
#include "game/automaton/IRoundClient.h"
#include "game/automaton/TGameSA.h"
#include "game/client/TRaravizeClient.h"

namespace {

// Lets the automaton play rounds on a TRaravizeClient without knowing that type: RoundClientFor
// tests whether a module is such a client and, if so, wraps it. Calls go straight through, except
// that Answer translates the results of registering and unregistering, and WereWinsHandled turns
// away ids that are not positive. The wrapper holds only a reference, so the client must outlive
// it.
class RaravizeRoundClient final : public IRoundClient {
public:
    explicit RaravizeRoundClient(TRaravizeClient& client) : mClient(client) {}

    void CloseBetsUnlessKiosk() override { mClient.CloseBetsUnlessKiosk(); }
    int PrepareNewGame() override { return mClient.PrepareNewGame(); }
    void OnBetsOpen() override { mClient.OnBetsOpen(); }
    int SaveBets() override { return mClient.SaveBets(); }
    int64_t CalculateWins(int winNumber) override { return mClient.CalculateWins(winNumber); }
    int64_t GetLastWin() override { return mClient.GetLastWin(); }
    int64_t GetLastGameBet() override { return mClient.GetLastGameBet(); }
    int RegisterClient(int64_t gameId) override { return Answer(mClient.RegisterClient(gameId)); }
    int UnregisterClient(int64_t gameId) override { return Answer(mClient.UnregisterClient(gameId)); }
    int RecoverBets() override { return mClient.RecoverBets(); }
    int RestoreBetsCredit(bool keepOnBoard) override { return mClient.RestoreBetsCredit(keepOnBoard); }
    bool WereWinsHandled(int64_t gameId) override
    {
        // The client takes an unsigned id: -1, the automaton's "no round", would turn into a huge
        // number in the cast, so ids up to 0 count as not handled.
        return gameId > 0 && mClient.WereWinsHandled(static_cast<uint64_t>(gameId));
    }
    void RepeatOrDoubleAll() override { mClient.RepeatOrDoubleAll(); }
    bool IsKioskMode() override { return mClient.IsKioskMode(); }
    void AddGameEvent(const std::string& text, int64_t kind, int32_t value) override
    {
        mClient.AddGameEvent(text, kind, value);
    }
    int32_t GetWinCreditType() override { return mClient.GetWinCreditType(); }
    bool IsRoundHeldForDatabase() override { return mClient.IsRoundHeldForDatabase(); }

private:
    // The client's codes of a step the database did not answer, in the automaton's terms.
    static int Answer(int code)
    {
        // Both codes must become kNoAnswer, because TStateRegisterInGame counts other non-zero
        // answers as refusals and gives up after four of them.
        return code == TRaravizeClient::kRegistrationStepFailed || code == TRaravizeClient::kNoDatabaseAnswer
                   ? kNoAnswer
                   : code;
    }
    TRaravizeClient& mClient;
};

} // namespace

std::unique_ptr<IRoundClient> RoundClientFor(wsfwk_sdl2::TAppModule& gameClient)
{
    // For a module of another type the result is null, and TGameSA::Load then fails with -1.
    if (auto* client = dynamic_cast<TRaravizeClient*>(&gameClient))
        return std::make_unique<RaravizeRoundClient>(*client);
    return nullptr;
}
