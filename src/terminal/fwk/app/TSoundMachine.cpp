/*
 * Plays named sounds through SDL_mixer, with one audio thread that opens and closes the device.
 * Callers look effects up by name and queue load, play and free commands; the audio thread runs a
 * batch in queued order, so a play finds the chunk that an earlier load left. When a channel
 * finishes, the mixer's callback finds the effect through an index of chunks and clears that
 * channel. The index and the channel sets are shared under the SDL audio lock; the name table and
 * the queue have their own locks.
 */
#include "fwk/app/TSoundMachine.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cstdio>

namespace wsfwk_sdl2 {

namespace {

// The open sound machine, for the mixer's channel-finished callback.
std::atomic<TSoundMachine*> gSoundMachine{nullptr};

constexpr int kFrequency = 44100;
constexpr Uint16 kFormat = AUDIO_S16LSB;
constexpr int kOutputChannels = 2;
constexpr int kChunkSize = 1024;
constexpr int kMixChannels = 16;

} // namespace

TSoundEffect::~TSoundEffect()
{
    if (mChunk != nullptr)
        Mix_FreeChunk(mChunk);
}

// Returns a copy so that callers can halt channels while walking it: a halt triggers
// ChannelFinished, which erases from the live set and would invalidate the iteration.
std::set<int> TSoundEffect::Channels() const
{
    SDL_LockAudio();
    std::set<int> copy = mChannels;
    SDL_UnlockAudio();
    return copy;
}

TSoundMachine::TSoundMachine() = default;

TSoundMachine::~TSoundMachine() { CloseAudio(); }

// Returns 1 without waiting for the device, which the audio thread opens afterwards. Until that
// has happened mMixerOpen is false and PlaySound returns 0.
int TSoundMachine::OpenAudio()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        Logf(LOG_ERROR, 0, "Can not open audio device...");
    else
        Logf(LOG_SILENT, 0, "Opening audio device...");
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        Logf(LOG_ERROR, 0, "Can not init SDL_AUDIO subsystem. Audio won't be available.");
        return 0;
    }

    int backends = SDL_GetNumAudioDrivers();
    Logf(LOG_PLAIN, 0, "[SDL] %d audio backends compiled into SDL:", backends);
    for (int i = 0; i < backends; ++i)
        Logf(LOG_PLAIN, 0, " '%s'", SDL_GetAudioDriver(i));
    const char* driver = SDL_GetCurrentAudioDriver();
    std::printf("[SDL] Audio driver: %s", driver ? driver : "(none)");
    int devices = SDL_GetNumAudioDevices(0);
    Logf(LOG_PLAIN, 0, "[SDL] %d audio devices:", devices);
    for (int i = 0; i < devices; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        Logf(LOG_PLAIN, 0, " '%s'", name ? name : "");
    }

    SDL_version compiled;
    SDL_MIXER_VERSION(&compiled);
    const SDL_version* linked = Mix_Linked_Version();
    if (compiled.major != linked->major || compiled.minor != linked->minor || compiled.patch != linked->patch) {
        Logf(LOG_WARN, 0, "SDL_MIXER WARINING:");
        Logf(LOG_WARN, 0, "**compiled with SDL_mixer version: %d.%d.%d", compiled.major, compiled.minor, compiled.patch);
        Logf(LOG_WARN, 0, "**running with SDL_mixer version: %d.%d.%d", linked->major, linked->minor, linked->patch);
    }

    // A call while the thread exists keeps that thread. Resetting mStop lets the machine open
    // again after CloseAudio.
    if (mAudioThread == nullptr) {
        mStop = false;
        mAudioThread = SDL_CreateThread(
            [](void* machine) {
                static_cast<TSoundMachine*>(machine)->AudioThreadBody();
                return 0;
            },
            "audio", this);
    }
    gSoundMachine = this;
    return 1;
}

