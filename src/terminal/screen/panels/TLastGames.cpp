/*
 * Keeps a picture history of the game: the screen is drawn into a texture, scaled down to leave a
 * column and a band for text, and composed with the round's events and counters. Draw-thread
 * listeners compose at bets close, game finish or a kiosk ticket and queue a copy; a delayed task
 * later takes the copy, picks a slot in a ring of files and hands it to a writer thread. The
 * picture mutex guards the surfaces, the queues and the text chunks, the writers mutex the threads
 * and paths. Unload has to stop listeners and tasks before it joins the writers and frees the
 * surfaces.
 */
#include "screen/panels/TLastGames.h"

#include "app/TSystemGUI.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TCanvas.h"
#include "fwk/util/ImageCache.h"
#include "game/automaton/TGameSA.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "game/meters/CounterId.h"
#include "game/meters/TCounterSystem.h"
#include "gui/TAppGuiModule.h"
#include "screen/panels/TVideoControl2.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <exception>

using wsfwk_sdl2::TCanvas;

namespace {

constexpr int kLastGamesReadAll = 15;
constexpr int kLastGamesWriteGroup = 15 | (4 << 4);
constexpr int kLastGamesIndexMask = 1 | 8 | (8 << 4);
// An "OnScreenshotGame" action carries a pointer to its path's text, so the latest 16 strings are
// kept alive for listeners that run later.
constexpr size_t kLastGamesPathsKept = 16;
// With an error text given, ten failed reads are each followed by a 10 ms pause, about 100 ms in
// all, before the eleventh and last try.
constexpr int kLastGamesReadAttempts = 11;

SDL_Color LastGamesKindColour(int64_t kind)
{
    switch (kind) {
    case 1: return {255, 255, 255, 255};
    case 2: return {0, 255, 0, 255};
    case 3: return {255, 0, 0, 255};
    case 4: return {102, 178, 255, 255};
    default: return {255, 255, 0, 255};
    }
}

// SDL before 2.0.7 read render targets back upside down and mirrored.
bool LastGamesReadTurned()
{
    // Asks the library loaded at run time, which can differ from the headers the program was built
    // with.
    SDL_version linked;
    SDL_GetVersion(&linked);
    return SDL_VERSIONNUM(linked.major, linked.minor, linked.patch) < SDL_VERSIONNUM(2, 0, 7);
}

// The pointer is empty when SDL cannot create the surface, so users test it. Pure magenta (255, 0,
// 255) is the colour key: blits from the surface leave out such pixels.
lastgames::SurfacePtr LastGamesSurface(int w, int h)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface != nullptr)
        SDL_SetColorKey(surface, SDL_TRUE, SDL_MapRGB(surface->format, 255, 0, 255));
    return lastgames::SurfacePtr(surface);
}

void LastGamesClear(SDL_Surface* surface)
{
    if (surface != nullptr)
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
}

// Gives null when SDL_ttf is not started or the file cannot be opened. An opened font belongs to
// the caller; Unload closes the members.
TTF_Font* LastGamesFont(const char* file, int points)
{
    return TTF_WasInit() != 0 ? TTF_OpenFont((MyUtils::GetResourcePath() + file).c_str(), points) : nullptr;
}

} // namespace

TLastGames::TLastGames(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name)
    : TGuiComponent(renderer, x, y, w, h, name)
{
    SetVisible(false);
}

// Unload nulls what it frees, so an explicit Unload followed by this one releases nothing twice.
TLastGames::~TLastGames() { Unload(); }

// The lower bound keeps the picture area at least one pixel wide once kRightColumn is taken off: a
// "ScreenW" of 0 gives kRightColumn + 1. A missing parameter falls back to the component's own
// width.
int TLastGames::ScreenWidth() const
{
    wsfwk_sdl2::TAppParam* p = mpApp != nullptr ? mpApp->GetParam("ScreenW", kLastGamesReadAll) : nullptr;
    const int64_t w = p != nullptr ? p->AsInt(GetRect().w) : GetRect().w;
    return static_cast<int>(std::clamp<int64_t>(w, kRightColumn + 1, 8192));
}

// Bounded like the width, here so that at least one row is left above kBottomBand.
int TLastGames::ScreenHeight() const
{
    wsfwk_sdl2::TAppParam* p = mpApp != nullptr ? mpApp->GetParam("ScreenH", kLastGamesReadAll) : nullptr;
    const int64_t h = p != nullptr ? p->AsInt(GetRect().h) : GetRect().h;
    return static_cast<int>(std::clamp<int64_t>(h, kBottomBand + 1, 8192));
}

