/*
 * Shows the text console as a GUI component and carries out the commands entered in it. Load
 * creates the console over an output surface and registers ExecuteConsoleCommand, which asks for
 * an attendant before it changes a parameter, switches the SAS trace or quits. Log lines wait in a
 * mutex-guarded queue until Draw prints them, lets the console draw into the output surface and
 * brings changed rows to a texture. Ioctl feeds keys to the console library and touch gestures to
 * the drag handle. The console's change counters, compared with the last ones shown, decide how
 * much is uploaded.
 */
#include "drv/console/TConsole.h"

#include "drv/console/SDL_console.h"
#include "drv/input/TMouseCalibration.h"
#include "fwk/app/TApplication.h"
#include "fwk/app/TSharedEventPayload.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "fwk/platform/ScreenChanges.h"
#include "fwk/platform/TCanvas.h"
#include "fwk/util/ImageCache.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/TAppGuiModule.h"
#include "sas/TSASModuleIF.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using wsfwk_sdl2::TCanvas;

namespace {

constexpr uint32_t kKeyColour = 0x00FF00FF;   // RGB (255, 0, 255): transparent
constexpr int32_t kGestureBits = 0x1010000;
constexpr int32_t kPlayerKeyClass = 0x20000;
constexpr int32_t kPlayerKeyPressed = 0x1;
constexpr double kFlickSpeed = 50.0;
constexpr int kFlickDistance = 50;
constexpr int kStationDomain = 8;
constexpr int kReadAllDomains = 15;
constexpr const char* kMasked = "*****";

const char* const kHelpLines[] = {
    "setparam PARAM_NAME=VALUE[number or string] - sets a parameter value",
    "getparam PARAM_NAME - returns a parameter value",
    "action ACTION_NAME - generates an action",
    "sas rxtx 1 - enable sas tx/rx output",
    "sas rxtx 0 - disable sas tx/rx output",
    "quit - exit application / or restart",
};

// The text goes in as an argument, not as the format, so a percent sign in a parameter value or a
// log line is printed as it is.
void Say(ConsoleInfo* console, const std::string& text) { CON_Print(console, "%s", text.c_str()); }

TAdminKeySystem* KeySystem()
{
    return gApplication != nullptr ? dynamic_cast<TAdminKeySystem*>(gApplication->FindModule(TAdminKeySystem::ModuleName))
                                   : nullptr;
}

// Asked at the moment of each command: a key or the PIN's access, or one pulled within its grace.
bool AttendantPresent()
{
    TAdminKeySystem* keys = KeySystem();
    // Without a key system the answer is no, and the guarded commands are refused.
    return keys != nullptr && keys->IsAuthenticated(true);
}

std::string AttendantName()
{
    TAdminKeySystem* keys = KeySystem();
    return keys != nullptr ? keys->DescribeCurrentKey() : std::string("attendant");
}

// Looked up at every use (the main thread's): a module unregistered meanwhile is never called.
TSASModuleIF* SasModule()
{
    return gApplication != nullptr ? dynamic_cast<TSASModuleIF*>(gApplication->FindModule("SAS1")) : nullptr;
}

void Refuse(ConsoleInfo* console, const std::string& what)
{
    Say(console, TConsole::kRefused);
    Logf(LOG_WARN, 0, "Console: \"%s\" refused: %s", what.c_str(), TConsole::kRefused);
}

// Name and value of "word name=value": the name starts after the first blank and the blanks
// after it, and runs to the next "="; the value is what follows the last "=" of the line.
void SplitNameValue(const std::string& text, std::string& name, std::string& value)
{
    name.clear();
    value.clear();
    const size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return;
    size_t start = blank + 1;
    while (start < text.size() && text[start] == ' ')
        ++start;
    if (start >= text.size())
        return;
    // For "setparam A=1=2" the name starts at index 9 and ends at the "=" at 10, giving "A"; the
    // value follows the last "=" at 12, giving "2". "setparam ==5" gives the name "=" and the
    // value "5".
    const size_t equals = text.find('=', start + 1);   // an "=" first in the name belongs to it
    if (equals == std::string::npos) {
        // Without an "=" the whole rest is the name, trailing blanks included, and the value stays
        // empty, which is the normal case for getparam.
        name = text.substr(start);
        return;
    }
    name = text.substr(start, equals - start);
    value = text.substr(text.rfind('=') + 1);
}

void SetParam(ConsoleInfo* console, const std::string& command)
{
    if (!AttendantPresent()) {
        Refuse(console, "setparam");
        return;
    }
    std::string name, value;
    SplitNameValue(command, name, value);
    // An empty value counts as wrong usage, so this command cannot set a parameter to an empty
    // text.
    if (name.empty() || value.empty()) {
        Say(console, "usage: setparam PARAM_NAME=VALUE[number or string]");
        return;
    }
    wsfwk_sdl2::TAppParam* before = gApplication->GetParam(name, kStationDomain);
    // The old text is copied before CreateParam runs, because the log line and the comparison
    // below need the value from before the change. A missing or null parameter counts as empty
    // text.
    const std::string old = before != nullptr && !before->IsNull() ? before->AsString() : std::string();
    // Stored with the next pass, into the change log under the attendant at the console.
    wsfwk_sdl2::TParamMan::ChangeAuthorScope author("console, " + AttendantName());
    wsfwk_sdl2::TAppParam* param = gApplication->CreateParam(name, value, kStationDomain, "", "");
    // Being secret either before or after the change is enough to mask both values in the log.
    const bool secret = (param != nullptr && param->IsSecret()) || (before != nullptr && before->IsSecret());
    Logf(LOG_INFO, 0, "Console: setparam %s: '%s' -> '%s' by %s", name.c_str(),
         secret ? kMasked : old.c_str(), secret ? kMasked : value.c_str(), AttendantName().c_str());
    // A value the station reads only as it starts (a watched one): the game and the host go on with
    // the old value until then, and the attendant is told so.
    if (wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
        params != nullptr && params->IsWatched(name) && value != old)
        Say(console, TConsole::RestartAppliesText(name));
}

void GetParam(ConsoleInfo* console, const std::string& command)
{
    // Reading asks for no attendant, unlike setparam. A secret parameter is reported as existing,
    // but its value is not printed.
    std::string name, value;
    SplitNameValue(command, name, value);
    if (name.empty()) {
        Say(console, "usage: getparam PARAM_NAME");
        return;
    }
    wsfwk_sdl2::TAppParam* param = gApplication->GetParam(name, kReadAllDomains);
    if (param == nullptr || param->IsNull())
        Say(console, name + " is not yet defined.");
    else if (param->IsSecret())
        Say(console, name + "=<hidden>");
    else
        Say(console, name + "=" + param->AsString());
}

void SasTrace(ConsoleInfo* console, bool on)
{
    TSASModuleIF* sas = SasModule();
    // Without the SAS module the command ends silently, before the attendant is asked for.
    if (sas == nullptr)
        return;
    if (!AttendantPresent()) {
        Refuse(console, on ? "sas rxtx 1" : "sas rxtx 0");
        return;
    }
    sas->SetRxTxLog(on);
    Say(console, on ? "sas rxtx enabled" : "sas rxtx disabled");
}

void Quit(ConsoleInfo* console, const std::string& command)
{
    if (!AttendantPresent()) {
        Refuse(console, command);
        return;
    }
    Logf(LOG_INFO, 0, "Console: %s by %s", command.c_str(), AttendantName().c_str());
    // The application takes it as the window being closed.
    SDL_Event event{};
    event.type = SDL_QUIT;
    // SDL copies the event into its queue, so the local one may go out of scope. The command
    // returns at once, and the console goes on until the event is handled.
    SDL_PushEvent(&event);
}

// The region of the console on the output surface: its rows from the top.
int RegionHeight(const ConsoleInfo* console, int outputHeight)
{
    // Counts from row 0 of the output, so the rows above the console belong to it: DispY 20 and a
    // 400-pixel console give 420 rows, cut to the output's height if that is less.
    return std::min(outputHeight, console->DispY + console->ConsoleSurface->h);
}

} // namespace

