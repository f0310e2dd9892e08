#pragma once
// The statistics window of the player screen: the last results of the current wheel (history
// block, circle-bar histogram, newest number), the hot and cold numbers, and the shares of red,
// black and green and of odd, even and zero among the last results. Each layout derives its own
// window: its constructor makes the widgets its design shows and stores them here; this base fills
// them with data, writes their captions, handles the window's buttons and hides the second ("lady")
// screen while the window is open.
//
// The frame waits parked below the screen (y = "ScreenH"), hidden. Show moves it to its home y and
// fades it in; the start of the fade reloads the history and the shares from the database.
//
// Threads: built, shown, hidden and drawn on the draw thread (Show and Hide may also come from the
// main loop, which takes turns with it). The two loads of an opening run on the database thread
// and the draw thread waits for them (bounded by the database manager's caller wait).
#include "gui/comp/TMenuPanelBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMessageBox;
class TStyleButton2;
class TStyleCircleBar;
class TStyleLabel;
class TStyleNumberBar;
class TStyleNumberBlock;
class TDBManager;
class TRaravizeClient;
namespace gcn {
class Font;
}

// Reads the last count results of a wheel (bound by its id) into the client's history lists and
// waits for it (the manager's caller wait); the lists are replaced only when the read succeeded,
// so a failed read leaves what they held.
void ReloadWinNumberHistory(TDBManager& db, TRaravizeClient& client, const std::string& wheel, int count);

class TStatisticsFrame : public TMenuPanelBase {
public:
    // Hundredths of a percent that each group of three shares adds up to.
    static constexpr int64_t kWhole = 10000;
    // How many results the history and the histogram show, and how many the shares count.
    static constexpr int kHistoryCount = 200;
    static constexpr int kShareCount = 201;

    // The six shares in hundredths of a percent: red, black, green, odd, even, zero.
    struct Shares {
        std::array<int64_t, 6> hundredths{};
    };
    // Percent values (0 to 100 with decimals) rounded to hundredths, then each group of three
    // brought to exactly 10000 on its first member (red, odd): an excess comes off it, a shortfall
    // is added to it.
    static Shares CorrectShares(double red, double black, double green, double odd, double even, double zero);

    // Made hidden in the parent at (x, y) and parked at y = "ScreenH"; the info label is made here,
    // every other widget by the layout. The result count is kept for the layouts.
    TStatisticsFrame(gcn::Container* parent, const std::string& resourcePath, int x, int y, int width, int height,
                     int resultCount);
    ~TStatisticsFrame() override;

    // Draws the panel, then the circle bar once more; the circle bar fades with the panel.
    void draw(gcn::Graphics* graphics) override;
    // While open: the notice that bets are closed (a box with that line alone) goes at once.
    void logic() override;
    // "btnSwipeDown" / "btnSwipeUp" scroll the history block one row; "buttonDISABLED" (an inactive
    // button) does nothing; any other id closes (toggles) the window.
    void action(const gcn::ActionEvent& event) override;
    // Back to the home y, then the fading show (refused while the frame is still fading out).
    int Show() override;
    // Clears the shown flag and fades out (nothing when the frame is hidden already).
    int Hide() override;
    // Start of the fade-in: hides the second screen ("HideLadyWindow"), sets the texts, reloads.
    void OnShowBegin() override;
    // Start of the fade-out: brings the second screen back ("ShowLadyWindow"). Both requests go out
    // on the draw thread in the order of the fades, once per show and once per hide.
    void OnHideBegin() override;

    virtual void UpdateTexts() {}
    // Hide when shown, else Show. 1.
    virtual int Toggle();

    // The history from the database (the game client's lists, refilled for the current wheel) into
    // the newest-number bar, the histogram and the history block.
    void updateCircleBar();
    // The six shares from the database into the share labels (only when all six exist).
    void updateStatProcents();

