#pragma once
// The KORVA presets pop-up: eight buttons that each lay one ready-made group of bets through the
// game client's special bets (Finali, Red Split, Black Split, Hot Numbers, Red Snake, Prison Bets,
// Magic Ring, Cold Numbers) and a "Presets" button; any of them closes the panel. It opens and
// closes at once (no fade). The buttons' pictures are cut out of the three whole-panel pictures
// (normal, pressed, disabled) at their rectangles, so they sit seamlessly on the background.
//
// Threads: action, Open, Close and the "LanguageChanged" handler (queue 0) on the main thread;
// drawing on the draw thread; they take turns on the GUI lock.
#include "gui/comp/TPanelBase.h"

#include <array>
#include <memory>
#include <string>
#include <utility>

namespace gcn {
class SDLTrueTypeFont;
}

class TPresetsPanelKORVA : public TPanelBase {
public:
    static constexpr int kButtons = 9;
    // The ids, in construction order: "btnPresets" first, then the eight presets.
    static const std::array<const char*, kButtons> kIds;

    TPresetsPanelKORVA(gcn::Container* parent, int x, int y, int width, int height);
    ~TPresetsPanelKORVA() override;

    // Places the pressed button's preset (none for "btnPresets"), then closes.
    void action(const gcn::ActionEvent& event) override;
    void Open() { SetVisible(true); }
    void Close() { SetVisible(false); }
    // The nine captions from the message table: "Presets" whole, the presets split at the first
    // blank over two lines, all upper case.
    void OnLanguageChanged();
    // One button with its pictures cut from the panel's pictures; null when none was made.
    TStyleButton2* AddPresetButton(const std::string& id, const std::string& caption, int x, int y, int width,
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
    std::unique_ptr<gcn::SDLTrueTypeFont> mpFontLarge;   // the KORVA panel's F1: bold, 20 points
    std::unique_ptr<gcn::SDLTrueTypeFont> mpFontSmall;   // F4: bold, 16 points
    std::array<TStyleButton2*, kButtons> mpButtons{};
};