void ExecuteConsoleCommand(ConsoleInfo* console, char* text)
{
    if (console == nullptr || text == nullptr || gApplication == nullptr)
        return;
    // The SAS, quit and help commands must match exactly, while setparam and getparam match by
    // their first eight characters, so a bare "setparam" reaches its usage text. "action" needs
    // its blank; without it the command is unknown.
    const std::string command(text);
    if (command == "sas rxtx 1")
        SasTrace(console, true);
    else if (command == "sas rxtx 0")
        SasTrace(console, false);
    else if (command.compare(0, 8, "setparam") == 0)
        SetParam(console, command);
    else if (command.compare(0, 8, "getparam") == 0)
        GetParam(console, command);
    else if (command.compare(0, 7, "action ") == 0)
        Say(console, "Generating actions is not allowed in this build!");
    else if (command == "quit" || command == "exit")
        Quit(console, command);
    else if (command == "help")
        for (const char* line : kHelpLines)
            Say(console, line);
    else
        Say(console, "Unknown command. Try help.");
}

TConsole::TConsole(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name)
    : TGuiComponent(renderer, x, y, w, h, name), mWidth(w), mHeight(h)
{
    SetVisible(false);
}

TConsole::~TConsole()
{
    // The console draws into mpOutput without owning it, so it is destroyed before the surface is
    // freed.
    if (mpConsole != nullptr)
        Unload();
    TCanvas::DestroyTexture(mpTexture);
    TCanvas::DestroyTexture(mpHandle);
    SDL_FreeSurface(mpOutput);
}