// Returns -1 as soon as a required module or font is missing. What was opened up to then stays in
// the members until Unload, and mLoaded turns true as the last step, so SavePlayerScreen and Ioctl
// do nothing after a failed load.
int32_t TLastGames::Load(void* /*startData*/)
{
    mpApp = GetApplication() != nullptr ? GetApplication() : gApplication;
    if (mpApp == nullptr)
        return -1;
    mpGameClient = dynamic_cast<TAnyGameClient*>(mpApp->FindModule("GameClient1"));
    if (mpApp->FindModule("DBManager1") == nullptr || mpGameClient == nullptr || mpApp->GetGui() == nullptr) {
        Logf(LOG_ERROR, 0, "LastGames: the database, the game client or the GUI is missing");
        return -1;
    }
    mpCounters = dynamic_cast<TCounterSystem*>(mpApp->FindModule("CounterSystem1"));
    if (mpCounters == nullptr) {
        Logf(LOG_ERROR, 0, "LastGames: the counter system is missing");
        return -1;
    }
    wsfwk_sdl2::TAppParam* dir = mpApp->GetParam("OldGamesDir", kLastGamesReadAll);
    mDirectory = dir != nullptr && !dir->GetValue().empty() ? dir->GetValue() : std::string("old_games");
    wsfwk_sdl2::TAppParam* ring =
        mpApp->GetOrSet("NUMBER_OF_LAST_GAMES", "4000", "Number of screenshots",
                        "Maximum number of saved screenshots. Screenshot index is GameID % thisNumber",
                        kLastGamesWriteGroup, true);
    mRingSize = lastgames::RingSize(ring != nullptr ? ring->AsInt(lastgames::kDefaultRingSize) : 0);
    wsfwk_sdl2::TAppParam* idle = mpApp->GetOrSet("AFTER_PLAYER_IDLE_HISTORY_SAVE", "2", "After player idle history save",
                                                  "How many screenshots will do after player is idle or gone",
                                                  kLastGamesWriteGroup, true);
    mIdleLimit = static_cast<int>(std::max<int64_t>(0, idle != nullptr ? idle->AsInt(2) : 2));
    // Starts in the idle state, past the value that announces a departure. With a limit of 2 the
    // count starts at 4; the first call without a player makes it 5 and sets it back to 4, so
    // "OnPlayerGone" is not posted before a player has been there.
    mIdleCount = mIdleLimit + 2;

    mpTitleFont = LastGamesFont("AppFont.ttf", 38);
    mpInfoFont = LastGamesFont("AppFont.ttf", 20);
    mpListFont = LastGamesFont("AppFontSlim.ttf", 12);
    // The title font may be missing, since DrawTextRow skips a null font. The other two are
    // required.
    if (mpInfoFont == nullptr || mpListFont == nullptr) {
        Logf(LOG_ERROR, 0, "***********TTF Open Error:%s", SDL_GetError());
        return -1;
    }
    mTitle.clear();
    mGameLine.clear();
    mMomentLine.clear();
    const int w = ScreenWidth(), h = ScreenHeight();
    mpComposition = LastGamesSurface(w, h);
    mpCamera = LastGamesSurface(w, h);

    mpApp->AddActionListener("ForceHistoryImageInCurrentGame",
                             new wsfwk_sdl2::TahMember<TLastGames>(this, &TLastGames::OnForceHistoryImage),
                             wsfwk_sdl2::AHT_MAIN);
    // This listener, the game finish and the kiosk ticket run on the draw thread because composing
    // a picture uses the renderer.
    mpApp->AddActionListener("ClientAfterBet", new wsfwk_sdl2::TahMember<TLastGames>(this, &TLastGames::OnClientAfterBet),
                             wsfwk_sdl2::AHT_DRAW);
    mpApp->AddActionListener("SACalculateWins2Execute",
                             new wsfwk_sdl2::TahMember<TLastGames>(this, &TLastGames::OnGameFinished),
                             wsfwk_sdl2::AHT_DRAW);
    mPrintCounter = 0;
    lastgames::MakeDirectories(mDirectory);
    mRoundId = lastgames::kNoRound;
    mRoundPictures = 0;
    // The first round's payin and payout are counted from these readings, so amounts from before
    // the load do not show up in it.
    mBaseIn = mpCounters->GetCounter(meters::TotalIn);
    mBaseOut = mpCounters->GetCounter(meters::TotalOut);
    auto* client = dynamic_cast<TRaravizeClient*>(mpGameClient);
    mKiosk = client != nullptr && client->IsKioskMode();
    if (mKiosk)
        mpApp->AddActionListener("OnKioskTicketScreenshot",
                                 new wsfwk_sdl2::TahMemberLarge<TLastGames>(this, &TLastGames::OnKioskTicketScreenshot,
                                                                            nullptr),
                                 wsfwk_sdl2::AHT_DRAW);
    mLoaded = true;
    return 0;
}

int32_t TLastGames::Unload()
{
    // Listeners and tasks go first: either could start another writer or touch the surfaces after
    // the steps below. FindTask is asked again after each removal until no task of this object is
    // left.
    if (mpApp != nullptr) {
        mpApp->RemoveOwnerListeners(this, true);
        while (wsfwk_sdl2::TTimedTaskHandler* task = mpApp->FindTask(this))
            mpApp->RemoveTask(task, true);
    }
    // Done without the picture lock and before anything is freed, since a running writer still
    // uses this object's members.
    JoinWriters();
    {
        std::lock_guard<std::mutex> lock(mPictureMutex);
        mpComposition.reset();
        mpCamera.reset();
        mComposedFinals.clear();
        mComposedOthers.clear();
    }
    for (SDL_Texture** texture : {&mpFullTexture, &mpCopyTexture}) {
        if (*texture != nullptr)
            TCanvas::DestroyTexture(*texture);
        *texture = nullptr;
    }
    for (TTF_Font** font : {&mpTitleFont, &mpInfoFont, &mpListFont}) {
        // After SDL_ttf has shut down a font can no longer be closed, so then the pointer is
        // merely dropped.
        if (*font != nullptr && TTF_WasInit() != 0)
            TTF_CloseFont(*font);
        *font = nullptr;
    }
    mLoaded = false;
    return 0;
}

