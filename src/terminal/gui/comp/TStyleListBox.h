#pragma once
// A fixed grid of text cells (style labels that know their column and row) inside a margin on a
// style container. The whole box fades in and out over 200 ms, can show itself for a given time and
// hide by itself, and rows and columns can be hidden with the others closing up. Also the base of
// the message boxes.
//
// Threads: setters and the show operations from the panels' logic (main thread) or the draw
// thread; the fade is started, stepped and ended only on the draw thread (deferred calls there).
#include "gui/TAnimation.h"
#include "gui/comp/TStyleContainer.h"
#include "gui/comp/TStyleLabel.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TLBCell : public TStyleLabel {
public:
    TLBCell(const std::string& caption, int width, int height, int column, int row);

    int mColumn;
    int mRow;
    bool mColumnVisible = true;
    bool mRowVisible = true;
};

class TStyleListBox : public TStyleContainer {
public:
    static constexpr int64_t kFadeMs = 200;

    TStyleListBox(gcn::Container* parent, int x, int y, int width, int height, int columns, int rows, int topOffset,
                  int margin);
    ~TStyleListBox() override;

    void draw(gcn::Graphics* graphics) override;
    void drawLogic(gcn::Graphics* graphics) override;

    void SetCellText(int column, int row, const std::string& text, int textId);
    std::string GetCellText(int column, int row) const;
    void SetCellFont(int column, int row, gcn::Font* font);
    void SetCellColor(int column, int row, const gcn::Color& colour);
    void SetCellBackground(int column, int row, const gcn::Color& colour);
    void SetCellAlignment(int column, int row, int alignment);
    void SetCellWidth(int column, int row, int value);
    void SetCellHeight(int column, int row, int value);
    void SetCellX(int column, int row, int value);
    void SetCellY(int column, int row, int value);
    int GetCellWidth(int column, int row) const;
    int GetCellHeight(int column, int row) const;
    int GetCellX(int column, int row) const;
    int GetCellY(int column, int row) const;
    TLBCell* GetCell(int column, int row) const;
    void SetRowVisible(int row, bool visible);
    void SetColumnVisible(int column, bool visible, int gap);

    void Show();
    void Hide();
    void FadeIn();
    void FadeOut();
    // Fades in when hidden (or fading out) and hides again ms + 200 ms later; 0 or below stays.
    virtual void ShowFor(int ms);

    int GetAlpha() const { return mAlpha; }
    uint32_t GetHideTime() const { return mHideTime; }
    bool IsFadingIn() const { return mFadingIn; }
    bool IsFadingOut() const { return mFadingOut; }

protected:
    void StartFadeIn();
    void StartFadeOut(int64_t at);
    void Restart(int64_t at);
    void LayOutRows();
    void LayOutColumns(int gap);

    std::vector<std::unique_ptr<TLBCell>> mCells;   // column 0 rows 0..R-1, then column 1 ...
    int mColumns;
    int mRows;
    int mMargin;
    TAnimation mFade{kFadeMs, 0, 0.0f, 255.0f};
    bool mFadingOut = false;
    bool mFadingIn = false;
    int mAlpha = 255;
    uint32_t mHideTime = 0;
    // Counts the showings, so that a fade-out asked for before the latest one is dropped.
    std::atomic<uint32_t> mShows{0};
    // Calls deferred to the draw thread hold a weak copy; they do nothing once the box is gone.
    std::shared_ptr<TStyleListBox*> mAlive;
};