int32_t TConsole::Load(void* /*startData*/)
{
    if (gApplication == nullptr || gApplication->GetGui() == nullptr)
        return 1;
    // Unload keeps the surface and the handle texture, so a later Load reuses them instead of
    // creating new ones.
    if (mpOutput == nullptr)
        mpOutput = wsfwk_sdl2::TAppGuiModule::CreateSurface(nullptr, mWidth, mHeight, 0, 255, 0, 255);
    if (mpHandle == nullptr)
        mpHandle = MyUtils::LoadTexture(GetGuiRenderer(), MyUtils::GetResourcePath() + "resize.png");
    std::string font = MyUtils::GetResourcePath() + "/ConsoleFont.png";
    // The search restarts from the beginning after each replacement, so longer runs shrink too:
    // "a///b" becomes "a//b" and then "a/b".
    for (size_t at = font.find("//"); at != std::string::npos; at = font.find("//"))
        font.replace(at, 2, "/");
    mpConsole = mpOutput != nullptr ? CON_Init(font.c_str(), mpOutput, kLines, mConsoleRect.x, mConsoleRect.y,
                                               mConsoleRect.w, mConsoleRect.h)
                                    : nullptr;
    // Returns -1 when the surface or the console could not be made, as opposed to 1 for a missing
    // application or GUI. With mpConsole null, drawing, log lines and commands do nothing.
    if (mpConsole == nullptr) {
        std::printf("WARNING: Can not load GUI console!\n");
        return -1;
    }
    CON_SetPrompt(mpConsole, ":");
    CON_Show(mpConsole);
    CON_SetAlpha(mpConsole, 255);
    CON_SetExecuteFunction(mpConsole, ExecuteConsoleCommand);
    Hide();
    return 0;
}

int32_t TConsole::Unload()
{
    if (mpConsole != nullptr) {
        CON_Destroy(mpConsole);
        mpConsole = nullptr;
    }
    return 0;
}

void TConsole::ClearOutput()
{
    // Fills with the key colour that UploadIfChanged turns transparent. The flag forces an upload
    // of the whole region, because the console's own counters do not see this change.
    if (mpOutput != nullptr)
        SDL_FillRect(mpOutput, nullptr, SDL_MapRGBA(mpOutput->format, 255, 0, 255, 0));
    mOutputCleared = true;
}

void TConsole::OnShow()
{
    ClearOutput();
    if (mpConsole != nullptr) {
        // Keys go to the library's current console, so this one must be made current before it can
        // be typed into.
        CON_MakeCurrent(mpConsole);
        CON_Show(mpConsole);
    }
    // The second argument is the number 1 carried in a pointer, not an address to read from.
    if (gApplication != nullptr)
        gApplication->PostAction("ToggleKeyboard", reinterpret_cast<void*>(static_cast<intptr_t>(1)),
                                 wsfwk_sdl2::AHT_ANY);
    wsfwk_sdl2::screenchanges::Mark();
}

