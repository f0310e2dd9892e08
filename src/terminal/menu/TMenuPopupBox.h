#pragma once
// The operator menu's popup box as it stands in this build: a small box of rows over a background
// picture that shows a short notice near a point (the last touch point of "HID1", or a given one)
// for a time and then hides; a time below 1 keeps it until HidePopup. It stands in for the style
// widgets' popup message box until that one exists.
//
// Threads: draw thread (the menu GUI's queue-1 handlers and the frame).
#include "app/MenuLayer.h"
#include "gui/comp/TStyleContainer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TStyleLabel;

class TMenuPopupBox : public TStyleContainer, public station::IMenuPopup {
public:
    static constexpr int kHideAfterMs = 200;   // the box goes this long after its time
    static constexpr int kAbovePoint = 30;

    TMenuPopupBox(gcn::Container* parent, int x, int y, int width, int height, int columns, int rows,
                  gcn::Image* background, gcn::SDLTrueTypeFont* font, int topOffset, int margin);
    ~TMenuPopupBox() override;

    gcn::Widget& Widget() override { return *this; }
    void ShowPopup(const std::string& row1, const std::string& row2, const std::string& row3, int ms, int textId1,
                   int textId2, int textId3, int reserved) override;
    void ShowAt(int x, int y, const std::string& row1, const std::string& row2, const std::string& row3, int ms,
                int textId1, int textId2, int textId3, int reserved) override;
    void HidePopup() override;
    // Hides the box once its time is over.
    void drawLogic(gcn::Graphics* graphics) override;

    // The texts of the three rows as shown.
    std::vector<std::string> GetRows() const;
    gcn::SDLTrueTypeFont* GetFont() const { return mpFont; }
    int GetColumns() const { return mColumns; }
    int GetRowCount() const { return mRows; }

private:
    void Place(int x, int y);
    void SetRows(const std::string& row1, const std::string& row2, const std::string& row3, int textId1, int textId2,
                 int textId3);
    void ShowFor(int ms);

    gcn::SDLTrueTypeFont* mpFont;
    int mColumns;
    int mRows;
    int mHomeX;
    int mHomeY;
    int mPointX = -1;
    int mPointY = -1;
    uint32_t mHideAt = 0;
    bool mTimed = false;
    std::vector<std::unique_ptr<TStyleLabel>> mLines;
};