void TSoundMachine::CloseAudio()
{
    {
        ScopedLock lock(&mEffects);
        mEffects.Value().clear();
    }
    if (mAudioThread != nullptr) {
        {
            // mStop changes under the queue mutex; otherwise the audio thread could test its wait
            // condition, miss the notify and sleep on, and SDL_WaitThread below would block.
            std::lock_guard<std::mutex> lock(mQueueMutex);
            mStop = true;
        }
        mQueueCond.notify_all();
        SDL_WaitThread(mAudioThread, nullptr);
        mAudioThread = nullptr;
    }
    TSoundMachine* self = this;
    // Clears the callback's target only if it is still this machine, so one opened later stays
    // registered.
    gSoundMachine.compare_exchange_strong(self, nullptr);
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void TSoundMachine::AudioThreadBody()
{
    // If the device does not open, the loop below still runs, so queued commands are consumed and
    // WaitIdle can finish.
    if (Mix_OpenAudio(kFrequency, kFormat, kOutputChannels, kChunkSize) != 0) {
        Logf(LOG_ERROR, 0, "Could not open audio device.: %s", Mix_GetError());
    } else {
        int frequency = 0;
        Uint16 format = 0;
        int channels = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        const char* layout = channels == 1 ? "mono" : channels == 2 ? "stereo" : "surround";
        // The low byte of an SDL audio format is its sample size in bits: AUDIO_S16LSB is 0x8010,
        // which gives 16.
        Logf(LOG_ERROR, 0, "Opened audio at %d Hz %d bit %s", frequency, format & 0xff, layout);
        Mix_AllocateChannels(kMixChannels);
        Mix_ChannelFinished(&TSoundMachine::ChannelFinished);
        Mix_Volume(-1, MIX_MAX_VOLUME);
        mMixerOpen = true;
    }

    std::unique_lock<std::mutex> lock(mQueueMutex);
    while (!mStop.load()) {
        mQueueCond.wait(lock, [this] { return !mQueue.empty() || mStop.load(); });
        std::deque<Command> taken;
        // Takes the whole batch and runs it unlocked, so callers can go on queueing during a slow
        // file load.
        taken.swap(mQueue);
        lock.unlock();
        for (auto& command : taken) {
            // An exception leaving the thread function would end the process, so a failed command
            // is logged and the next one runs.
            try {
                command();
            } catch (const std::exception& e) {
                Logf(LOG_ERROR, 0, "Sound command failed: %s", e.what());
            }
        }
        lock.lock();
        mDone += taken.size();
        mIdleCond.notify_all();
    }
    lock.unlock();

    if (mMixerOpen.exchange(false)) {
        // The halt comes while the callback and the index are still in place, so that
        // ChannelFinished can empty the effects' channel sets.
        Mix_HaltChannel(-1);
        Mix_ChannelFinished(nullptr);
        // Free the chunks while the mixer is still open; the effects forget them.
        SDL_LockAudio();
        for (auto& [chunk, effect] : mChunkIndex) {
            if (effect && effect->mChunk == chunk)
                effect->mChunk = nullptr;
            Mix_FreeChunk(chunk);
        }
        SDL_UnlockAudio();
        Mix_CloseAudio();
    }
    // This may drop the last reference to an effect. Its mChunk is already null, so the destructor
    // does not free the chunk twice.
    mChunkIndex.clear();
    lock.lock();
    // Counts commands the loop did not reach as done too, which releases callers still in
    // WaitIdle.
    mDone = mQueued;
    mIdleCond.notify_all();
}

void TSoundMachine::Queue(Command command)
{
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        mQueue.push_back(std::move(command));
        ++mQueued;
    }
    mQueueCond.notify_all();
}

// Waits for the commands queued up to now, not for later ones: with mDone 3 and mQueued 5 it
// returns true once mDone reaches 5. It returns false on timeout or without a thread. Called from
// inside a command it can only time out, as mDone rises after the batch.
bool TSoundMachine::WaitIdle(unsigned timeoutMs)
{
    std::unique_lock<std::mutex> lock(mQueueMutex);
    if (mAudioThread == nullptr)
        return false;
    uint64_t target = mQueued;
    return mIdleCond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this, target] { return mDone >= target; });
}

TSoundEffectPtr TSoundMachine::FindEffect(const std::string& name)
{
    ScopedLock lock(&mEffects);
    auto it = mEffects.Value().find(name);
    return it == mEffects.Value().end() ? nullptr : it->second;
}