void TConsole::OnHide()
{
    mDragging = false;
    if (mpConsole != nullptr) {
        CON_Hide(mpConsole);
        // Draw does nothing while the component is hidden, so the closing slide would not advance.
        // Setting the height to 0 ends it at once, and the next opening starts from the top.
        mpConsole->RaiseOffset = 0;
    }
    wsfwk_sdl2::screenchanges::Mark();
}

SDL_Rect TConsole::HandleRect() const
{
    if (mpConsole == nullptr || mpConsole->ConsoleSurface == nullptr)
        return SDL_Rect{0, 0, 0, 0};
    // Centres the handle on the lower edge of the shown part: with a 40-pixel handle, an 800-pixel
    // console at x 0, y 0 and 300 rows shown, it starts at (380, 280). The empty rectangle
    // returned above contains no point, so no press can hit it.
    return SDL_Rect{mpConsole->DispX + (mpConsole->ConsoleSurface->w - kHandleSize) / 2,
                    mpConsole->DispY + mpConsole->RaiseOffset - kHandleSize / 2, kHandleSize, kHandleSize};
}

void TConsole::ShowLogLine(const std::string& line)
{
    if (mpConsole == nullptr)
        return;
    {
        // Lines are queued here and printed by Draw, so logging does not wait for the console
        // library's lock. While the console is hidden the queue is not emptied, and beyond
        // kMaxPendingLines the oldest lines are dropped.
        std::lock_guard<std::mutex> lock(mPendingMutex);
        mPending.push_back(line);
        while (mPending.size() > kMaxPendingLines)
            mPending.pop_front();
    }
    wsfwk_sdl2::screenchanges::Mark();
}

std::vector<std::string> TConsole::PendingLines() const
{
    std::lock_guard<std::mutex> lock(mPendingMutex);
    return {mPending.begin(), mPending.end()};
}

void TConsole::PrintPending()
{
    std::deque<std::string> lines;
    {
        // Swapping empties the queue in one short step, and printing happens after the mutex is
        // released. A line logged meanwhile goes into the new queue and waits for the next Draw.
        std::lock_guard<std::mutex> lock(mPendingMutex);
        lines.swap(mPending);
    }
    for (const std::string& line : lines)
        CON_Print(mpConsole, "%s", line.c_str());
}

void TConsole::RunCommand(const std::string& command)
{
    if (mpConsole == nullptr)
        return;
    char text[CON_CHARS_PER_LINE];
    // CON_Execute takes a writable buffer, so the command is copied, cut at 127 characters. Unlike
    // a typed line, it is neither echoed nor added to the history.
    std::snprintf(text, sizeof text, "%s", command.c_str());
    CON_Execute(mpConsole, text);
    wsfwk_sdl2::screenchanges::Mark();
}

