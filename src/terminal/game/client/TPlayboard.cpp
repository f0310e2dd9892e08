/*
 * Turns mouse events and board keys into bets. Ioctl decodes an event, and touches and keys both
 * end in HandleTouch, which finds the spot, drives highlight, eraser and drag, and bets through
 * BetOnCell; TraceLine adds the spots a fast stroke jumped over. Between events the object
 * remembers the last spot, whether it was pressed, the dragged spot, the line start and two time
 * stamps, and repeats and chip pickup depend on comparing the new event with them. Load has to
 * succeed first, since it supplies the client, the graphics and the delays.
 */
#include "game/client/TPlayboard.h"

#include "game/client/SectorBets.h"

#include <SDL.h>

#include <cstdlib>

#include "fwk/app/TApplication.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/platform/TimeSource.h"
#include "game/GameServices.h"
#include "game/client/IBoardGraphics.h"
#include "game/client/TRaravizeClient.h"
#include "game/devices/DeviceEvent.h"

namespace {

int64_t TouchSetting(const char* key, const char* def, const char* caption, const char* description)
{
    // When no parameter comes back, the default text itself is parsed, so def has to be a number:
    // "200" gives 200.
    wsfwk_sdl2::TAppParam* p = game::GetOrSet(key, def, caption, description, game::kReadAllStoreGroup);
    return p ? p->AsInt(0) : std::atoll(def);
}

// Layouts that always paint.
bool PaintsAlways(int layout)
{
    return layout == 1 || layout == 3 || layout == 7 || layout == 8 || layout == 9;
}

} // namespace

TPlayboard::TPlayboard() = default;

TPlayboard::~TPlayboard()
{
    // The listeners hold a pointer to this object and must be gone before it is.
    if (gApplication)
        gApplication->RemoveOwnerListeners(this, true);
}

int32_t TPlayboard::Load(void* /*startData*/)
{
    mClient = game::FindModuleAs<TRaravizeClient>("GameClient1");
    mGraphics = game::FindModuleAs<IBoardGraphics>(IBoardGraphics::kModuleName);
    // DBManager1 is only checked for presence here; no pointer to it is kept.
    if (!mClient || !mGraphics || !game::FindModule("DBManager1"))
        return -1;
    mCurrentSpot = nullptr;
    mLineSpot = nullptr;
    mPressed = false;
    mBetDelay = static_cast<int32_t>(TouchSetting(
        "TOUCH_BET_DELAY", "200", "Bet delay",
        "How often place a new bet while touch is pressed. See parameter TOUCH_INITIAL_BET_DELAY."));
    mInitialBetDelay = static_cast<int32_t>(TouchSetting(
        "TOUCH_INITIAL_BET_DELAY", "700", "Initial bet delay",
        "Time after which we start repeating the bet. See parameter TOUCH_BET_DELAY."));
    mLiftoffDelay = static_cast<int32_t>(TouchSetting("TOUCH_BET_LIFTOFF_DELAY", "200", "Liftoff bet delay",
                                                      "How long the user has to hold his finger on the chip to "
                                                      "start moving it."));
    // The racetrack areas' group bets as straight-up (0) or cheval (1) bets.
    mpTrackGames = game::GetOrSet("TRACK_GAMES_PLAIN_CHEVAL", "200", "TrackView Games Plain/Cheval",
                   "Let the games in track view as plain or cheval. 0-plain, 1-cheval", game::kReadGlobalStoreGlobal | 1);
    // These layouts skip TOUCH_BET_MODE, but a later SetBetModeDragDrop action still changes the
    // mode.
    if (PaintsAlways(LayoutVariant)) {
        mBetMode = PAINT;
    } else {
        wsfwk_sdl2::TAppParam* mode =
            game::GetOrSet("TOUCH_BET_MODE", "1", "Fast bet",
                           "The way we place betas with touchscreen. 0-place bet on release-button up(normal), "
                           "1-place bet on hold-button down(fastbet)",
                           game::kReadGlobalStoreGlobal | 1);
        mBetMode = mode ? static_cast<int32_t>(mode->AsInt(1)) : PAINT;
    }
    if (gApplication) {
        // Removing first keeps a second Load from registering the two actions twice.
        gApplication->RemoveOwnerListeners(this, true);
        gApplication->AddActionListener("SetBetModePaint",
                                        new wsfwk_sdl2::TahMember<TPlayboard>(this, &TPlayboard::SetBetModePaint),
                                        wsfwk_sdl2::AHT_MAIN);
        gApplication->AddActionListener("SetBetModeDragDrop",
                                        new wsfwk_sdl2::TahMember<TPlayboard>(this, &TPlayboard::SetBetModeDragDrop),
                                        wsfwk_sdl2::AHT_MAIN);
    }
    mLastRepeatTime = 0;
    mDraggedSpot = nullptr;
    // TraceLine needs the height to turn screen y, which grows downwards, into y growing upwards.
    mScreenHeight = static_cast<int32_t>(game::ParamInt("ScreenH", game::kReadAll, 0));
    return 0;
}

