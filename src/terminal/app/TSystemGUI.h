#pragma once
// The station's one GUI module "GUI1": the window (through its framework base), the start-up
// loading screen, the service console "GUIConsole1" and, once built at GUI start (LoadGUI), the
// player screen: overlays, frame-rate labels, the widget tree with the layout's bottom panel, the
// message boxes, the operator menu of the base TMenuGUI, the message records and handlers of the
// player screen and the status task. The status overlay (Poll) writes the station's state into
// the message boxes every 100 ms.
//
// Threads: Load, LoadGUI, Unload, Poll, DrawWidgets and the queue-1 handlers run on the draw
// thread; Logic, Ioctl and the queue-0 handlers on the main thread. The two take turns on the
// application's GUI lock, so the widgets need no lock of their own. ShowMessage may also be
// called on the main thread under the GUI lock.
#include "app/TMenuGUI.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class TConsole;
class TTerminalLoader;
class TMessageBox;
class TPopupMessageBox;
class TStyleContainer;
class Tlabel;
class TLangMessages;
class TCabinetMoneyAcceptor;
class TCabinetSystemDevices;
class TAnyGameClient;
namespace gcn {
class Gui;
class Graphics;
class ImageLoader;
class SDLTextureGraphics;
class SDLTrueTypeFont;
class TMYSDLInput;
class Widget;
} // namespace gcn
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}
namespace station {
class IPlayerBottomPanel;
class IPlayerBoard;
class IRoundScreenshots;
} // namespace station
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

class TSystemGUI : public TMenuGUI {
public:
    static constexpr const char* kWindowTitle = "WheelStation";
    static constexpr uint32_t kPollMs = 100;
    static constexpr uint32_t kPayoutBoxDelayMs = 2200;
    static constexpr uint32_t kKeyWarningFirstMs = 2777;
    static constexpr uint32_t kKeyWarningRepeatMs = 500;

    TSystemGUI();
    ~TSystemGUI() override;

    // The window, the loading screen and the console; 0, or -1 when the window, its renderer or
    // its target cannot be made.
    int32_t Load(void* loadData) override;
    // Draw thread, once at GUI start: the whole player screen; 0 when complete, -1 when the build
    // stopped (what was made stays).
    virtual int32_t LoadGUI();
    // Releases the player screen, the loading screen, the components, the image caches and the
    // window. The fonts' library stays open until the final SDL shutdown, and components that are
    // modules of their own (the console, the overlays, the input devices) are left to the module
    // list.
    int32_t Unload() override;

    // ---- the status overlay and the frame -----------------------------------------------------
    // Draw thread, every 100 ms: station state, test mode, payout box, idle menu, key warning. 0.
    int32_t Poll() override;
    // Main thread: 1 when the player screen consumes the SDL event (code 1, data SDL_Event*).
    int32_t Ioctl(uint32_t code, uint64_t data) override;
    int32_t Logic() override;
    bool IsPlayerNoticeShown() const override;
    void DrawWidgets() override;
    // Draws one frame at once (the player-screen build between its stages).
    void Redraw();
    // The widget tree once for a round screenshot; with on the overlays are hidden for that
    // drawing and restored afterwards. Off the draw thread the drawing is deferred to it.
    void SetScreenshotMode(bool on);

    // A component that is also a registered module: drawn by this module, deleted by the module list.
    void AddModuleComponent(TGuiComponent* component);

    // The message box: three lines for a time in ms; a text id above 0 replaces the line by that
    // message. Until the player screen has its message box, the message is only logged.
    void ShowMessage(const std::string& line1, const std::string& line2, const std::string& line3, int32_t ms,
                     int32_t id1 = 0, int32_t id2 = 0, int32_t id3 = 0, int32_t unused = 0);
    // The popup box near the last touch; nothing without a popup box.
    void ShowPopupMessage(const std::string& line1, const std::string& line2, const std::string& line3, int32_t ms,
                          int32_t id1 = 0, int32_t id2 = 0, int32_t id3 = 0, int32_t unused = 0);
    struct Message {
        std::string lines[3];
        int32_t ms = 0;
    };
    // Whether the box of the station's state (a lock, the lost master link, the master's error or
    // pause) stands: the poll writes it anew every pass, and a message of an action would only
    // flicker over it for a pass (any thread).
    bool IsStationStateShown() const { return mStationStateShown.load(); }
    // The last messages shown (or logged), with message ids already replaced by their texts.
    std::vector<Message> GetShownMessages() const;
    // How many messages were shown (or logged) since the start; only the last ones are kept.
    uint64_t GetShownMessageCount() const;

