#pragma once
// Odometer labels: an amount that counts towards its new value with the transfer sound (see
// OdometerCounter). TStyleOdoValueLabel draws it as a style label's TrueType text, green while
// counting up and red while counting down (a linked caption label follows the colours);
// TStyleOdoValueGlyphLabel draws it with a bitmap font. Each class steps its own labels.
#include "gui/comp/OdometerCounter.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleLabel.h"

class TStyleOdoValueLabel : public TStyleLabel, public OdometerCounter {
public:
    TStyleOdoValueLabel(const std::string& caption, int x, int y, int width, int height, const gcn::Color& colour);
    ~TStyleOdoValueLabel() override;

    void draw(gcn::Graphics* graphics) override;
    // Every label of the class shows its target at its next draw (for screenshots).
    static void ShowTargetsOnce();
    static void AnimateTask();
    static OdometerCounter::Group& ClassGroup();

    TStyleLabel* mpLinkedLabel = nullptr;

protected:
    void OnDirection(Direction direction) override;

private:
    gcn::Color mNormalColour;
    gcn::Color mUpColour{0x30, 0xcf, 0x3b};
    gcn::Color mDownColour{0xd9, 0x20, 0x27};
};

class TStyleOdoValueGlyphLabel : public TStyleGlyphLabel, public OdometerCounter {
public:
    TStyleOdoValueGlyphLabel(gcn::Container* parent, SDL_Renderer* renderer, const std::string& text, int x, int y,
                             int width, int height, const std::string& fontName, const std::string& name);
    ~TStyleOdoValueGlyphLabel() override;

    void draw(gcn::Graphics* graphics) override;
    static void ShowTargetsOnce();
    static void AnimateTask();
    static OdometerCounter::Group& ClassGroup();

    using OdometerCounter::SetValue;
};