int32_t TPlayboard::Unload()
{
    if (gApplication)
        gApplication->RemoveOwnerListeners(this, true);
    return 0;
}

int32_t TPlayboard::Ioctl(uint32_t code, uint64_t data)
{
    if (!IsEnabled() || code != wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT || data == 0 || !mClient || !mGraphics)
        return 0;
    // data carries the address of the event, so the event must stay alive for the whole call.
    const SDL_Event& e = *reinterpret_cast<const SDL_Event*>(static_cast<uintptr_t>(data));
    int press = -1;
    int x = 0, y = 0;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        press = PUT_DOWN;
        x = e.button.x;
        y = e.button.y;
        break;
    case SDL_MOUSEBUTTONUP:
        press = LIFTED;
        x = e.button.x;
        y = e.button.y;
        break;
    case SDL_MOUSEMOTION:
        // Motion without the left button is hovering and must not count as a held finger.
        if (!(e.motion.state & SDL_BUTTON_LMASK))
            return 0;
        press = MOVED;
        x = e.motion.x;
        y = e.motion.y;
        break;
    default:
        break;
    }
    // HandleTouch gives 0 for a handled touch, which becomes 1 (consumed) here; a touch that hits
    // no spot gives -1 and is reported as not consumed.
    if (press >= 0)
        return HandleTouch(x, y, press, mBetMode, nullptr) == 0 ? 1 : 0;
    if (e.type == devices::kDeviceEventType &&
        devices::IsDeviceEvent(e.user.code, devices::kClassKeyboard, devices::kKeyboardKey)) {
        // The two user pointers hold the cell's column and row as plain numbers and are never
        // dereferenced. They are range-checked at full width before being narrowed to int.
        const intptr_t cellX = reinterpret_cast<intptr_t>(e.user.data1);
        const intptr_t cellY = reinterpret_cast<intptr_t>(e.user.data2);
        if (cellX >= 0 && cellX <= 25 && cellY >= 0 && cellY <= 8)
            KeyBet(static_cast<int>(cellX), static_cast<int>(cellY));
    }
    return 0;
}

void TPlayboard::KeyBet(int x, int y)
{
    if (!mGraphics)
        return;
    IHotSpot* spot = mGraphics->GetHotSpot(x, y);
    if (!spot)
        return;
    // The press makes the spot current and the lift, being a change of state, places the bet. With
    // the eraser chosen HandleTouch switches to PAINT, so the press acts and the lift only ends
    // the stroke; either way the cell is bet on once.
    HandleTouch(0, 0, PUT_DOWN, DRAG_AND_DROP, spot);
    HandleTouch(0, 0, LIFTED, DRAG_AND_DROP, spot);
}

void TPlayboard::BetOnCell(int x, int y)
{
    if (!mClient)
        return;
    // An area with its own cheval value of 0 or more keeps it. Otherwise TRACK_GAMES_PLAIN_CHEVAL
    // is read anew at each bet, so a change applies to the next one, and any value but 0 means
    // cheval.
    const game::SectorBet sector = game::SectorBetAt(x, y);
    if (sector.group == game::SectorGroup::NONE) {
        mClient->PlaceBet(x, y);
        return;
    }
    // A racetrack area: its whole group, through the client's own checks.
    const int cheval = sector.cheval >= 0 ? sector.cheval : (mpTrackGames != nullptr && mpTrackGames->AsInt(0) != 0 ? 1 : 0);
    switch (sector.group) {
    case game::SectorGroup::ZERO_GAME: mClient->ZeroGameTrack(cheval); break;
    case game::SectorGroup::BIG_SERIES: mClient->BigSeriesTrack(cheval); break;
    case game::SectorGroup::ORPHANS: mClient->OrphansTrack(cheval); break;
    case game::SectorGroup::SERIES_58: mClient->Series58Track(cheval); break;
    case game::SectorGroup::NONE: break;
    }
}