    // Credits as money text with the currency's decimals (no currency sign).
    std::string AmountText(int64_t credits, TAnyGameClient* client) const;
    // The message's text in the current language, empty when the tables have none.
    std::string FindMessageText(int32_t id) const;
    // The money type of the last pay-in or payout of the station's ledger, -1 without one.
    virtual int64_t GetLastMoneyType() const;

    // ---- action handlers -------------------------------------------------------------------------
    void OnWaitAfterGameDone();
    void OnShowFPS();
    void OnModalFocus(const std::string& name, void* data, void* user);
    void OnShowPopupMessage(const std::string& name, void* data, void* user);
    void OnLadyWindow(const std::string& name, void* data, void* user);
    int32_t AttendandKeyRemoveWarning();
    void DrawDoorStatus();

    // The payout box (draw thread): its title (paying, or the hoppers empty) and the money to pay
    // in all, still to pay and already paid (cents), shown for ms.
    void ShowPayoutLines(bool stalled, int32_t total, int32_t pending, int32_t paid, int ms);

    // ---- what the layouts and tests read ------------------------------------------------------------
    TConsole* GetConsole() const { return mpConsole; }
    TTerminalLoader* GetLoader() const { return mpLoader; }
    int32_t GetWindowResult() const { return mWindowResult; }
    station::IPlayerBottomPanel* GetBottomPanel() const { return mpBottomPanel; }
    station::IPlayerBoard* GetBoardGraphics() const { return mpBoardGraphics; }
    TMessageBox* GetMessageBox() const { return mpMessageBox; }
    TMessageBox* GetStatusBox() const { return mpStatusBox; }
    TPopupMessageBox* GetPopupBox() const { return mpPopupBox; }
    TStyleContainer* GetTopContainer() const { return mpTopContainer; }
    TStyleContainer* GetContainer() const { return mpContainer; }
    gcn::Gui* GetWidgetGui() const { return mpGui; }
    gcn::SDLTrueTypeFont* GetGlobalFont() const { return mpFont; }
    int32_t GetModalFocusCount() const { return mModalFocusCount; }
    bool IsDoubleZero() const { return mDoubleZero; }
    Tlabel* GetFpsLabel() const { return mpFpsLabel; }
    Tlabel* GetRealFpsLabel() const { return mpRealFpsLabel; }
    wsfwk_sdl2::TTimedTaskHandler* GetKeyWarningTask() const { return mpKeyWarningTask; }
    uint32_t GetAdminMenuCloseDelay() const { return mAdminMenuCloseDelay; }
    // The class of the layout's bottom panel made by the last LoadGUI ("" before).
    const std::string& GetBottomPanelClass() const { return mBottomPanelClass; }

    // The split of a lock's message into lines 2 and 3 at its first ". ".
    static void SplitLockMessage(const std::string& text, std::string& line2, std::string& line3);
    // A lock's message as the player reads it: its message id's text in the current language (its
    // own text as the default), or its own text for a lock without a message id (below 0), for
    // which the message tables give nothing; its own text without message tables (null).
    static std::string LockMessageText(int32_t messageId, const std::string& ownText, TLangMessages* lang);
    // The door overlay's list: the master's doors (mask, only with phase 81), then the station's.
    static std::string OpenDoorsText(int32_t masterMask, int32_t stationDoors, bool trevix);
    // Skin file name: resource dir + ("00_" when double zero) + kind ("Screen"/"Track") + W + ending.
    // The master's phase codes that stop play: 0 and 51 to 99 (81 being the door lock).
    static bool IsErrorPhase(int phase);
    static std::string SkinFile(const std::string& resourceDir, bool doubleZero, const std::string& kind,
                                const std::string& width, const std::string& ending);
    // The file that keeps the pictures the last player-screen build of this layout, screen width and
    // kind of wheel asked for (read by the next start, which decodes those ahead): in the working
    // folder.
    static std::string PictureListFile(const std::string& workingDir, int layout, int width, bool doubleZero);

protected:
    // Each step of the build; false stops it (LoadGUI then answers -1).
    bool FindRequiredModules();
    bool MakeOverlays(int w, int h);
    void MakeFpsLabels();
    void LoadSkins(int w, int h);
    void MakeMessageBoxes(int w, int h);
    void RegisterActions();
    void ShowStationState();
    // The station state's box for this pass; false when nothing stops play.
    bool ShowStationStateBox();
    // The layout's state line is hidden while a status box covers the board (draw thread).
    void CoverStateLine();
    void ShowPayoutBox();
    void WatchOperatorMenu();
    int32_t KeyNumber() const;
    void DrawScreenshot(bool on);