void TLastGames::OnShow()
{
    if (mpApp != nullptr)
        mpApp->PostAction("GameHistoryShow", nullptr, wsfwk_sdl2::AHT_ANY);
}

void TLastGames::OnHide()
{
    if (mpApp != nullptr)
        mpApp->PostAction("GameHistoryHide", nullptr, wsfwk_sdl2::AHT_ANY);
}

// Returns a copy made under the lock, because AddGameCountersToTmp rebuilds the list while others
// may ask for it.
lastgames::TextChunks TLastGames::GetChunks() const
{
    std::lock_guard<std::mutex> lock(mPictureMutex);
    return mChunks;
}

// Empty while a final picture is being written and after its write failed, so a path returned here
// belongs to a finished file.
std::string TLastGames::GetLastSavedPath() const
{
    std::lock_guard<std::mutex> lock(mWritersMutex);
    return mLastSavedPath;
}

void TLastGames::DrawScreen(bool forPrint)
{
    auto* gui = dynamic_cast<TSystemGUI*>(mpApp != nullptr ? mpApp->GetGui() : nullptr);
    if (gui == nullptr)
        return;
    gui->Poll();
    gui->SetScreenshotMode(!forPrint);
    if (!forPrint)
        return;
    // A print gets these three components drawn into the same target as well; a name that is not
    // found or is no TGuiComponent is passed over.
    for (const char* name : {"Help1", "ScreenSaver1", "HID1"})
        if (auto* component = dynamic_cast<TGuiComponent*>(mpApp->FindModule(name)); component != nullptr)
            component->Draw();
}

// Gives 0 to bound - 1, so 4000 means 0 to 3999 ms. A bound of 0 is answered first because the
// remainder by zero is undefined.
uint32_t TLastGames::RandomDelay(uint32_t bound) { return bound == 0 ? 0 : static_cast<uint32_t>(random()) % bound; }

// A positive id from the automaton wins; otherwise the client's registered id counts, and without
// a client the result is 0.
uint64_t TLastGames::CurrentGameId()
{
    if (auto* automaton = dynamic_cast<TGameSA*>(mpApp != nullptr ? mpApp->FindModule("GameSA1") : nullptr))
        if (automaton->GetGameId() > 0)
            return static_cast<uint64_t>(automaton->GetGameId());
    auto* client = dynamic_cast<TRaravizeClient*>(mpGameClient);
    return client != nullptr ? static_cast<uint64_t>(client->GetRegisteredGameId()) : 0;
}

// Numbers the pictures within one round from 0: if bets close and game finish both report game
// 812, they get 0 and 1. A different id starts again at 0.
void TLastGames::TrackRound()
{
    const uint64_t game = CurrentGameId();
    if (game == mRoundId) {
        ++mRoundPictures;
    } else {
        mRoundId = game;
        mRoundPictures = 0;
    }
}

// In kiosk mode a player counts as present at all times, so ticket pictures are not held back by
// the idle count. Otherwise credit with the client or a positive sum in either balance is enough.
bool TLastGames::IsPlayerPresent()
{
    if (mKiosk || mpGameClient->HasPlayerCredit())
        return true;
    TBalanceManager* ledger = mpGameClient->GetBalanceManager();
    return ledger != nullptr && (ledger->GetAvailableCredits().Sum() > 0 || ledger->GetCredits().Sum() > 0);
}

