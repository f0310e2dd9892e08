// The sound machine on SDL's dummy audio driver: loading once, overlap, volumes, the sound
// directory and action sounds.
#include "support/fwk/AppTestSupport.h"
#include "support/fwk/WaitFor.h"

#include <SDL_mixer.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace apptest;
using wsfwk_sdl2::TSoundMachine;

namespace {

// Writes a silent 16-bit stereo WAV file of the given length.
void WriteWav(const std::string& path, int milliseconds)
{
    const uint32_t rate = 44100, channels = 2, bytesPerSample = 2;
    // Multiplying before dividing keeps parts of a second: 3000 ms gives 132300 frames, and at 4
    // bytes a frame 529200 bytes. The product rate * milliseconds is 32 bits wide, so lengths must
    // stay below about 97 seconds.
    const uint32_t dataSize = rate * milliseconds / 1000 * channels * bytesPerSample;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus the
    // samples.
    u32(36 + dataSize);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * bytesPerSample);
    u16(channels * bytesPerSample);
    u16(16);
    out.write("data", 4);
    u32(dataSize);
    std::string silence(dataSize, '\0');
    out.write(silence.data(), silence.size());
}

class SoundTest : public CommandsFixture {
protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 0);   // never a real sound card in a test
        // The process id keeps test programs that run at the same time out of each other's files.
        dir = std::string(testing::TempDir()) + "sound-" + std::to_string(getpid());
        std::string audioDir = dir + "/AUDIO";
        std::filesystem::create_directories(audioDir);
        longSound = dir + "/long.wav";
        // Three seconds is long enough for the sound to be still playing when a test counts its
        // channels; a short one could end first and free its channel.
        WriteWav(longSound, 3000);
        WriteWav(audioDir + "/only-here.wav", 3000);
        ASSERT_EQ(sound.OpenAudio(), 1);
        // The mixer opens on the audio thread; wait for it instead of guessing a delay.
        auto deadline = std::chrono::steady_clock::now() + stationtest::Bound();
        while (!sound.IsMixerOpen() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        // The loop above also ends at the deadline, so only this check tells an open mixer from a
        // timeout.
        ASSERT_TRUE(sound.IsMixerOpen());
    }
    void TearDown() override
    {
        sound.CloseAudio();
        CommandsFixture::TearDown();
    }

    TSoundMachine sound;
    std::string dir;
    // Full path of the long file, and also the name under which FindEffect knows the effect.
    std::string longSound;
};

TEST_F(SoundTest, FirstPlayLoadsAndPlaysSecondOverlapsOnAnotherChannel)
{
    // A result of 1 means the request was queued, not that anything plays yet. Loading and playing
    // happen later, so WaitIdle must come before any look at the effect.
    EXPECT_EQ(sound.PlaySound(longSound), 1);
    ASSERT_TRUE(sound.WaitIdle());
    auto effect = sound.FindEffect(longSound);
    ASSERT_TRUE(effect);
    EXPECT_TRUE(effect->HasChunk());
    EXPECT_EQ(effect->Channels().size(), 1u);
    EXPECT_EQ(sound.PlaySound(longSound), 1);
    ASSERT_TRUE(sound.WaitIdle());
    EXPECT_EQ(sound.FindEffect(longSound), effect);   // loaded once, kept by name
    EXPECT_EQ(effect->Channels().size(), 2u);
}

TEST_F(SoundTest, EffectWithoutOverlapDoesNotRestartWhilePlaying)
{
    // The last argument switches overlap off, so the second Play below is dropped while the first
    // still holds its channel.
    auto effect = sound.LoadSoundEffect(longSound, 0, false);
    sound.Play(effect, -1);
    sound.Play(effect, -1);
    ASSERT_TRUE(sound.WaitIdle());
    EXPECT_EQ(effect->Channels().size(), 1u);
    // Stopping its channel lets it start again (the mixer's finished callback frees the channel).
    sound.StopChannel(*effect->Channels().begin());
    // There is no WaitIdle in between: the channel must already be freed when StopChannel returns.
    EXPECT_TRUE(effect->Channels().empty());
    sound.Play(effect, -1);
    ASSERT_TRUE(sound.WaitIdle());
    EXPECT_EQ(effect->Channels().size(), 1u);
}

TEST_F(SoundTest, StopSoundHaltsAPlayQueuedJustBefore)
{
    // Right after the play is queued the sound has no channel yet; the halt still catches it.
    EXPECT_EQ(sound.PlaySound(longSound), 1);
    EXPECT_EQ(sound.PlaySound(longSound), 1);
    sound.StopSound(longSound);
    ASSERT_TRUE(sound.WaitIdle());
    auto effect = sound.FindEffect(longSound);
    ASSERT_TRUE(effect);
    // The halt cancels both queued plays but not the loading, so the effect is kept with its chunk
    // and without a channel.
    EXPECT_TRUE(effect->HasChunk());
    EXPECT_TRUE(effect->Channels().empty());
    sound.StopSound("never-played.wav");   // nothing to halt
    EXPECT_TRUE(sound.WaitIdle());
}

struct SilentCase {
    const char* name;
    bool muted;
    // Only whether this is empty counts. The test puts longSound in its place, because that path
    // is not known until SetUp has run.
    std::string file;
};