    // One new result (the game id of its round as text): histogram, history block and newest-number
    // bar; while the frame is visible the shares are reloaded and the histogram repainted, on the
    // draw thread (at once when called there).
    void AddWinNumber(int number, const std::string& text);
    // Many results, oldest first, with their texts: as AddWinNumber each, with one reload of the
    // shares and one repaint at the end.
    void AddWinNumbers(const std::vector<int32_t>& numbers, const std::vector<std::string>& texts);
    void AddHotNumber(int number, const std::string& text);
    void AddColdNumber(int number, const std::string& text);
    // The history, hot and cold blocks emptied, the newest-number bar and the histogram too.
    void ClearData();
    // The hot and cold blocks from the hot/cold list (rarest first, equal counts by number
    // descending), each number with its count in history as "Nx": the cold block the rarest ones,
    // rarest last; the hot block the most frequent ones, most frequent first. Both read in
    // descending order of count and, among equal counts, lower numbers first.
    void FillHotCold(const std::vector<int>& hotCold, const std::vector<int32_t>& history);

    bool IsShown() const { return mShown; }
    int GetHomeY() const { return mHomeY; }
    int GetResultCount() const { return mResultCount; }
    const std::string& GetResourcePath() const { return mResourcePath; }
    TStyleNumberBlock* GetHistoryBlock() const { return mpHistoryBlock.get(); }
    TStyleNumberBlock* GetHotBlock() const { return mpHotBlock; }
    TStyleNumberBlock* GetColdBlock() const { return mpColdBlock; }
    TStyleCircleBar* GetCircleBar() const { return mpCircleBar.get(); }
    TStyleNumberBar* GetLastNumbersBar() const { return mpLastNumbersBar.get(); }
    TStyleLabel* GetInfoLabel() const { return mpInfoLabel; }

protected:
    // The station's message box the notice of closed bets comes up in (the system GUI's); null
    // without one.
    virtual TMessageBox* NoticeBox() const;
    // The message in the current language, the English text as default.
    std::string Message(int32_t id, const std::string& defaultText) const;
    // The wheel the statistics are about: the current wheel's id, empty without one.
    std::string CurrentWheelId() const;
    // The window filled afresh from the database: the current wheel's last `count` results with
    // their game ids and its hot/cold list over the last kHistoryCount results, read in one task;
    // the game client's hot/cold numbers (and, with storeHistory, its result history) set; the
    // blocks emptied and refilled, the hot and cold counts taken over the shown results, or over
    // the last kHistoryCount ones with separateHotCold. A failed read is logged and the window
    // keeps what it shows.
    void ReloadResults(int count, bool separateHotCold, bool storeHistory);

    std::string mResourcePath;
    int mResultCount = 0;
    int mHomeY = 0;
    bool mShown = false;
    gcn::Font* mpFont = nullptr;
    TStyleLabel* mpInfoLabel = nullptr;   // the panel base owns it

    // Owned by the frame (the layout makes them as its children).
    std::unique_ptr<TStyleNumberBlock> mpHistoryBlock;
    std::unique_ptr<TStyleCircleBar> mpCircleBar;
    std::unique_ptr<TStyleNumberBar> mpLastNumbersBar;

    // Owned by their parent (the frame, as the layout adds them).
    TStyleNumberBlock* mpHotBlock = nullptr;
    TStyleNumberBlock* mpColdBlock = nullptr;
    TStyleLabel* mpRedCaption = nullptr;
    TStyleLabel* mpGreenCaption = nullptr;
    TStyleLabel* mpBlackCaption = nullptr;
    TStyleLabel* mpRedShare = nullptr;
    TStyleLabel* mpGreenShare = nullptr;
    TStyleLabel* mpBlackShare = nullptr;
    TStyleLabel* mpOddCaption = nullptr;
    TStyleLabel* mpZeroCaption = nullptr;
    TStyleLabel* mpEvenCaption = nullptr;
    TStyleLabel* mpOddShare = nullptr;
    TStyleLabel* mpZeroShare = nullptr;
    TStyleLabel* mpEvenShare = nullptr;
    TStyleLabel* mpHistoryCaption = nullptr;
    TStyleLabel* mpHotCaption = nullptr;
    TStyleLabel* mpColdCaption = nullptr;
    TStyleButton2* mpExitButtons[2] = {};

private:
    void WriteShares(const Shares& shares);
    // Held weakly by the repaints handed to the draw thread.
    std::shared_ptr<TStatisticsFrame*> mAlive = std::make_shared<TStatisticsFrame*>(this);
};
