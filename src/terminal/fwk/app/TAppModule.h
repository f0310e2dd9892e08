#pragma once
// Base of every named part of the station (database, GUI, game client, devices...).
// A module is registered with the application under a name such as "DBManager1"; from then on
// the application owns it, other modules find it by that name, and the application asks it to
// close, unloads it and deletes it when the program ends.
#include <cstdint>
#include <string>

namespace wsfwk_sdl2 {

class TApplication;

// Ioctl code through which the application hands an SDL event (data: SDL_Event*) to the modules
// on its event listener list; a result of 1 means the module consumed the event.
constexpr uint32_t AIOCTL_HANDLE_SDL_EVENT = 1;

class TAppModule {
public:
    TAppModule() = default;
    virtual ~TAppModule() = default;
    TAppModule(const TAppModule&) = delete;
    TAppModule& operator=(const TAppModule&) = delete;

    // Whether the module may be stopped now (asked on every pass of the orderly close).
    virtual bool CanClose() { return true; }
    // Sets the module up with its start data.
    virtual int32_t Load(void* startData) = 0;
    // Releases the module's resources; the result is the module's exit code.
    virtual int32_t Unload() { return 0; }
    // Periodic work; the framework never calls it, modules drive it from timed tasks of their own.
    virtual int32_t Poll() { return -1; }
    virtual int32_t Start() { return -1; }
    // Called on every pass of the orderly close once the module said it may close.
    virtual int32_t Stop() { return -1; }
    // Called once when the orderly close begins.
    virtual void RequestClose() {}
    virtual int32_t ReservedCall1(void* /*data*/, int32_t /*value*/) { return -1; }
    virtual int32_t ReservedCall2(void* /*data*/, int32_t /*value*/) { return -1; }
    // Control call; AIOCTL_HANDLE_SDL_EVENT carries SDL events from the application.
    virtual int32_t Ioctl(uint32_t /*code*/, uint64_t /*data*/) { return -1; }
    virtual void Enable();
    virtual void OnEnable() {}
    virtual void Disable();
    virtual void OnDisable() {}
    virtual std::string GetText() { return "0"; }

    bool IsEnabled() const { return mEnabled != 0; }
    const std::string& GetName() const { return mName; }
    TApplication* GetApplication() const { return mpApplication; }

    // Attaches the module to the application under the name and priority; loads it at once when
    // start data is given (returns Load's result), otherwise returns 0 and the caller loads it later.
    // -1 without an application or with an empty name.
    int32_t Register(TApplication* application, const std::string& name, void* startData, int32_t priority = -1);
    // Unloads the module, takes it out of the application's list and deletes it (this object is gone
    // afterwards). -1, deleting nothing, when the module was never registered.
    int32_t Unregister();

protected:
    std::string mName;
    TApplication* mpApplication = nullptr;
    int32_t mEnabled = 0;
};

} // namespace wsfwk_sdl2