    TConsole* mpConsole = nullptr;         // a module of its own ("GUIConsole1")
    TTerminalLoader* mpLoader = nullptr;   // the loading component, owned
    uint32_t mFpsTicks = 0;
    int32_t mWindowResult = -1;

    // Modules found by the build.
    TLangMessages* mpLangMessages = nullptr;
    wsfwk_sdl2::TAppModule* mpDBManager = nullptr;
    TCabinetMoneyAcceptor* mpMoneyAcceptor = nullptr;
    wsfwk_sdl2::TAppModule* mpAdminKeySystem = nullptr;
    TCabinetSystemDevices* mpSystemDevices = nullptr;
    wsfwk_sdl2::TAppModule* mpGameSA = nullptr;
    TAnyGameClient* mpGameClient = nullptr;
    station::IPlayerBoard* mpBoardGraphics = nullptr;
    wsfwk_sdl2::TAppModule* mpBoardModule = nullptr;
    // Overlays: modules of their own.
    TGuiComponent* mpHelp = nullptr;
    TGuiComponent* mpLastGames = nullptr;
    TGuiComponent* mpScreenSaver = nullptr;
    station::IRoundScreenshots* mpScreenshots = nullptr;

    // The widget library's objects and the widget tree, owned.
    gcn::ImageLoader* mpImageLoader = nullptr;
    gcn::SDLTextureGraphics* mpGraphics = nullptr;
    gcn::SDLTrueTypeFont* mpFont = nullptr;
    gcn::SDLTrueTypeFont* mpBoxFont = nullptr;
    gcn::SDLTrueTypeFont* mpStatusFont = nullptr;
    gcn::SDLTrueTypeFont* mpPopupFont = nullptr;
    gcn::TMYSDLInput* mpInput = nullptr;
    gcn::Gui* mpGui = nullptr;
    TStyleContainer* mpTopContainer = nullptr;
    TStyleContainer* mpContainer = nullptr;
    station::IPlayerBottomPanel* mpBottomPanel = nullptr;
    TMessageBox* mpMessageBox = nullptr;
    TMessageBox* mpStatusBox = nullptr;
    TPopupMessageBox* mpPopupBox = nullptr;
    std::string mBottomPanelClass;

    // Frame-rate labels: components of this module.
    Tlabel* mpFpsLabel = nullptr;
    Tlabel* mpRealFpsLabel = nullptr;
    TTF_Font* mpFpsFont = nullptr;

    bool mDoubleZero = false;
    int32_t mModalFocusCount = 0;
    uint32_t mAdminMenuCloseDelay = 60000;
    uint32_t mLastInputTicks = 0;
    uint32_t mPayoutStartTicks = 0;
    std::string mLoggedMessage;   // the message box's lines as last logged (under mMessagesMutex)
    int64_t mUnableToPay[3] = {0, 0, 0};
    wsfwk_sdl2::TTimedTaskHandler* mpKeyWarningTask = nullptr;   // owned by the task manager
    wsfwk_sdl2::TTimedTaskHandler* mpPollTask = nullptr;         // owned by the task manager
    std::string mStatusPadding;

private:
    std::vector<TGuiComponent*> mModuleComponents;
    mutable std::mutex mMessagesMutex;
    std::vector<Message> mMessages;
    uint64_t mShownCount = 0;
    std::atomic<bool> mStationStateShown{false};
};

// The images made from the skin surfaces (SkinSurfaces.h) for the top widget and the panels;
// made by LoadGUI, freed by Unload. An image of a surface that was not loaded holds no texture.
namespace gcn {
class Image;
}
extern gcn::Image* gScreenNormalImage;
extern gcn::Image* gScreenHoverImage;
extern gcn::Image* gScreenWinImage;
extern gcn::Image* gTrackNormalImage;
extern gcn::Image* gTrackHoverImage;
extern gcn::Image* gTrackWinImage;
// The blanks the status overlay appends to its payout lines.
extern std::string gStatusPadding;