// Returns 1 when the play is queued, not when it is heard. The name doubles as the file name, so
// an unknown one is loaded on first use. Loops of -1 means the effect's stored count; a first play
// with -1 stores 0 and sounds once.
int TSoundMachine::PlaySound(const std::string& name, int32_t loops)
{
    if (mMuted.load() || !mMixerOpen.load() || name.empty())
        return 0;
    TSoundEffectPtr effect = FindEffect(name);
    if (!effect)
        effect = LoadSoundEffect(name, loops == -1 ? 0 : loops, true);
    if (!effect)
        return 0;
    Play(effect, loops);
    return 1;
}

// A known name keeps its effect object, so pointers held elsewhere stay valid, but its settings
// are replaced and its file is read again. The effect is returned before the load has run.
TSoundEffectPtr TSoundMachine::LoadSoundEffect(const std::string& name, int32_t loops, bool overlap)
{
    if (name.empty())
        return nullptr;
    TSoundEffectPtr effect;
    {
        ScopedLock lock(&mEffects);
        auto& effects = mEffects.Value();
        auto it = effects.find(name);
        if (it != effects.end()) {
            effect = it->second;
        } else {
            effect = std::make_shared<TSoundEffect>(name);
            effects.emplace(name, effect);
        }
        effect->mLoops = loops;
        effect->mOverlap = overlap;
    }
    Queue([this, effect] { LoadCommand(effect); });
    return effect;
}

void TSoundMachine::Play(const TSoundEffectPtr& effect, int32_t loops)
{
    if (!effect)
        return;
    // Counts requests, including those PlayCommand later drops.
    effect->mPlays.fetch_add(1);
    Queue([this, effect, loops] { PlayCommand(effect, loops); });
}

// Returns 0 when the effect was removed or the name is empty, and 1 when the name is unknown. The
// queued command holds a reference, so the effect outlives its table entry until the chunk is
// freed.
int TSoundMachine::RemoveSoundEffect(const std::string& name)
{
    if (name.empty())
        return 0;
    TSoundEffectPtr effect;
    {
        ScopedLock lock(&mEffects);
        auto& effects = mEffects.Value();
        auto it = effects.find(name);
        if (it == effects.end())
            return 1;
        effect = it->second;
        effects.erase(it);
    }
    Queue([this, effect] { FreeCommand(effect); });
    return 0;
}

void TSoundMachine::StopSound(const std::string& name)
{
    TSoundEffectPtr effect = FindEffect(name);
    if (!effect)
        return;
    // On the audio thread, so a play queued before is started before it is halted.
    Queue([this, effect] {
        if (!mMixerOpen.load())
            return;
        for (int channel : effect->Channels())
            Mix_HaltChannel(channel);
    });
}

// Scales percent to the mixer's range of 0 to 128, so 50 becomes 64. Being queued, a volume set
// right after OpenAudio is applied after the thread's own reset to full volume.
void TSoundMachine::SetVolume(int percent, int channel)
{
    int volume = MIX_MAX_VOLUME * percent / 100;
    Queue([channel, volume] { Mix_Volume(channel, volume); });
}

// Reads the mixer directly, so a SetVolume still in the queue does not show yet. Integer division
// rounds down both ways: 33 percent is stored as 42 and read back as 32.
int TSoundMachine::GetVolume(int channel)
{
    if (!mMixerOpen.load())
        return 0;
    return Mix_Volume(channel, -1) * 100 / MIX_MAX_VOLUME;
}

// Acts at once on the caller's thread, so unlike StopSound it does not affect plays still waiting
// in the queue.
void TSoundMachine::StopChannel(int channel)
{
    if (mMixerOpen.load())
        Mix_HaltChannel(channel);
}

void TSoundMachine::SetSoundDirectory(const std::string& directory)
{
    // The audio thread reads the directory when a load runs, so a change also reaches loads
    // already queued.
    std::lock_guard<std::mutex> lock(mDirMutex);
    mSoundDirectory = directory;
}

std::string TSoundMachine::GetSoundDirectory() const
{
    std::lock_guard<std::mutex> lock(mDirMutex);
    return mSoundDirectory;
}