// Draws the screen into "full", scales or turns it into "copy" where needed and reads the result
// into the surface. The textures are made on first use and come back through the references, so
// the caller keeps and destroys them. They take the size of the first surface, which suits the
// composition and the camera surface because Load makes both equally large. Returns false when
// there is no renderer, surface or texture, or when no read succeeds.
bool TLastGames::CopyScreen(SDL_Texture*& full, SDL_Texture*& copy, SDL_Surface* surface, const char* error,
                            bool reduce, bool forPrint)
{
    wsfwk_sdl2::TAppGuiModuleBase* gui = mpApp != nullptr ? mpApp->GetGui() : nullptr;
    SDL_Renderer* renderer = gui != nullptr ? gui->GetRenderer() : nullptr;
    if (renderer == nullptr || surface == nullptr)
        return false;
    const int w = surface->w, h = surface->h;
    if (full == nullptr)
        full = TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (copy == nullptr && reduce)
        copy = TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (full == nullptr || (reduce && copy == nullptr))
        return false;
    // The draw colour and the render target are put back at the end, because the drawing that goes
    // on after this call relies on them.
    uint8_t r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
    SDL_Texture* kept = SDL_GetRenderTarget(renderer);

    TCanvas::SetTarget(renderer, full);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    TCanvas::Clear(renderer);
    DrawScreen(forPrint);
    SDL_Texture* read = full;
    if (reduce || LastGamesReadTurned()) {
        SDL_Texture* target = reduce ? copy : full;
        if (!reduce) {
            // The turned read-back needs a second texture to draw the turned copy into.
            if (copy == nullptr)
                copy = TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
            target = copy;
        }
        TCanvas::SetTarget(renderer, target);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        TCanvas::Clear(renderer);
        // Reduced, the picture fills the top left area and leaves kRightColumn pixels on the right
        // and kBottomBand rows below black, for the event list and the text rows.
        SDL_Rect into{0, 0, reduce ? w - kRightColumn : w, reduce ? h - kBottomBand : h};
        if (LastGamesReadTurned()) {
            // The read-back swaps top and bottom: drawn from row kBottomBand to the last row, the
            // picture lands in rows 0 to h - kBottomBand - 1 of the surface, and the free band is
            // at the bottom again.
            if (reduce)
                into.y = kBottomBand;
            TCanvas::CopyEx(renderer, full, nullptr, &into, 180.0, nullptr, SDL_FLIP_HORIZONTAL);
        } else {
            TCanvas::Copy(renderer, full, nullptr, &into);
        }
        read = target;
    }
    // SDL reads from the current target, so the texture holding the finished picture has to be
    // selected first.
    TCanvas::SetTarget(renderer, read);
    bool done = false;
    for (int attempt = 1; attempt <= kLastGamesReadAttempts && !done; ++attempt) {
        std::lock_guard<std::mutex> lock(mPictureMutex);
        done = TCanvas::ReadPixels(renderer, nullptr, surface->format->format, surface->pixels, surface->pitch) == 0;
        // Without an error text the tries follow each other with no log and no pause. A failure of
        // the last try is reported by the return value alone.
        if (!done && error != nullptr && attempt < kLastGamesReadAttempts) {
            Logf(LOG_WARN, 0, "%s", error);
            SDL_Delay(10);
        }
    }
    TCanvas::SetTarget(renderer, kept);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
    return done;
}

// Centres the text in the width left of the event column and in the given height: a text 20 pixels
// high in a row of 28 starts 4 pixels down. A text wider than the area gets a negative x and is
// clipped by the blit.
void TLastGames::DrawTextRow(TTF_Font* font, const std::string& text, int y, int height)
{
    if (font == nullptr || text.empty())
        return;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (rendered == nullptr)
        return;
    std::lock_guard<std::mutex> lock(mPictureMutex);
    if (mpComposition) {
        const int width = mpComposition->w - kRightColumn;
        SDL_Rect at{(width - rendered->w) / 2, y + (height - rendered->h) / 2, rendered->w, rendered->h};
        SDL_BlitSurface(rendered, nullptr, mpComposition.get(), &at);
    }
    SDL_FreeSurface(rendered);
}

// Composes the screen and its text rows. Returns -1 without a picture when not loaded or when the
// player has been away too long; callers go by mIdleCount rather than by this result.
int TLastGames::SavePlayerScreen()
{
    if (TTF_WasInit() == 0 || !mLoaded) {
        Logf(LOG_WARN, 0, "LastGames: TTF was not init.");
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(mPictureMutex);
        LastGamesClear(mpComposition.get());
    }
    if (IsPlayerPresent())
        mIdleCount = 0;
    else
        ++mIdleCount;
    // With a limit of 2, the first two calls after the player left (counts 1 and 2) still make a
    // picture. The third makes the count 3, posts "OnPlayerGone" and sets it to 4; later ones go
    // from 5 back to 4 and post nothing.
    if (!mForce && mIdleCount > mIdleLimit) {
        if (mIdleCount == mIdleLimit + 1 && mpApp != nullptr)
            mpApp->PostAction("OnPlayerGone", nullptr, wsfwk_sdl2::AHT_ANY);
        mIdleCount = mIdleLimit + 2;
        // No picture will list these events, so they are emptied here; otherwise they would appear
        // in the next player's first picture.
        while (mpGameClient->PopGameEvent()) {
        }
        return -1;
    }
    const int h = mpComposition ? mpComposition->h : 0;
    CopyScreen(mpFullTexture, mpCopyTexture, mpComposition.get(),
               "Error read pixel while saving player screent to last games photo!", true, false);
    // Text goes on after CopyScreen, whose read overwrites the whole surface. The title row is
    // empty except for kiosk tickets.
    DrawTextRow(mpTitleFont, mTitle, h - 180, 28);
    DrawTextRow(mpInfoFont, mGameLine + "        Time: " + MyUtils::GetDateTimeString() + "        " + mMomentLine,
                h - kBottomBand, 28);
    return 0;
}