void TConsole::UploadIfChanged(SDL_Renderer* renderer)
{
    const int regionHeight = RegionHeight(mpConsole, mpOutput->h);
    if (mpTexture == nullptr) {
        mpTexture = TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, mWidth,
                                           regionHeight);
        if (mpTexture == nullptr)
            return;
        SDL_SetTextureBlendMode(mpTexture, SDL_BLENDMODE_BLEND);
        // The staging copy covers the whole region, so a single row can be refreshed at its own
        // place. It starts transparent, and the flag set below makes the first upload a full one.
        mStaging.assign(static_cast<size_t>(mWidth) * static_cast<size_t>(regionHeight), 0);
        mOutputCleared = true;
    }
    int top = 0, bottom = 0;
    // A cleared output, a new console picture or another shown height touches many rows, so the
    // whole region is sent. The height is compared separately because dragging sets RaiseOffset
    // directly, without moving Version.
    if (mOutputCleared || mpConsole->Version != mShownVersion || mpConsole->RaiseOffset != mShownHeight) {
        bottom = regionHeight;
    } else if (mpConsole->LineVersion != mShownLineVersion) {
        // Only the command-line row, at the lower edge of the shown part.
        bottom = std::min(regionHeight, mpConsole->DispY + mpConsole->RaiseOffset);
        // With DispY 0, 300 rows shown and a 16-pixel font, rows 284 to 299 are sent.
        top = std::max(0, bottom - mpConsole->FontHeight);
    }
    mOutputCleared = false;
    // All counters are taken over together: a full upload already contains the command-line row,
    // which must not count as changed again in the next frame.
    mShownVersion = mpConsole->Version;
    mShownLineVersion = mpConsole->LineVersion;
    mShownHeight = mpConsole->RaiseOffset;
    if (bottom <= top)
        return;
    // The colour key becomes transparent, everything else opaque.
    if (SDL_MUSTLOCK(mpOutput))
        SDL_LockSurface(mpOutput);
    for (int y = top; y < bottom; ++y) {
        // Rows of the surface are found by its pitch, which may be larger than the width times
        // four; the staging rows are packed without gaps.
        const auto* from = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(mpOutput->pixels) +
                                                             static_cast<size_t>(y) * static_cast<size_t>(mpOutput->pitch));
        uint32_t* to = mStaging.data() + static_cast<size_t>(y) * static_cast<size_t>(mWidth);
        for (int x = 0; x < mWidth; ++x) {
            // The surface's own alpha byte is dropped first: 0x00FF00FF becomes 0, while
            // 0x00102030 becomes 0xFF102030. This relies on 32-bit pixels with the colours in the
            // same order as the ARGB texture.
            const uint32_t rgb = from[x] & 0x00FFFFFFu;
            to[x] = rgb == kKeyColour ? 0u : (rgb | 0xFF000000u);
        }
    }
    if (SDL_MUSTLOCK(mpOutput))
        SDL_UnlockSurface(mpOutput);
    const SDL_Rect rows{0, top, mWidth, bottom - top};
    // The pixel pointer must start at the first changed row, because SDL reads the data from the
    // rectangle's corner and not from the texture's.
    TCanvas::UpdateTexture(mpTexture, &rows, mStaging.data() + static_cast<size_t>(top) * static_cast<size_t>(mWidth),
                           mWidth * 4);
    ++mUploads;
}

void TConsole::Draw()
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (!IsShown() || renderer == nullptr || mpConsole == nullptr || mpOutput == nullptr)
        return;
    // Printed before CON_Draw, so that waiting lines appear in this frame.
    PrintPending();
    // Closing with the component still shown (the hide key typed into it): the slide only copies
    // the part still shown, so the rest of the last picture is cleared first.
    if (mpConsole->Visible == CON_CLOSING)
        ClearOutput();
    CON_Draw(mpConsole);
    // The alternative path builds a texture from the whole output in every frame and destroys it
    // after the copy; it leaves the change counters alone.
    if (mTexturePerFrame) {
        SDL_Texture* whole = TCanvas::CreateTextureFromSurface(renderer, mpOutput);
        const SDL_Rect all{GetX(), GetY(), mWidth, mHeight};
        TCanvas::Copy(renderer, whole, nullptr, &all);
        TCanvas::DestroyTexture(whole);
    } else {
        UploadIfChanged(renderer);
    }
    if (mpTexture != nullptr && !mTexturePerFrame) {
        const SDL_Rect region{GetX(), GetY(), mWidth, RegionHeight(mpConsole, mpOutput->h)};
        TCanvas::Copy(renderer, mpTexture, nullptr, &region);
    }
    const SDL_Rect handle = HandleRect();
    SDL_Rect at{GetX() + handle.x, GetY() + handle.y, handle.w, handle.h};
    if (mpHandle != nullptr) {
        TCanvas::Copy(renderer, mpHandle, nullptr, &at);
    } else {
        // The red square stands in for a handle picture that did not load. The renderer's colour
        // is saved and restored because it is shared with whatever is drawn next.
        uint8_t r = 0, g = 0, b = 0, a = 0;
        SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
        SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
        TCanvas::FillRect(renderer, &at);
        SDL_SetRenderDrawColor(renderer, r, g, b, a);
    }
    // The slide and the cursor's blink move on their own: the next frames are composed.
    wsfwk_sdl2::screenchanges::KeepLiveFor(CON_BLINK_RATE + 100);
}

