#pragma once
// The full-screen celebration of a jackpot win (QUENDO layout): an intro sprite animation played
// once, then a looping one, with the won amount in a large gold bitmap font fading in over them
// from the intro's frame index 26 on (10 alpha steps per drawn frame). Hide fades the loop and the
// amount out by 20 per drawn frame and then resets the overlay for the next win. The bottom panel
// base drives it from its jackpot slots (SetWinValue at the win, Show with the show, Hide at its
// end).
//
// The sprites' atlases load on their own threads when the overlay is built, so a win starts
// without loading. The three components are drawn only by the overlay's draw.
//
// Threads: SetWinValue on the draw thread (queue 1), Show and Hide from the main thread's timed
// tasks, draw on the draw thread; they take turns on the GUI lock, so nothing here is locked.
#include "gui/comp/TPanelBase.h"

#include <memory>
#include <string>

class TStyleGlyphLabel;
class TStyleSprite;

class TJackpotFrame : public TPanelBase {
public:
    static constexpr int kAmountFromFrame = 26;   // the intro frame index the amount starts at
    static constexpr int kFadeInStep = 10;
    static constexpr int kFadeOutStep = 20;

    // resourceDir: the folder the atlases and the font lie in (ending in "/").
    TJackpotFrame(gcn::Container* parent, const std::string& resourceDir, int x, int y, int width, int height);
    ~TJackpotFrame() override;

    void SetWinValue(const std::string& text);
    // Visible at once (no panel fade: the animations and the amount make the entrance). 0.
    int Show() override;
    // Starts the fade-out; the overlay stays visible until it has ended. 0.
    int Hide() override;
    // Hidden, both animations at their start, the amount transparent.
    void Reset();
    // One animation step (see the file comment).
    void draw(gcn::Graphics* graphics) override;
    void action(const gcn::ActionEvent& /*event*/) override {}

    bool IsFadingOut() const { return mFadingOut; }
    int GetAmountAlpha() const;
    TStyleSprite* GetIntro() const { return mpIntro.get(); }
    TStyleSprite* GetLoop() const { return mpLoop.get(); }
    TStyleGlyphLabel* GetAmountLabel() const { return mpAmount.get(); }

private:
    std::unique_ptr<TStyleSprite> mpIntro;
    std::unique_ptr<TStyleSprite> mpLoop;
    std::unique_ptr<TStyleGlyphLabel> mpAmount;
    bool mFadingOut = false;
};