void TPlayboard::SetLineStart(int x, int y, IHotSpot* spot)
{
    mLineX = x;
    mLineY = y;
    mLineSpot = spot;
}

int TPlayboard::HandleTouch(int x, int y, int press, int mode, IHotSpot* spot)
{
    if (!mClient || !mGraphics)
        return -1;
    // PUT_DOWN and MOVED both count as held; only LIFTED does not.
    const bool held = press > 0;
    // A chip value of 0 stands for the eraser, whose cursor is shown only while the finger is
    // down.
    const bool eraser = mClient->GetChipValue() == 0;
    if (eraser && held)
        mClient->MoveEraseCursor(x, y);
    else
        mClient->MoveEraseCursor(IBoardGraphics::kHidden, IBoardGraphics::kHidden);

    if (!spot)
        spot = mGraphics->HitTest(x, y);
    if (!spot) {
        // Forgetting the current spot makes a return to it count as a fresh touch instead of a
        // continued hold.
        if (mCurrentSpot) {
            mCurrentSpot->ResetButtons();
            mCurrentSpot = nullptr;
        }
        if (!mDraggedSpot)
            return -1;
        // Off the spots a drag stays alive with the cursor on its origin. Lifting there sends the
        // chip home and moves no bet.
        mClient->SetCursor(mDraggedSpot->GetCellX(), mDraggedSpot->GetCellY());
        if (!held) {
            if (IBoardChip* chip = mDraggedSpot->GetChip())
                chip->MoveTo(-1, -1, true);
            mDraggedSpot = nullptr;
        }
        return -1;
    }

    const int cellX = spot->GetCellX();
    const int cellY = spot->GetCellY();
    mClient->SetCursor(cellX, cellY);
    // Erasing works by wiping over spots, whatever the bet mode is.
    if (eraser)
        mode = PAINT;

    // Nothing changed since the last call, so this is a hold. The time stamps below are not
    // refreshed here, which lets mLastTouchTime measure how long the spot has been held. A running
    // drag skips this branch, because the chip has to follow each motion.
    if (spot == mCurrentSpot && held == mPressed && !mDraggedSpot) {
        // Unsigned subtraction stays right when the 32-bit count wraps: now 50 and last 4294967246
        // give 100.
        const uint32_t now = MyUtils::GetTicks();
        if (mode == DRAG_AND_DROP) {
            // Pickup is tested only when a call arrives during the hold; no timer triggers it. The
            // cell needs a bet, or there would be no chip to move.
            if (held && now - mLastTouchTime >= static_cast<uint32_t>(mLiftoffDelay) && mClient->CanPlaceBets() &&
                mClient->GetBetAt(cellX, cellY) > 0)
                mDraggedSpot = spot;
            return 0;
        }
        if (mode == PAINT) {
            SetLineStart(x, y, spot);
            // With delays of 700 and 200, a touch at 0 bets at once, repeats from 700 on and then
            // not before 900. The second test spaces the repeats, the first holds back the start.
            if (now - mLastTouchTime >= static_cast<uint32_t>(mInitialBetDelay) &&
                now - mLastRepeatTime >= static_cast<uint32_t>(mBetDelay)) {
                mLastRepeatTime = now;
                BetOnCell(cellX, cellY);
            }
        }
        return 0;
    }

    if (spot != mCurrentSpot && mCurrentSpot)
        mCurrentSpot->ResetButtons();
    if (held)
        spot->HighlightButtons();
    else
        spot->ResetButtons();
    // A lift that ends a drag must not also place a bet; the drag block below moves the existing
    // one.
    if (mode == DRAG_AND_DROP && !held && !mDraggedSpot) {
        BetOnCell(cellX, cellY);
    } else if (mode == PAINT && held) {
        if (!mGraphics->IsTrackMode()) {
            // A new press starts a new line here, so no bets are drawn from where the previous
            // stroke ended.
            if (press == PUT_DOWN || !mLineSpot)
                SetLineStart(x, y, spot);
            // TraceLine leaves out both ends of the line: the start was bet on when it was
            // touched, and the end is bet on just below.
            TraceLine(x, y, spot);
        }
        BetOnCell(cellX, cellY);
    } else if (mode == PAINT && !held) {
        // A null line spot ends the stroke; the next held touch begins a new one.
        SetLineStart(x, y, nullptr);
    }

    if (mDraggedSpot) {
        IBoardChip* chip = mDraggedSpot->GetChip();
        // A lift, or betting closing in mid-drag, ends the drag and sends the chip home. The bet
        // moves only if betting is still open and the finger is over another spot.
        if (!held || !mClient->CanPlaceBets()) {
            if (chip)
                chip->MoveTo(-1, -1, true);
            if (spot != mDraggedSpot && mClient->CanPlaceBets()) {
                mClient->MoveBet(mDraggedSpot->GetCellX(), mDraggedSpot->GetCellY(), cellX, cellY);
                mClient->SetCursor(cellX, cellY);
            }
            mDraggedSpot = nullptr;
        } else if (chip) {
            // Chip positions are relative to the board area: x 300 with area.left 120 gives 180.
            const BoardRect area = mGraphics->GetBoardArea();
            chip->MoveTo(x - area.left, y - area.top, false);
        }
    }

    // Reached only when the spot or press state changed or a drag was active, so both delays start
    // counting again from now.
    const uint32_t now = MyUtils::GetTicks();
    mPressed = held;
    mCurrentSpot = spot;
    mLastTouchTime = now;
    mLastRepeatTime = now;
    return 0;
}