int32_t TConsole::HandleGesture(const void* record)
{
    // The pointer was stored as a TSharedEventPayload, so it is first cast back to exactly that
    // type; going straight to TouchGesture could give a wrong address if the base does not lie at
    // its start.
    const auto& gesture = *static_cast<const TouchGesture*>(static_cast<const wsfwk_sdl2::TSharedEventPayload*>(record));
    ConsoleInfo* c = mpConsole;
    if (gesture.kind == TouchGesture::kRelease && mDragging) {
        // A flick needs both speed and distance: speed -80 over -120 pixels hides the console, +80
        // over +120 opens it fully. After a slower release it stays at the height it was dragged
        // to.
        if (std::fabs(gesture.speed_y) > kFlickSpeed && std::abs(gesture.total_dy) > kFlickDistance) {
            if (gesture.speed_y < 0)
                Hide();
            else
                CON_Show(c);
        }
        mDragging = false;
    } else if (gesture.kind == TouchGesture::kPress && !mDragging) {
        const SDL_Rect handle = HandleRect();
        if (gesture.start_x >= handle.x && gesture.start_x < handle.x + handle.w && gesture.start_y >= handle.y &&
            gesture.start_y < handle.y + handle.h) {
            mDragging = true;
            mDragStartHeight = c->RaiseOffset;
        }
    } else if (mDragging) {
        // CON_Draw copies just the shown part, so a console dragged smaller would leave its old
        // lower rows behind without this clearing.
        ClearOutput();
        // The height is worked out from the start of the drag, so rounding or skipped events do
        // not add up: from 200, a movement of -50 gives 150, while -250 gives -50 and hides the
        // console.
        const int height = mDragStartHeight + gesture.total_dy;
        if (height < 0) {
            mDragging = false;
            Hide();
        } else {
            c->RaiseOffset = std::min(height, c->ConsoleSurface->h);
        }
    }
    wsfwk_sdl2::screenchanges::Mark();
    if (mDragging)
        return 1;
    // Outside a drag, the starting point decides: a gesture begun on the shown part is taken, and
    // one begun below it is left to others. A release is judged here too, since it has just ended
    // the drag.
    const bool inside = gesture.start_x >= c->DispX && gesture.start_x < c->DispX + c->ConsoleSurface->w &&
                        gesture.start_y >= c->DispY && gesture.start_y < c->DispY + c->RaiseOffset;
    return inside ? 1 : 0;
}

int32_t TConsole::Ioctl(uint32_t code, uint64_t data)
{
    if (!IsShown())
        return 0;
    if (code != wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT || data == 0)
        return 0;
    SDL_Event* event = reinterpret_cast<SDL_Event*>(static_cast<uintptr_t>(data));
    if (mpConsole != nullptr && event->type == SDL_KEYDOWN) {
        // Taken by the console and passed on all the same: the modules behind and the station's own
        // keys see every key.
        CON_HandleKey(event);
        wsfwk_sdl2::screenchanges::Mark();
    }
    if (event->type != SDL_USEREVENT)
        return 0;
    const int32_t userCode = event->user.code;
    if (mpConsole != nullptr && wsfwk_sdl2::CarriesSharedPayload(userCode) &&
        (userCode & kGestureBits) == kGestureBits && event->user.data1 != nullptr) {
        // Callers must make this check before HandleGesture, which uses the console and its
        // surface without testing them. During a slide or when closed, gestures are passed on.
        if (mpConsole->Visible == CON_OPEN && mpConsole->ConsoleSurface != nullptr)
            return HandleGesture(event->user.data1);
        return 0;
    }
    // For player keys data1 holds the key's number itself, so it is compared and not dereferenced.
    // Both bits must be set, so other events of this class are passed on.
    if ((userCode & kPlayerKeyClass) != 0 && (userCode & kPlayerKeyPressed) != 0 &&
        reinterpret_cast<intptr_t>(event->user.data1) == kPlayerConsoleKey)
        return 1;
    return 0;
}

std::string TConsole::RestartAppliesText(const std::string& name)
{
    return name + " is stored; a restart of the station applies it.";
}
