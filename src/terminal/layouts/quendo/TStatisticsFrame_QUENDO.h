#pragma once
// The QUENDO layout's extended statistics window over the whole 1920 x 1080 screen. Shown, it plays
// a full-screen animation ("ExtendedStatistic/BG") once and then rests on a still picture of its
// last frame, rendered once at construction; over it, faded in from a fifth of the animation on:
// the 68 win numbers before the 34 of the panel's own bar (two lines), the five hot and the five
// cold numbers with how often they came, the line about the last 200 results and the prompt
// "Touch anywhere to close". A touch anywhere plays the same frames backwards while the contents
// fade out, and the window is gone at their end. The window holds no statistics of its own: the
// bottom panel fills its three number blocks, shown or not; showing and hiding it read nothing,
// fire no action and start no fade of the panel base.
//
// States: hidden -> (Show) opening -> (last frame) open -> (Hide) closing -> (last frame) hidden;
// Hide from opening closes from the first frame of the closing animation; a close button while
// closing is ignored, the panel's statistics button restarts the closing. An atlas without frames
// opens and closes at once, with no background.
//
// Threads: built, shown, hidden and drawn on the draw thread (Show, Hide and action also from the
// main loop's GUI logic, which takes turns with it). The only other thread is the opening sprite's
// frame loader: the constructor waits for it before it renders the last frame and before the
// closing sprite takes the same frames in reverse order.
#include "screen/panel/TStatisticsFrame.h"

#include <memory>
#include <string>
#include <vector>

class TStyleButton2;
class TStyleGlyphLabel;
class TStyleNumberBlock;
class TStyleSprite;
namespace gcn {
class Image;
class SDLTrueTypeFont;
}

class TStatisticsFrame_QUENDO : public TStatisticsFrame {
public:
    // The blocks' settings: the last-numbers block shows entries 34 to 101, 34 on each line.
    static constexpr int kLastNumbersFirst = 34;
    static constexpr int kLastNumbersShown = 68;
    static constexpr int kHotColdShown = 5;
    // A hot or cold title (left of its row) and a row of five 59-pixel tiles 7 apart.
    static constexpr int kHotColdTitleW = 134;
    static constexpr int kHotColdRowW = 5 * 59 + 4 * 7 + 7;

    TStatisticsFrame_QUENDO(gcn::Container* parent, const std::string& resourcePath, int x, int y, int width,
                            int height, int resultCount);
    ~TStatisticsFrame_QUENDO() override;

    // The animations and the contents' fades (header comment), then the children.
    void draw(gcn::Graphics* graphics) override;
    // "btnCloseStatistics" toggles the window unless it is closing; every other id is ignored.
    void action(const gcn::ActionEvent& event) override;
    // Visible at once and opening from the first frame. 0.
    int Show() override;
    // Closing from the first frame; the window stays visible until the closing animation ends. 0.
    int Hide() override;
    // The titles' caption images and the prompt from the message table, in upper case.
    void UpdateTexts() override;
    // Hide when the window and its ancestors are visible, else Show. 1.
    int Toggle() override;

    // The contents' alpha (negative: 0): the prompt's and the panel base's.
    void SetContentAlpha(int alpha);

    bool IsClosing() const { return mClosing; }
    TStyleSprite* GetOpenSprite() const { return mpOpenSprite.get(); }
    TStyleSprite* GetCloseSprite() const { return mpCloseSprite.get(); }
    TStyleButton2* GetBackground() const { return mpBackground; }
    TStyleButton2* GetHotTitle() const { return mpHotTitle; }
    TStyleButton2* GetColdTitle() const { return mpColdTitle; }
    TStyleGlyphLabel* GetCloseLabel() const { return mpCloseLabel.get(); }
    const std::vector<TStyleButton2*>& GetCloseButtons() const { return mCloseButtons; }

private:
    std::unique_ptr<TStyleNumberBlock> Block(int x, int y, int w, int h, int lines);
    gcn::Image* Tile(const std::string& name);
    void ShowBackground();
    bool IsSeen() const;

    std::unique_ptr<TStyleSprite> mpOpenSprite;
    std::unique_ptr<TStyleSprite> mpCloseSprite;
    TStyleButton2* mpBackground = nullptr;   // the panel base owns the buttons
    TStyleButton2* mpHotTitle = nullptr;
    TStyleButton2* mpColdTitle = nullptr;
    std::unique_ptr<TStyleGlyphLabel> mpCloseLabel;
    std::unique_ptr<TStyleNumberBlock> mpHot;
    std::unique_ptr<TStyleNumberBlock> mpCold;
    std::vector<TStyleButton2*> mCloseButtons;
    std::vector<gcn::Image*> mTiles;         // references of the image cache, given back at the end
    std::unique_ptr<gcn::SDLTrueTypeFont> mpCountFont;   // the hot and cold counts ("Nx")
    bool mHasBackground = false;
    bool mClosing = false;
};