// Lists the events in the right column, one row per 13 pixels. Only the final picture drops them,
// so the bets-close picture and the final one of a round can both show the early events.
void TLastGames::AddGameEventsToTmp(bool drop)
{
    if (mIdleCount > mIdleLimit || mpListFont == nullptr)
        return;
    const int w = mpComposition ? mpComposition->w : 0, h = mpComposition ? mpComposition->h : 0;
    const int x = w - kRightColumn + 5;
    const size_t count = mpGameClient->GetGameEventCount();
    // At a height of 1080, 83 events need 1079 pixels and keep their blank entries; 84 need 1092,
    // so blank entries are left out to gain rows.
    const bool compact = static_cast<int64_t>(count) * 13 > h;
    auto line = [&](const std::string& text, SDL_Color colour, int k) {
        // Rows that would start below the surface are skipped: at 1080 row 82 starts at 1069 and
        // is drawn, row 83 at 1082 is not.
        if (text.empty() || 13 * k + 3 >= h)
            return;
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(mpListFont, text.c_str(), colour);
        if (rendered == nullptr)
            return;
        std::lock_guard<std::mutex> lock(mPictureMutex);
        SDL_Rect at{x, 13 * k + 3, rendered->w, rendered->h};
        if (mpComposition)
            SDL_BlitSurface(rendered, nullptr, mpComposition.get(), &at);
        SDL_FreeSurface(rendered);
    };
    line("GAME EVENTS:", LastGamesKindColour(1), 1);
    // Row 1 holds the heading and row 2 stays blank. When the list is not compact, an empty event
    // still uses up a row and shows as a gap.
    int k = 3;
    for (size_t i = 0; i < count; ++i) {
        std::string text;
        int64_t kind = 0;
        int32_t value = 0;
        // A false answer ends the list even if the count taken above promised more entries.
        if (!mpGameClient->GetGameEvent(i, &text, &kind, &value))
            break;
        if (compact && text.empty())
            continue;
        line(text, LastGamesKindColour(kind), k);
        ++k;
    }
    if (drop)
        while (mpGameClient->PopGameEvent()) {
        }
}

std::string TLastGames::Amount(int64_t credits) const
{
    wsfwk_sdl2::TAppParam* places = mpApp->GetParam("SYSTEM_CURRENCY_DECIMAL_PLACES", kLastGamesReadAll);
    wsfwk_sdl2::TAppParam* currency = mpApp->GetParam("BILL_CURRENCY", kLastGamesReadAll);
    const int decimals = static_cast<int>(places != nullptr ? places->AsInt(2) : 2);
    return MyUtils::FloatToStr(decimals, true, mpGameClient->CreditsToMoney(credits)) +
           (currency != nullptr ? currency->GetValue() : std::string());
}

// Rebuilds the chunks that are saved along with the picture. Negative balances show as "N/A",
// which is also what the -1 used without a client gives.
void TLastGames::AddGameCountersToTmp(bool final)
{
    if (mIdleCount > mIdleLimit)
        return;
    auto* client = dynamic_cast<TRaravizeClient*>(mpGameClient);
    auto balance = [&](int64_t value) { return value < 0 ? std::string("N/A") : Amount(value); };
    std::lock_guard<std::mutex> lock(mPictureMutex);
    mChunks.clear();
    mChunks.emplace_back("GAME COUNTERS:", "");
    mChunks.emplace_back("Game ID", std::to_string(mRoundId));
    // The bases move on at the final picture alone. From a base of 1000, a counter of 1500 at bets
    // close shows 500 and 1700 at the finish shows 700; the base is then 1700 and the next round
    // counts from zero.
    const int64_t in = mpCounters->GetCounter(meters::TotalIn);
    mChunks.emplace_back("Payin Total", Amount(in - mBaseIn));
    if (final)
        mBaseIn = in;
    const int64_t out = mpCounters->GetCounter(meters::TotalOut);
    mChunks.emplace_back("Payout Total", Amount(out - mBaseOut));
    if (final)
        mBaseOut = out;
    mChunks.emplace_back("Bets Open Balance", balance(client != nullptr ? client->GetBetsOpenBalance() : -1));
    mChunks.emplace_back("Table Bet Value", Amount(client != nullptr ? client->GetTableBetValue() : 0));
    mChunks.emplace_back("Bets Close Balance", balance(client != nullptr ? client->GetBetsCloseBalance() : -1));
    mChunks.emplace_back("Table Win Value", Amount(client != nullptr ? client->GetTableWinValue() : 0));
    mChunks.emplace_back("Finished Balance", balance(client != nullptr ? client->GetFinishedBalance() : -1));
}

// The task is tied to this object, which is how Unload finds it with FindTask(this). Methods that
// draw have to go to the queue run by the draw thread.
void TLastGames::StartTask(void (TLastGames::*method)(), uint32_t delay, int queue, const char* label)
{
    if (mpApp != nullptr)
        mpApp->AddTask(new wsfwk_sdl2::TtthMember<TLastGames>(this, method, delay,
                                                              wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED, label),
                       queue);
}

// The order matters: the round id is settled before the game line uses it, the screen is read
// before the events are drawn over its black column, and the copy is queued last. An idle round
// queues its black picture too; the save task takes it out and drops it, so tasks and pictures
// stay paired.
void TLastGames::ComposeRoundPicture(const char* moment, bool final)
{
    TrackRound();
    mTitle.clear();
    mGameLine = "Game: " + std::to_string(mRoundId);
    mMomentLine = moment;
    SavePlayerScreen();
    AddGameEventsToTmp(final);
    AddGameCountersToTmp(final);
    QueueComposition(final);
}

