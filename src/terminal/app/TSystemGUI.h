#pragma once
// The station's one GUI module "GUI1": the window (through its framework base), the start-up
// loading screen, the service console "GUIConsole1" and, once built at GUI start, the player
// screen with its message boxes; the operator menu comes from the base TMenuGUI.
//
// Load, LoadGUI and Unload run on the draw thread (Unload in the shutdown step, under the GUI
// and draw locks); ShowMessage on the main thread under the GUI lock.
#include "app/TMenuGUI.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class TConsole;
class TTerminalLoader;

class TSystemGUI : public TMenuGUI {
public:
    static constexpr const char* kWindowTitle = "WheelStation";

    TSystemGUI() = default;
    ~TSystemGUI() override;

    // The window, the loading screen and the console; 0, or -1 when the window, its renderer or
    // its target cannot be made.
    int32_t Load(void* loadData) override;
    // The player screen, through the installed builder (ScreenHooks.h); -1 without one.
    virtual int32_t LoadGUI();
    // Releases the loading screen, the components, the image caches and the window. The fonts'
    // library stays open until the final SDL shutdown, and components that are modules of their
    // own (the console, the input devices) are left to the module list.
    int32_t Unload() override;

    // A component that is also a registered module: drawn by this module, deleted by the module list.
    void AddModuleComponent(TGuiComponent* component);

    // The message box: three lines for a time in ms. Until the player screen has its message box,
    // the message is logged.
    void ShowMessage(const std::string& line1, const std::string& line2, const std::string& line3, int32_t ms);
    struct Message {
        std::string lines[3];
        int32_t ms = 0;
    };
    std::vector<Message> GetShownMessages() const;

    TConsole* GetConsole() const { return mpConsole; }
    TTerminalLoader* GetLoader() const { return mpLoader; }
    // The result of the window creation in Load (0 when the window exists).
    int32_t GetWindowResult() const { return mWindowResult; }

protected:
    TConsole* mpConsole = nullptr;     // a module of its own ("GUIConsole1")
    TTerminalLoader* mpLoader = nullptr;   // the loading component, owned
    uint32_t mFpsTicks = 0;
    int32_t mWindowResult = -1;

private:
    std::vector<TGuiComponent*> mModuleComponents;
    mutable std::mutex mMessagesMutex;
    std::vector<Message> mMessages;
};
