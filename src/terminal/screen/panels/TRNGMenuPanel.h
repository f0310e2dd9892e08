#pragma once
// The wheel choice of the player screen: one button per wheel of the wheel registry
// ("RNGManager1"), each with the wheel's picture, the time bar of its betting phase (while its
// master link is connected) and its last winning numbers; touching an online wheel other than the
// current one makes it current and tells the round automaton ("GameSA1") once. A touch beside the
// buttons, or the player keyboard's CLEAR key, closes the panel.
//
// Every show reads the wheel list and each wheel's last numbers again (on the database thread,
// waiting at most the database manager's caller bound) and builds the buttons anew, so a wheel that
// came or went shows its new state at the next show. With no wheel only the close area is there.
//
// Threads: the show's build runs where the fade starts (draw thread), logic and action in the main
// loop's GUI logic; the two take turns on the GUI lock, so the panel keeps no lock of its own.
#include "game/master/RNGData.h"
#include "gui/comp/TMenuPanelBase.h"

#include <memory>
#include <string>
#include <vector>

class TRNGManager;
class TRNGMenuPanel;
class TStyleButton2;
class TStyleNumberBar;
class TStyleTimeBar;
namespace gcn {
class Image;
class SDLTrueTypeFont;
} // namespace gcn

// One wheel of the choice: a panel with the picture, the time bar and the number bar, covered by
// the transparent choice button "btn_" + wheel id, whose actions go to the choice panel.
class TRNGButton : public TPanelBase {
public:
    static constexpr int kNumberGap = 4;

    // Reads the wheel's last numbers through "DBManager1" (none without it).
    TRNGButton(const RNGDataPtr& wheel, TRNGMenuPanel* parent, int x, int y, int width, int height);
    ~TRNGButton() override;

    // Red background when selected, black otherwise.
    void SetSelected(bool selected);
    bool IsSelected() const { return mSelected; }
    // The bar to the link's time-bar percentage, with animation (nothing without a bar or link).
    void RefreshTimeBar();
    // The choice button's actions go to the choice panel.
    void action(const gcn::ActionEvent& event) override;

    const std::string& GetWheelId() const { return mWheelId; }
    TStyleTimeBar* GetTimeBar() const { return mpTimeBar.get(); }
    TStyleNumberBar* GetNumberBar() const { return mpNumberBar.get(); }
    TStyleButton2* GetChoiceButton() const { return mpChoiceButton; }
    TStyleButton2* GetPictureButton() const { return mpPictureButton; }

    // The look of the number bar in a layout: its pictures, font, height and text offset.
    struct NumberLook {
        std::string black, red, green;
        std::string font;
        int height = 45;
        int textOffset = 0;
    };
    static NumberLook NumberLookFor(int layoutVariant);

private:
    RNGDataPtr mWheel;
    std::string mWheelId;
    TRNGMenuPanel* mpParent;
    bool mSelected = false;
    TStyleButton2* mpPictureButton = nullptr;   // the panel base's
    TStyleButton2* mpChoiceButton = nullptr;    // the panel base's
    std::unique_ptr<TStyleTimeBar> mpTimeBar;
    std::unique_ptr<TStyleNumberBar> mpNumberBar;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpNumberFont;
    std::vector<gcn::Image*> mImages;   // one image-cache reference each, given back by the destructor
};

class TRNGMenuPanel : public TMenuPanelBase {
public:
    // Where a show places the buttons of count wheels on a panel of that size (integer arithmetic):
    // up to three in the middle row of three, more in two rows; each cell at most 600 x 400.
    struct Grid {
        int columns = 0;
        int rows = 0;
        int firstRow = 0;   // 1 when the top row stays empty
        int buttonWidth = 0;
        int buttonHeight = 0;
        int columnPitch = 0;
    };
    static Grid GridFor(int count, int width, int height);
    // The top-left corner of the button in that cell.
    static void CellOrigin(const Grid& grid, int row, int column, int* x, int* y);

    TRNGMenuPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~TRNGMenuPanel() override;

    // The time bars follow the links, then the children's logic.
    void logic() override;
    // "btnClear" closes; "btn_" + wheel id chooses; "buttonDISABLED" (an inactive wheel) does nothing.
    void action(const gcn::ActionEvent& event) override;
    // Reads the wheels again and builds their buttons, before the fade-in.
    void OnShowBegin() override;

    const std::vector<std::unique_ptr<TRNGButton>>& GetButtons() const { return mButtons; }
    TStyleButton2* GetCloseButton() const { return mpCloseButton; }

private:
    TRNGManager* Registry() const;
    void RemoveButtons();

    std::vector<std::unique_ptr<TRNGButton>> mButtons;
    TStyleButton2* mpCloseButton = nullptr;   // the panel base's
};