void TLastGames::QueueComposition(bool final)
{
    // More than a few waiting means their tasks were lost: the oldest go.
    constexpr size_t kKept = 8;
    std::lock_guard<std::mutex> lock(mPictureMutex);
    std::deque<Composed>& queue = final ? mComposedFinals : mComposedOthers;
    while (queue.size() >= kKept)
        queue.pop_front();
    // A copy, since the next composition overwrites the surface before the delayed save runs. The
    // rising number orders entries across both queues, and SaveScreen compares it.
    queue.push_back(
        Composed{lastgames::CopySurface(mpComposition.get()), mChunks, mRoundId, mRoundPictures, ++mCompositions});
}

void TLastGames::OnClientAfterBet()
{
    if (mKiosk)
        return;
    ComposeRoundPicture("After bets close", false);
    StartTask(&TLastGames::DelayedSaveScreen, RandomDelay(4000), 0, "TLastGames::DelayedSaveScreen, random()%4000");
}

void TLastGames::OnGameFinished()
{
    if (mKiosk)
        return;
    ComposeRoundPicture("At game finish", true);
    auto* wheels = dynamic_cast<TRNGManager*>(mpApp->FindModule("RNGManager1"));
    const RNGDataPtr wheel = wheels != nullptr ? wheels->GetCurrentInstance() : nullptr;
    // The master's flag is waited for only where the screen shows the wheel's camera: a layout
    // without a video control would hold the round's end for every check (8.5 s) and put no
    // camera picture in anyway.
    const bool camera = wheel && !wheel->GetInstance().VIDEO_URL.empty() && mpVideo != nullptr;
    // Counted when the picture is composed, so the delay before the save is covered too.
    // SaveScreen lowers the count if it drops the picture, otherwise the writer thread does after
    // writing.
    if (mIdleCount <= mIdleLimit || mForce)
        mPendingFinals.fetch_add(1);
    if (!camera) {
        StartTask(&TLastGames::DelayedSaveScreenIncremented, RandomDelay(1000), 0,
                  "TLastGames::DelayedSaveScreenIncremented, (random()%1000)");
        return;
    }
    mFlagChecks = 0;
    StartTask(&TLastGames::CheckRPCFlagForPrintscreen, 500, 1, "TLastGames::CheckRPCFlagForPrintscreen, 500");
}

// Looks once and, if the camera is not ready, queues itself again 500 ms later until kFlagChecks
// is reached. The final picture is saved whether or not the camera came.
void TLastGames::CheckRPCFlagForPrintscreen()
{
    ++mFlagChecks;
    // Stays true without a wheel manager or a link, so that only the video has to be ready.
    bool flag = true;
    if (auto* wheels = dynamic_cast<TRNGManager*>(mpApp->FindModule("RNGManager1")))
        if (MasterLinkPtr link = wheels->GetCurrentLink())
            flag = whclient_GetPrintscreenFlag(link.get());
    const bool ready = mpVideo != nullptr && flag && mpVideo->IsLoaded();
    if (ready) {
        // Has to come before the save task is queued, because the camera is copied into the final
        // picture still waiting in the queue.
        AddCameraToTmp();
        Logf(LOG_SILENT, 0, "Saving screenshot image to disk with camera control.");
    } else if (mFlagChecks < kFlagChecks) {
        StartTask(&TLastGames::CheckRPCFlagForPrintscreen, 500, 1, "TLastGames::CheckRPCFlagForPrintscreen, 500");
        return;
    } else {
        Logf(LOG_SILENT, 0, "Saving screenshot image to disk without camera control.");
    }
    StartTask(&TLastGames::DelayedSaveScreenIncremented, RandomDelay(4000), 0,
              "TLastGames::DelayedSaveScreenIncremented, (random()%4000)");
}

// Takes a second picture of the whole screen and copies just the video's area from it, so the rest
// of the composition stays as it was at the finish.
void TLastGames::AddCameraToTmp()
{
    if (mpVideo == nullptr || !mpVideo->IsShown() || !mpCamera)
        return;
    {
        std::lock_guard<std::mutex> lock(mPictureMutex);
        LastGamesClear(mpCamera.get());
    }
    if (!CopyScreen(mpFullTexture, mpCopyTexture, mpCamera.get(),
                    "Error read pixel while adding camera to last games photo!", true, false))
        return;
    const int w = mpCamera->w, h = mpCamera->h;
    const double sx = static_cast<double>(w - kRightColumn) / w, sy = static_cast<double>(h - kBottomBand) / h;
    const SDL_Rect video = mpVideo->GetRect();
    // The video's place is scaled like the picture and widened against rounding: at a scale of
    // 0.8, x 100 and width 301 become 78 and 243, which covers 80 to 320.8.
    SDL_Rect region{static_cast<int>(std::floor(video.x * sx)) - 2, static_cast<int>(std::floor(video.y * sy)) - 2,
                    static_cast<int>(std::ceil(video.w * sx)) + 2, static_cast<int>(std::ceil(video.h * sy)) + 2};
    SDL_Rect into = region;
    std::lock_guard<std::mutex> lock(mPictureMutex);
    // The camera's pixels replace those below instead of being mixed with them by alpha.
    SDL_SetSurfaceBlendMode(mpCamera.get(), SDL_BLENDMODE_NONE);
    if (mpComposition) {
        // SDL writes the clipped area back into the target rectangle, so each blit gets its own.
        SDL_Rect at = into;
        SDL_BlitSurface(mpCamera.get(), &region, mpComposition.get(), &at);
    }
    // The round's final picture waiting for its save: the newest final composed.
    if (!mComposedFinals.empty() && mComposedFinals.back().picture)
        SDL_BlitSurface(mpCamera.get(), &region, mComposedFinals.back().picture.get(), &into);
}