// ---- commands, audio thread --------------------------------------------------------------------

void TSoundMachine::LoadCommand(const TSoundEffectPtr& effect)
{
    if (effect->mChunk != nullptr) {
        SDL_LockAudio();
        mChunkIndex.erase(effect->mChunk);
        SDL_UnlockAudio();
        Mix_FreeChunk(effect->mChunk);
        effect->mChunk = nullptr;
    }
    // Tries the name as given, then under the sound directory: "a.wav" with directory "/snd"
    // becomes "/snd/a.wav". If both fail, mChunk stays null and PlayCommand ignores the effect.
    Mix_Chunk* chunk = Mix_LoadWAV(effect->mName.c_str());
    if (chunk == nullptr) {
        std::string second = GetSoundDirectory() + "/" + effect->mName;
        chunk = Mix_LoadWAV(second.c_str());
        if (chunk == nullptr) {
            Logf(LOG_ERROR, 0, "Can not load %s(tried also %s) : %s", effect->mName.c_str(), second.c_str(), Mix_GetError());
            return;
        }
    }
    effect->mChunk = chunk;
    SDL_LockAudio();
    // The entry also holds a reference, so the effect stays alive for the callback after its name
    // is removed.
    mChunkIndex[chunk] = effect;
    SDL_UnlockAudio();
}

void TSoundMachine::PlayCommand(const TSoundEffectPtr& effect, int32_t loops)
{
    if (!mMixerOpen.load() || effect->mChunk == nullptr)
        return;
    // The channel set is shared with the mixer's callback thread: both touch it under its lock.
    SDL_LockAudio();
    // A non-empty set means the effect is still sounding; without overlap the new play is dropped,
    // not restarted.
    bool playing = !effect->mChannels.empty();
    SDL_UnlockAudio();
    if (playing && !effect->mOverlap)
        return;
    // The first -1 picks a free channel and the last sets no time limit. With all 16 channels busy
    // the result is -1 and the play is lost.
    int channel = Mix_PlayChannelTimed(-1, effect->mChunk, loops == -1 ? effect->mLoops : loops, -1);
    if (channel >= 0) {
        SDL_LockAudio();
        effect->mChannels.insert(channel);
        SDL_UnlockAudio();
    }
}

void TSoundMachine::FreeCommand(const TSoundEffectPtr& effect)
{
    if (effect->mChunk == nullptr)
        return;
    Mix_Chunk* chunk = effect->mChunk;
    // A channel still playing it must stop before the chunk goes.
    for (int channel : effect->Channels())
        if (Mix_GetChunk(channel) == chunk)
            Mix_HaltChannel(channel);
    // Index entry and pointer go together under the lock, after the halts that need the index and
    // before the free, so the callback cannot reach a freed chunk's entry.
    SDL_LockAudio();
    mChunkIndex.erase(chunk);
    effect->mChunk = nullptr;
    SDL_UnlockAudio();
    Mix_FreeChunk(chunk);
}

void TSoundMachine::ChannelFinished(int channel)
{
    // Runs on the mixer's own thread with the audio lock held.
    TSoundMachine* machine = gSoundMachine.load();
    if (machine == nullptr)
        return;
    // The mixer passes only a channel number; its chunk pointer is the key back to the effect. A
    // chunk no longer indexed is ignored.
    Mix_Chunk* chunk = Mix_GetChunk(channel);
    auto it = machine->mChunkIndex.find(chunk);
    if (it != machine->mChunkIndex.end() && it->second)
        it->second->mChannels.erase(channel);
}

void TSoundMachine::SetActionSound(const std::string& actionName, const std::string& soundName)
{
    if (gApplication == nullptr)
        return;
    // With an empty soundName the action's data is read as the sound's name, so it must then be
    // null or a zero-terminated string. The listener keeps this machine's address and needs it
    // alive when the action fires.
    gApplication->AddActionListener(actionName,
        new TahLambda([this, soundName](const std::string&, void* data) {
            if (!soundName.empty())
                PlaySound(soundName, -1);
            else if (data != nullptr)
                PlaySound(static_cast<const char*>(data), -1);
        }),
        AHT_MAIN);
}

} // namespace wsfwk_sdl2