class SilentPlayTest : public SoundTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentPlayTest, PlaysNothingAndLoadsNothing)
{
    if (GetParam().muted)
        sound.Mute();
    std::string name = GetParam().file.empty() ? std::string() : longSound;
    EXPECT_EQ(sound.PlaySound(name), 0);
    ASSERT_TRUE(sound.WaitIdle());
    EXPECT_FALSE(sound.FindEffect(longSound));
}

INSTANTIATE_TEST_SUITE_P(App, SilentPlayTest,
                         ::testing::Values(SilentCase{"Muted", true, "long"}, SilentCase{"EmptyName", false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST, since the fixture's SetUp would already have opened the mixer.
TEST(SoundMachineClosed, PlayBeforeTheMixerIsOpenReturnsZero)
{
    TSoundMachine sound;
    EXPECT_EQ(sound.PlaySound("anything.wav"), 0);
    EXPECT_FALSE(sound.FindEffect("anything.wav"));
    sound.CloseAudio();   // safe without OpenAudio
}

TEST_F(SoundTest, FileFoundOnlyInTheSoundDirectoryLoadsThroughIt)
{
    sound.SetSoundDirectory(dir + "/AUDIO/");
    EXPECT_EQ(sound.PlaySound("only-here.wav"), 1);
    ASSERT_TRUE(sound.WaitIdle());
    // The effect is kept under the name that was asked for, not under the path it was found at.
    auto effect = sound.FindEffect("only-here.wav");
    ASSERT_TRUE(effect);
    EXPECT_TRUE(effect->HasChunk());
    EXPECT_EQ(effect->Channels().size(), 1u);
}

TEST_F(SoundTest, MissingFileStaysWithoutChunkAndPlaysNothing)
{
    // A missing file is also accepted with 1, as the file is looked for only after the call has
    // returned. The entry stays, without a chunk.
    EXPECT_EQ(sound.PlaySound("no-such-sound.wav"), 1);
    EXPECT_EQ(sound.PlaySound("no-such-sound.wav"), 1);
    ASSERT_TRUE(sound.WaitIdle());
    auto effect = sound.FindEffect("no-such-sound.wav");
    ASSERT_TRUE(effect);
    EXPECT_FALSE(effect->HasChunk());
    EXPECT_TRUE(effect->Channels().empty());
}

TEST_F(SoundTest, VolumeIsAPercentageOfTheMixerMaximum)
{
    sound.SetVolume(50, -1);
    ASSERT_TRUE(sound.WaitIdle());
    // A volume of -1 only queries. 50 % of the mixer's 128 is 64, and channel 3 has it because
    // channel -1 in SetVolume addresses all channels.
    EXPECT_EQ(Mix_Volume(3, -1), 64);
    EXPECT_EQ(sound.GetVolume(3), 50);
    sound.SetVolume(33, 2);
    ASSERT_TRUE(sound.WaitIdle());
    EXPECT_EQ(Mix_Volume(2, -1), 42);   // 128 * 33 / 100, truncated
    EXPECT_EQ(Mix_Volume(1, -1), 64);
}

TEST_F(SoundTest, RemoveSoundEffect)
{
    EXPECT_EQ(sound.RemoveSoundEffect("never-played.wav"), 1);
    EXPECT_EQ(sound.RemoveSoundEffect(""), 0);
    sound.PlaySound(longSound);
    ASSERT_TRUE(sound.WaitIdle());
    // Taken before the removal, this handle shows that the chunk is released even while the test
    // still holds the effect.
    auto effect = sound.FindEffect(longSound);
    EXPECT_EQ(sound.RemoveSoundEffect(longSound), 0);
    ASSERT_TRUE(sound.WaitIdle());
    EXPECT_FALSE(sound.FindEffect(longSound));
    EXPECT_FALSE(effect->HasChunk());
}

TEST(ActionSoundTest, ActionPlaysItsSoundOrTheFileItCarries)
{
    MyUtils::RecordingCommandRunner commands;
    // The runner is set before the app exists and reset after the inner block has destroyed it, so
    // the app never outlives its runner.
    MyUtils::SetCommandRunner(&commands);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    {
        TestApp app;
        std::string wav = std::string(testing::TempDir()) + "action-" + std::to_string(getpid()) + ".wav";
        WriteWav(wav, 2000);
        ASSERT_EQ(app.OpenAudio(), 1);
        while (!app.IsMixerOpen())
            std::this_thread::yield();
        app.SetActionSound("BetPlaced", wav);
        app.SetActionSound("PlayFile", "");
        app.PostAction("BetPlaced", nullptr, wsfwk_sdl2::AHT_ANY);
        app.ProcessPostedActions();
        app.ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        ASSERT_TRUE(app.WaitIdle());
        ASSERT_TRUE(app.FindEffect(wav));
        EXPECT_EQ(app.FindEffect(wav)->Channels().size(), 1u);

        std::string second = wav + ".copy.wav";
        WriteWav(second, 2000);
        // The path travels as the action's data. It differs from wav, so an effect found under it
        // can only come from this call.
        app.TriggerActionNow("PlayFile", const_cast<char*>(second.c_str()), wsfwk_sdl2::AHT_MAIN);
        ASSERT_TRUE(app.WaitIdle());
        ASSERT_TRUE(app.FindEffect(second));
        EXPECT_TRUE(app.FindEffect(second)->HasChunk());
        app.CloseAudio();
    }
    MyUtils::SetCommandRunner(nullptr);
}

} // namespace
