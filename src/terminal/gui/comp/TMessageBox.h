#pragma once
// Up to three lines of text over a background image, shown for a given time or until touched,
// fading in and out as the list box it is built on; a variant draws its lines with bitmap fonts.
// TPopupMessageBox places itself next to the point the screen was last touched ("HID1").
//
// Threads: as the list box; mouse events in the GUI logic step.
#include "gui/comp/TStyleListBox.h"

#include <guichan/mouselistener.hpp>

#include <memory>
#include <string>
#include <vector>

class IHumanInputDevices;
class TStyleGlyphLabel;

class TMessageBox : public TStyleListBox, public gcn::MouseListener {
public:
    TMessageBox(gcn::Container* parent, int x, int y, int width, int height, int columns, int rows,
                gcn::Image* background, gcn::Font* font, int topOffset, int margin);
    // Bitmap-font lines inside the label area.
    TMessageBox(gcn::Container* parent, int x, int y, int width, int height, int columns, int rows, int areaX,
                int areaY, int areaWidth, int areaHeight, gcn::Image* background, const std::string& fontName,
                int topOffset, int margin);
    ~TMessageBox() override;

    void draw(gcn::Graphics* graphics) override;
    bool isModalFocused() const override { return isVisible(); }
    bool isModalMouseInputFocused() const override { return isVisible(); }
    void mousePressed(gcn::MouseEvent& event) override;
    void mouseReleased(gcn::MouseEvent& event) override;

    // ms < 1: stays until touched away, with the confirm line shown.
    void ShowMessage(const std::string& line1, const std::string& line2, const std::string& line3, int ms, int id1 = 0,
                     int id2 = 0, int id3 = 0);
    void SetLine(int column, int row, const std::string& text, int textId);
    void ShowFor(int ms) override;
    void HideMessage() { FadeOut(); }
    // The box is up with this line and nothing else.
    bool ShowsOnly(const std::string& line) const;
    void HideNow() { Hide(); }
    void SetConfirmText(const std::string& text);
    TStyleLabel* GetConfirmLabel() const { return mpConfirmLabel.get(); }
    TStyleGlyphLabel* GetGlyphLine(size_t i) const { return i < mGlyphLabels.size() ? mGlyphLabels[i].get() : nullptr; }

private:
    void MakeConfirmLabel();

    std::vector<std::unique_ptr<TStyleGlyphLabel>> mGlyphLabels;
    bool mGlyphVariant = false;
    std::unique_ptr<TStyleLabel> mpConfirmLabel;
};

class TPopupMessageBox : public TMessageBox {
public:
    TPopupMessageBox(gcn::Container* parent, int x, int y, int width, int height, int columns, int rows,
                     gcn::Image* background, gcn::Font* font, int topOffset, int margin);

    void ShowPopup(const std::string& line1, const std::string& line2, const std::string& line3, int ms, int id1 = 0,
                   int id2 = 0, int id3 = 0);
    void ShowPopupAt(int x, int y, const std::string& line1, const std::string& line2, const std::string& line3, int ms,
                     int id1 = 0, int id2 = 0, int id3 = 0);
    void ShowPopupText(const char* text);
    void HidePopup();

    int GetLastX() const { return mLastX; }
    int GetLastY() const { return mLastY; }

private:
    IHumanInputDevices* mpInput = nullptr;
    int mHomeX;
    int mHomeY;
    int mWidth;
    int mHeight;
    int mLastX = -1;
    int mLastY = -1;
};