// Splits the order text at its first two semicolons: "AB12;57;OK-Order placed" gives the title
// "AB12", the line "TicketID: 57" and the moment "OK-Order placed". Without a semicolon all three
// carry the whole text, and null data counts as empty.
void TLastGames::OnKioskTicketScreenshot(const std::string& /*name*/, void* data, void* /*user*/)
{
    const std::string value = data != nullptr ? static_cast<const char*>(data) : "";
    const size_t first = value.find(';');
    mTitle = value.substr(0, first);
    const std::string rest = first == std::string::npos ? value : value.substr(first + 1);
    const size_t second = rest.find(';');
    mGameLine = "TicketID: " + rest.substr(0, second);
    mMomentLine = second == std::string::npos ? rest : rest.substr(second + 1);
    SavePlayerScreen();
    {
        std::lock_guard<std::mutex> lock(mPictureMutex);
        // A ticket has no round counters, so chunks from an earlier picture must not be saved with
        // it.
        mChunks.clear();
    }
    // Queued as a final picture, so each saved ticket moves the ring on and gets a slot of its
    // own.
    QueueComposition(true);
    if (mIdleCount <= mIdleLimit || mForce)
        mPendingFinals.fetch_add(1);
    StartTask(&TLastGames::DelayedSaveScreenIncremented, RandomDelay(500), 0,
              "TLastGames::DelayedSaveScreenIncremented, (random()%500)");
}