int TPlayboard::TraceLine(int x, int y, IHotSpot* spot)
{
    if (!mGraphics || !spot)
        return 0;
    // Neighbours have nothing between them: (3,4) to (4,4) is distance 1 and only advances the
    // line start, while the diagonal step to (4,5) is 2 and is traced.
    if (mLineSpot && std::abs(mLineSpot->GetCellX() - spot->GetCellX()) + std::abs(mLineSpot->GetCellY() - spot->GetCellY()) <= 1) {
        SetLineStart(x, y, spot);
        return 0;
    }
    const int32_t dx = x - mLineX;
    // From here on y grows upwards: with height 1000, a stroke from y 400 to y 300 has py 600 and
    // dy 100.
    const int32_t dy = mLineY - y;
    const int32_t px = mLineX;
    const int32_t py = mScreenHeight - mLineY;
    const BoardRect area = mGraphics->GetBoardArea();
    auto within = [](float v) { return v >= 0.0f && v <= 1.0f; };
    int count = 0;
    for (int cx = 0; cx < 26; ++cx)
        for (int cy = 0; cy < 11; ++cy) {
            IHotSpot* s = mGraphics->GetHotSpot(cx, cy);
            if (!s || s == spot || s == mLineSpot)
                continue;
            // Spot rectangles are relative to the board area, so its offset is added to bring them
            // into the stroke's screen coordinates.
            const BoardRect r = s->GetRect();
            const int32_t left = r.left + area.left;
            const int32_t w = r.width;
            const int32_t h = r.height;
            const int32_t b = mScreenHeight - (r.top + area.top + h);
            // The width is the divisor of u in both tests.
            if (w == 0)
                continue;
            bool crosses = false;
            // A straight path that passes right through a rectangle crosses at least one diagonal,
            // so the two diagonals are tested instead of four edges. This one rises from the
            // bottom left; t is the position along the stroke and u along the diagonal, and both
            // must lie in 0 to 1. For left 100, b 100, w 40, h 20, px 80, py 110, dx 80, dy 0, d1
            // is -1600 and t and u are both 0.5: a hit. Zero means parallel, or a stroke of no
            // length.
            const int32_t d1 = w * dy - h * dx;
            if (d1 != 0) {
                const float t = static_cast<float>(w * (b - py) + h * (px - left)) / static_cast<float>(d1);
                const float u = (static_cast<float>(dx) * t + static_cast<float>(px - left)) / static_cast<float>(w);
                crosses = within(t) && within(u);
            }
            // The other diagonal falls from the top left; it is skipped after a hit so that a spot
            // gets one bet per stroke segment.
            const int32_t d2 = w * dy + h * dx;
            if (!crosses && d2 != 0) {
                const float t = static_cast<float>(w * (b + h - py) - h * (px - left)) / static_cast<float>(d2);
                const float u = (static_cast<float>(dx) * t + static_cast<float>(px - left)) / static_cast<float>(w);
                crosses = within(t) && within(u);
            }
            if (crosses) {
                BetOnCell(cx, cy);
                ++count;
            }
        }
    // The next segment starts where this one ended, which keeps a curved stroke connected.
    SetLineStart(x, y, spot);
    return count;
}
