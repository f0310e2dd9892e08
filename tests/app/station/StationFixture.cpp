#include "StationFixture.h"

#include "db/TDBManager.h"
#include "support/db/TestDatabase.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace stationapp {

namespace {

// A short mono tone as a WAV file.
void WriteWav(const std::string& path)
{
    const uint32_t rate = 22050;
    const uint32_t samples = rate / 10;
    // Two bytes per 16-bit mono sample: 22050 / 10 = 2205 samples give 4410 bytes.
    const uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // Both helpers write the host's byte order, which matches WAV's little-endian fields only on a
    // little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 for "WAVE", 24 for the format chunk, 8 for
    // the data header, then the samples; here 36 + 4410 = 4446.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    // The sign flips every 25 samples, so one period is 50 samples and the tone is 22050 / 50 =
    // 441 Hz.
    for (uint32_t i = 0; i < samples; ++i)
        u16(static_cast<uint16_t>((i / 25) % 2 ? 3000 : -3000));
}

} // namespace

void WritePng(const std::string& path, int w, int h)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 20, 60, 120, 255));
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
}

void TestStation::OnDBManagerCreated(TDBManager* manager)
{
    stationtest::PointAtTestDatabase(*manager);
    manager->connectWaitMs = 5000;
}

station::RosterEntry TestStation::WheelRegistry()
{
    if (wheels)
        return {"RNGManager1", "wheel registry", station::RosterLoad::AtRegistration, true,
                [make = wheels](TRaravizeStandaloneApp&) { return make(); }};
    return {"RNGManager1", "wheel registry stand-in", station::RosterLoad::AtRegistration, true,
            [](TRaravizeStandaloneApp&) -> wsfwk_sdl2::TAppModule* { return new RosterModule(); }};
}

std::vector<station::RosterEntry> TestStation::Roster()
{
    return roster ? roster() : TRaravizeStandaloneApp::Roster();
}

void TestStation::OnWriteLog(const wsfwk_sdl2::TLogEntryPtr& entry, int remaining)
{
    // A null entry is not recorded but still reaches the base class. The lock ends with this
    // block, so the base call runs without it.
    if (entry) {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(entry->text);
    }
    TRaravizeStandaloneApp::OnWriteLog(entry, remaining);
}

std::vector<std::string> TestStation::Lines()
{
    // Polled before locking: OnWriteLog takes the same non-recursive mutex, so an entry delivered
    // from here would deadlock under it.
    TLogManager::Poll();
    std::lock_guard<std::mutex> lock(mMutex);
    return mLines;
}

bool TestStation::LogHas(const std::string& part)
{
    for (const std::string& line : Lines())
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

std::vector<station::RosterEntry> StandInRoster(const std::string& failing, const std::vector<std::string>& missing)
{
    std::vector<station::RosterEntry> roster = station::StationRoster(LayoutVariant);
    for (station::RosterEntry& entry : roster) {
        const bool fails = entry.name == failing;
        // Replaces every factory, including a null one, so modules absent from the build load too.
        // The flag is captured by value because the factory runs after this loop pass has ended.
        entry.create = [fails](TRaravizeStandaloneApp&) -> wsfwk_sdl2::TAppModule* {
            return new RosterModule(fails ? 5 : 0);
        };
        // Runs after the factory is set, so a name given both as failing and as missing ends up
        // missing.
        for (const std::string& name : missing)
            if (entry.name == name)
                entry.create = nullptr;
    }
    return roster;
}

void StationFixture::SetUp()
{
    // A skip returns from SetUp at once, but TearDown still runs; it copes because no station
    // exists yet.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
    stationtest::TestDatabase::Get();
    MyUtils::SetCommandRunner(&commands);

    namespace fs = std::filesystem;
    const std::string work = WorkingDir();
    fs::create_directories(Resources());
    fs::create_directories(work + "/KORVA/AUDIO");
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", Resources() + "/AppFont.ttf");
    WritePng(Resources() + "/Loading.png", 400, 200);
    WritePng(Resources() + "/ConsoleFont.png", 2048, 16);   // 256 cells of 8 x 16
    for (const char* sound : {"intro.wav", "bonus_spin_win.wav", "win_1.wav", "win_2.wav", "win_3.wav",
                              "bets_close.wav", "bet_place_error.wav", "bet_place_normal.wav", "view_change.wav",
                              "wrong.wav"})
        WriteWav(work + "/KORVA/AUDIO/" + sound);

    env.Set("TERMINAL_PORT", "7777");
    env.Set("TERMINAL_SSH_PORT", "22");
    env.Set("WORKING_DIR", work);
    env.Set("OLD_GAMES_DIR", work);
    env.Set("DB_SRV", "127.0.0.1");
    env.Set("DB_UNAME", "unused");
    env.Set("DB_PASS", "unused");
    env.Set("NETWORK_NAME", "lo");
    env.Set("FORCE_ID", std::nullopt);
    env.Set("USB_DEVICE_RESET", std::nullopt);
    env.Set("LOG_FILENAME", work + "/station.log");
}

int32_t StationFixture::StartStation(const std::function<void(TestStation&)>& before)
{
    app = std::make_unique<TestStation>();
    // Set before the callback so that a test can replace it, as the lower-case layout key case
    // does.
    app->CreateParam("TERMINAL_FLAVOUR", "KORVA", 1, "", "");
    if (before)
        before(*app);
    // The application is kept even when Init fails, so a test can still read its log.
    return app->Init();
}

void StationFixture::CloseStation()
{
    // Makes a second call harmless: a test may close the station itself before TearDown does.
    if (!app)
        return;
    // The draw thread ends before the modules go, and the application is destroyed before the font
    // library and SDL it uses are shut down.
    app->JoinDrawThread();
    app->Shutdown();
    app.reset();
    if (TTF_WasInit() != 0)
        TTF_Quit();
    SDL_Quit();
}

void StationFixture::TearDown()
{
    CloseStation();
    MyUtils::SetCommandRunner(nullptr);
}

void StationFixture::IgnoreDisplayPointer(bool ignore)
{
    for (uint32_t type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL})
        SDL_EventState(type, ignore ? SDL_IGNORE : SDL_ENABLE);
}

void StationFixture::Pass()
{
    // Posted actions are taken first, so one posted by a task further down waits for the next
    // call.
    app->ProcessPostedActions();
    app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    app->ProcessTask(0);
    app->PollLogAndParams();
}

} // namespace stationapp