// Takes the oldest waiting picture of its kind, chooses the slot and starts a writer thread for
// it.
void TLastGames::SaveScreen(bool final)
{
    // A picture of bets closing waits for the final pictures composed before it (the last round's,
    // held by the camera's flag): they move the ring on, and this round's pictures go to the slot
    // after theirs. Put off for 20 s at most.
    constexpr int kDeferrals = 40;
    Composed composed;
    bool queued = false, putOff = false;
    {
        std::lock_guard<std::mutex> lock(mPictureMutex);
        // For example, a final composed as number 7 still waits for the camera when bets close as
        // number 8: 7 is below 8, so the later picture is put off.
        const bool earlierFinal = !final && !mComposedOthers.empty() && !mComposedFinals.empty() &&
                                  mComposedFinals.front().order < mComposedOthers.front().order;
        putOff = earlierFinal && mDeferredSaves < kDeferrals;
        std::deque<Composed>& queue = final ? mComposedFinals : mComposedOthers;
        // If the queue is empty, "queued" stays false and the current composition is saved
        // instead.
        if (!putOff && !queue.empty()) {
            composed = std::move(queue.front());
            queue.pop_front();
            queued = true;
        }
    }
    if (putOff) {
        ++mDeferredSaves;
        StartTask(&TLastGames::DelayedSaveScreen, 500, 0, "TLastGames::DelayedSaveScreen, after the final picture");
        return;
    }
    if (!final)
        mDeferredSaves = 0;
    // Remembered once for this save, so that either done() or the writer thread lowers the count,
    // and not both.
    const bool pending = final && mPendingFinals.load() > 0;
    auto done = [&]() {
        if (pending)
            mPendingFinals.fetch_sub(1);
    };
    wsfwk_sdl2::TAppParam* demo = mpApp != nullptr ? mpApp->GetParam("DEMO", kLastGamesReadAll) : nullptr;
    // The picture has already left its queue here, so dropping it does not shift the next task
    // onto the wrong one.
    if (!mLoaded || (demo != nullptr && demo->AsInt(0) != 0) || mIdleCount > mIdleLimit) {
        done();
        return;
    }
    // The ring's index moves every round: the station's own bookkeeping, kept out of the change log.
    wsfwk_sdl2::TAppParam* last = mpApp->GetOrSet("LAST_G_SAVE_IX", "0", "ID of last screenshot",
                                                  "The ID of the last screenshot. Auto increments.",
                                                  kLastGamesIndexMask, true);
    // The slot follows from the stored index and the ring size. A bets-close picture reads the
    // index without moving it, so it and the final of its round get the same slot; the final then
    // stores that slot as the last one used.
    const int slot = lastgames::NextSlot(last != nullptr ? last->AsInt(0) : 0, mRingSize);
    if (final) {
        if (last != nullptr) {
            last->SetInt(slot);
            // Storing may throw a plain text or a standard exception. Both are logged and the
            // picture is still written.
            try {
                last->Save(wsfwk_sdl2::TAppParam::SAVE_NOT_LOGGED);
            } catch (const char* error) {
                Logf(LOG_ERROR, 0, "LastGames: LAST_G_SAVE_IX not stored: %s", error);
            } catch (const std::exception& error) {
                Logf(LOG_ERROR, 0, "LastGames: LAST_G_SAVE_IX not stored: %s", error.what());
            }
        }
        mForce = false;
    }
    auto job = std::make_unique<lastgames::SaveJob>();
    if (queued) {
        job->picture = std::move(composed.picture);
        job->chunks = std::move(composed.chunks);
        job->gameId = composed.gameId;
        job->pictureCount = composed.pictureCount;
    } else {
        std::lock_guard<std::mutex> lock(mPictureMutex);
        job->picture = lastgames::CopySurface(mpComposition.get());
        job->chunks = mChunks;
        job->gameId = mRoundId;
        job->pictureCount = mRoundPictures;
    }
    job->dir = mDirectory;
    job->slot = slot;
    job->ring = mRingSize;
    job->final = final;
    Logf(LOG_SILENT, 0, "Saving image to file %s", lastgames::SlotPath(mDirectory, slot).c_str());
    // Held until the thread is in mWriters; a final writer that finishes quickly waits for it
    // before it touches the paths.
    std::lock_guard<std::mutex> lock(mWritersMutex);
    if (final)
        mLastSavedPath.clear();
    mWriters.emplace_back([this, job = std::move(job), pending]() {
        const std::string thread = "SaveScreen_" + std::to_string(job->slot);
        // Linux allows 15 characters for a thread name and refuses longer ones, so slot 12345
        // gives "SaveScreen_1234".
        pthread_setname_np(pthread_self(), thread.substr(0, 15).c_str());
        const int result = lastgames::WriteJob(*job);
        if (job->final) {
            std::lock_guard<std::mutex> guard(mWritersMutex);
            // A failed write leaves an empty path, and the action is posted all the same, so
            // listeners learn of the failure too.
            mLastSavedPath = result == 0 ? lastgames::SlotPath(job->dir, job->slot) : std::string();
            mPostedPaths.push_back(mLastSavedPath);
            if (mPostedPaths.size() > kLastGamesPathsKept)
                mPostedPaths.pop_front();
            if (mpApp != nullptr)
                mpApp->PostAction("OnScreenshotGame", const_cast<char*>(mPostedPaths.back().c_str()),
                                  wsfwk_sdl2::AHT_ANY);
        }
        if (pending)
            mPendingFinals.fetch_sub(1);
    });
}

// The threads are swapped out under the lock and joined without it: a final writer needs the same
// mutex to finish, so joining while holding it would block for good.
void TLastGames::JoinWriters()
{
    std::vector<std::thread> writers;
    {
        std::lock_guard<std::mutex> lock(mWritersMutex);
        writers.swap(mWriters);
    }
    for (std::thread& writer : writers)
        if (writer.joinable())
            writer.join();
}

// Saves the full screen unreduced, outside the ring and without text rows. It uses textures of its
// own and destroys them at once. Names count up from "screenshoot0.png" after each Load, and 1 is
// returned even if the file could not be written.
int TLastGames::SavePrint()
{
    const int w = ScreenWidth(), h = ScreenHeight();
    lastgames::SurfacePtr print = LastGamesSurface(w, h);
    SDL_Texture* full = nullptr;
    SDL_Texture* copy = nullptr;
    CopyScreen(full, copy, print.get(), nullptr, false, true);
    for (SDL_Texture* texture : {full, copy})
        if (texture != nullptr)
            TCanvas::DestroyTexture(texture);
    const std::string path = mDirectory + "/screenshoot" + std::to_string(mPrintCounter++) + ".png";
    Logf(LOG_SILENT, 0, "Saving screenshot to file %s", path.c_str());
    if (wsfwk_sdl2::TAppGuiModule::SavePng(print.get(), path.c_str(), nullptr, 0) != 0)
        Logf(LOG_ERROR, 0, "Error saving history image(%s)!", path.c_str());
    return 1;
}

// Reacts to F6 being pressed and answers 0 to everything else. The data is the address of an
// SDL_Event passed as a number, hence the test against 0 before it is read.
int32_t TLastGames::Ioctl(uint32_t code, uint64_t data)
{
    if (code != wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT || data == 0 || !mLoaded)
        return 0;
    const SDL_Event& event = *reinterpret_cast<const SDL_Event*>(static_cast<uintptr_t>(data));
    if (event.type != SDL_KEYDOWN || event.key.keysym.sym != SDLK_F6)
        return 0;
    if (mpApp != nullptr && !mpApp->IsDrawThread()) {
        // The renderer is the draw thread's: the print is drawn and saved there.
        mpApp->DeferToDraw([this]() { SavePrint(); }, true);
        return 1;
    }
    return SavePrint();
}
