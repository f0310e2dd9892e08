#pragma once
// The player screen's message boxes until the widget set brings its own message box: a grid of
// text cells (columns x rows) on a background picture or a plain panel, shown for a time and
// then faded out in 200 ms. The system GUI writes the three rows of a message (rows 1 to 3) or
// fills cells one by one (the payout box) and shows the box for a time; a box written again
// before its time is up simply stays. A text id above 0 shows that message of the current
// language instead of the cell's text.
//
// Threads: written and drawn on the draw thread (queue-1 handlers and tasks, the frame); the
// main thread only reads visibility, under the GUI lock.
#include "gui/comp/TStyleContainer.h"

#include <cstdint>
#include <string>
#include <vector>

class ILangMessageSource;
namespace gcn {
class Image;
class SDLTrueTypeFont;
} // namespace gcn

class TStationMessageBox : public TStyleContainer {
public:
    static constexpr uint32_t kFadeMs = 200;
    enum Align { LEFT = 0, CENTER = 1, RIGHT = 2 };

    // Hidden until shown. The box keeps no reference to the font: its owner keeps it alive.
    TStationMessageBox(gcn::Container* parent, int x, int y, int w, int h, int columns, int rows,
                       gcn::SDLTrueTypeFont* font, int topOffset, int margin);
    ~TStationMessageBox() override;

    // Rows 1, 2 and 3 of column 0, centred, for ms (below 1: until hidden); ids above 0 replace
    // the texts by their messages.
    void ShowMessage(const std::string& line1, const std::string& line2, const std::string& line3, int32_t ms,
                     int32_t id1 = 0, int32_t id2 = 0, int32_t id3 = 0);
    void SetText(int column, int row, const std::string& text, int textId = 0, Align align = CENTER);
    void ClearTexts();
    // Shows what the cells hold for ms.
    void ShowFor(int32_t ms);
    void HideMessage();
    // The layout area of the cells: the rows are spread over it (default: the whole box).
    void SetTextArea(int x, int y, int w, int h);
    void SetLanguage(ILangMessageSource* messages) { mpMessages = messages; }

    // What the cell shows (the message of its id, else its text).
    std::string GetShownText(int column, int row) const;
    bool IsShownNow() const { return isVisible(); }
    uint32_t GetHideTicks() const { return mHideAt; }

    void logic() override;
    void draw(gcn::Graphics* graphics) override;

private:
    struct Cell {
        std::string text;
        int32_t id = 0;
        Align align = CENTER;
    };
    Cell* CellAt(int column, int row);
    const Cell* CellAt(int column, int row) const;
    void UpdateTimer();

    int mColumns;
    int mRows;
    gcn::SDLTrueTypeFont* mpFont;
    int mTopOffset;
    int mMargin;
    int mAreaX = 0, mAreaY = 0, mAreaW = -1, mAreaH = -1;
    std::vector<Cell> mCells;
    ILangMessageSource* mpMessages = nullptr;
    bool mTimed = false;
    uint32_t mHideAt = 0;
    int mAlpha = 255;
};
