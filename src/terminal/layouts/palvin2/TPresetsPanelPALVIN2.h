#pragma once
// The PALVIN2 presets pop-up (0, 431, 1280 x 592 over the bottom panel): eight buttons that each
// lay one ready-made group of bets through the game client's special bets (Finali, Red Split, Black
// Split, Hot Numbers, Red Snake, Prison Bets, Magic Ring, Cold Numbers) and a "Presets" button lying
// exactly over the bottom panel's own; any press closes the panel. It opens and closes at once (no
// fade). The buttons' pictures are cut out of the three whole-panel pictures (normal, pressed,
// disabled) at their rectangles, so they sit seamlessly on the background. The captions use the
// bottom panel's "AppFont.ttf" fonts of 14 and 16 points, reached through the parent; a parent of
// another kind leaves the buttons in the widget's default font.
//
// Threads: action, Open, Close and the "LanguageChanged" handler (queue 0) on the main thread;
// drawing on the draw thread; they take turns on the GUI lock.
#include "gui/comp/TPanelBase.h"

#include <array>
#include <string>
#include <utility>

namespace gcn {
class Font;
}

class TPresetsPanelPALVIN2 : public TPanelBase {
public:
    static constexpr int kButtons = 9;
    // The ids, in construction order: "btnPresets" first, then the eight presets.
    static const std::array<const char*, kButtons> kIds;

    TPresetsPanelPALVIN2(gcn::Container* parent, int x, int y, int width, int height);
    ~TPresetsPanelPALVIN2() override;

    // The bottom panel's "AppFont.ttf" of 14 or 16 points (null: the widget's default).
    static gcn::Font* FontOf(gcn::Container* parent, int points);

    // Places the pressed button's preset (none for "btnPresets"), then closes.
    void action(const gcn::ActionEvent& event) override;
    void Open()
    {
        SetVisible(true);
        mIsOpen = true;
    }
    void Close()
    {
        SetVisible(false);
        mIsOpen = false;
    }
    bool IsOpen() const { return mIsOpen; }
    // The nine captions from the message table: "Presets" whole on one line (in 14 points when
    // longer than 8 bytes, else 16), the presets split at the first blank over two lines, all upper
    // case.
    void UpdateCaptions();
    // One button with its pictures cut from the panel's pictures; null when none was made.
    TStyleButton2* AddSkinButton(const std::string& id, const std::string& caption, int x, int y, int width,
                                   int height, const std::string& caption2, gcn::Font* font, int captionX, int captionY,
                                   const gcn::Color& colour);
    TStyleButton2* GetButton(int index) const { return mpButtons[static_cast<size_t>(index)]; }

private:
    // The button's message upper-cased (kept in mCaption) and cut at its first blank.
    std::pair<std::string, std::string> Caption(int index);

    std::string mResourcePath;
    gcn::TImage* mpImageN = nullptr;   // owned
    gcn::TImage* mpImageH = nullptr;   // owned
    gcn::TImage* mpImageD = nullptr;   // owned
    std::string mCaption;
    bool mIsOpen = false;
    std::array<TStyleButton2*, kButtons> mpButtons{};
};
