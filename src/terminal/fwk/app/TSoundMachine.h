#pragma once
// Sound effects through SDL_mixer. All mixer work (device, loading, playing, freeing, volumes)
// runs on one "audio" thread fed by a command queue, so no caller waits for file or device work.
#include "fwk/base/ThreadSafeProperty.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

struct Mix_Chunk;
struct SDL_Thread;

namespace wsfwk_sdl2 {

// One loaded sound, always held by a shared pointer.
class TSoundEffect {
public:
    explicit TSoundEffect(std::string name) : mName(std::move(name)) {}
    ~TSoundEffect();
    TSoundEffect(const TSoundEffect&) = delete;
    TSoundEffect& operator=(const TSoundEffect&) = delete;

    const std::string& GetName() const { return mName; }
    int32_t GetLoops() const { return mLoops; }
    bool GetOverlap() const { return mOverlap; }
    bool HasChunk() const { return mChunk != nullptr; }
    // How often it was handed to the audio thread to play.
    uint32_t GetPlayCount() const { return mPlays.load(); }
    // Channels it plays on now (audio thread and the mixer's callback; read under the mixer lock).
    std::set<int> Channels() const;

private:
    friend class TSoundMachine;
    std::string mName;
    Mix_Chunk* mChunk = nullptr;
    int32_t mLoops = 1;
    bool mOverlap = false;
    std::set<int> mChannels;
    std::atomic<uint32_t> mPlays{0};
};

using TSoundEffectPtr = std::shared_ptr<TSoundEffect>;

class TSoundMachine {
public:
    TSoundMachine();
    virtual ~TSoundMachine();
    TSoundMachine(const TSoundMachine&) = delete;
    TSoundMachine& operator=(const TSoundMachine&) = delete;

    // Starts SDL's audio subsystem and the audio thread; 1 on success, 0 without audio.
    int OpenAudio();
    // Forgets the effects, stops and joins the audio thread, stops SDL's audio subsystem.
    void CloseAudio();
    // Plays a sound by file name (loaded once, kept by name). 1 when queued, 0 when muted,
    // the mixer is not open or the name is empty.
    int PlaySound(const std::string& name, int32_t loops = -1);
    // Finds or creates the effect and (re)loads its file on the audio thread.
    TSoundEffectPtr LoadSoundEffect(const std::string& name, int32_t loops, bool overlap);
    void Play(const TSoundEffectPtr& effect, int32_t loops);
    // 0 when queued for freeing (or for an empty name), 1 when there was no such effect.
    int RemoveSoundEffect(const std::string& name);
    // Mixer volume of a channel (-1 all) to 128 * percent / 100.
    void SetVolume(int percent, int channel = -1);
    int GetVolume(int channel = -1);
    void StopChannel(int channel);
    // Halts every channel the sound of that name plays on, after the commands queued before.
    void StopSound(const std::string& name);
    // Plays soundName (or, when empty, the file named by the action's text value) whenever the
    // action fires on queue 0.
    void SetActionSound(const std::string& actionName, const std::string& soundName);
    void Mute() { mMuted.store(true); }
    void Unmute() { mMuted.store(false); }
    bool IsMuted() const { return mMuted.load(); }
    void SetSoundDirectory(const std::string& directory);
    std::string GetSoundDirectory() const;
    void SetSoundParam(const std::string&, int32_t) {}

    // True from the moment the audio thread opened the mixer until it closes it.
    bool IsMixerOpen() const { return mMixerOpen.load(); }
    // Blocks until the audio thread has run every command queued before the call (tests, shutdown).
    // false when the audio thread does not run or did not catch up within timeoutMs.
    bool WaitIdle(unsigned timeoutMs = 5000);
    TSoundEffectPtr FindEffect(const std::string& name);

private:
    using Command = std::function<void()>;
    void Queue(Command command);
    void AudioThreadBody();
    void LoadCommand(const TSoundEffectPtr& effect);
    void PlayCommand(const TSoundEffectPtr& effect, int32_t loops);
    void FreeCommand(const TSoundEffectPtr& effect);
    static void ChannelFinished(int channel);

    std::atomic<bool> mMuted{false};
    mutable std::mutex mDirMutex;
    std::string mSoundDirectory;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mMixerOpen{false};
    SDL_Thread* mAudioThread = nullptr;   // an SDL thread, so SDL's per-thread data is released
    std::mutex mQueueMutex;   // guards the command queue and the two counters below
    std::deque<Command> mQueue;
    std::condition_variable mQueueCond;
    std::condition_variable mIdleCond;
    uint64_t mQueued = 0;     // commands queued so far (under the queue's lock)
    uint64_t mDone = 0;       // commands run so far (under the queue's lock)
    ThreadSafeProperty<std::map<std::string, TSoundEffectPtr>> mEffects;
    // Chunk -> effect; audio thread and the mixer callback, under the mixer's audio lock.
    std::map<Mix_Chunk*, TSoundEffectPtr> mChunkIndex;
};

} // namespace wsfwk_sdl2
