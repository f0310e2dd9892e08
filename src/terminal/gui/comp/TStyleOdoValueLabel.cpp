/*
 * Both labels show the text of the odometer counter they inherit. When the counter has a value,
 * draw takes its text and hands it to the label base before that base draws, so the counter itself
 * never touches the graphics. Each class keeps one group of its own, and the static functions step
 * or finish the labels of that group together. The TrueType label also turns the counting
 * direction into a colour.
 */
#include "gui/comp/TStyleOdoValueLabel.h"

#include "gui/comp/NoFill.h"
#include "gui/comp/StyleWidgets.h"

#include <guichan/graphics.hpp>

OdometerCounter::Group& TStyleOdoValueLabel::ClassGroup()
{
    // Built at the first call, so a label constructed during static initialisation finds its group
    // ready.
    static OdometerCounter::Group group{"TStyleOdoValueLabel::AnimateTask, 50", {}, nullptr, nullptr};
    return group;
}

OdometerCounter::Group& TStyleOdoValueGlyphLabel::ClassGroup()
{
    static OdometerCounter::Group group{"TStyleOdoValueGlyphLabel::AnimateTask, 50", {}, nullptr, nullptr};
    return group;
}

TStyleOdoValueLabel::TStyleOdoValueLabel(const std::string& caption, int x, int y, int width, int height,
                                         const gcn::Color& colour)
    : TStyleLabel(caption, colour), OdometerCounter(ClassGroup()), mNormalColour(colour)
{
    setPosition(x, y);
    setSize(width, height);
    setVisible(true);
}

TStyleOdoValueLabel::~TStyleOdoValueLabel() = default;

void TStyleOdoValueLabel::ShowTargetsOnce() { OdometerCounter::ShowTargetsOnce(ClassGroup()); }

void TStyleOdoValueLabel::AnimateTask() { OdometerCounter::Animate(ClassGroup()); }

void TStyleOdoValueLabel::OnDirection(Direction direction)
{
    // A direction other than Up or Down brings back the colour given at construction.
    const gcn::Color& colour =
        direction == Direction::Up ? mUpColour : direction == Direction::Down ? mDownColour : mNormalColour;
    SetColor(colour);
    // Held as a plain pointer: the linked label must outlive this one, or be reset to null first.
    if (mpLinkedLabel != nullptr)
        mpLinkedLabel->SetColor(colour);
}

void TStyleOdoValueLabel::draw(gcn::Graphics* graphics)
{
    // Returning before TakeText leaves a new text with the counter until the label can be seen.
    if (!stylecomp::IsVisibleInAll(this))
        return;
    if (HasValue()) {
        // The text goes through the style label, which renders it only when it changed.
        TStyleLabel::SetText(TakeText(), 0);
    }
    TStyleLabel::draw(graphics);
}

TStyleOdoValueGlyphLabel::TStyleOdoValueGlyphLabel(gcn::Container* parent, SDL_Renderer* renderer,
                                                   const std::string& text, int x, int y, int width, int height,
                                                   const std::string& fontName, const std::string& name)
    : TStyleGlyphLabel(parent, renderer, x, y, width, height, text, fontName, name), OdometerCounter(ClassGroup())
{
    setVisible(true);
}

TStyleOdoValueGlyphLabel::~TStyleOdoValueGlyphLabel() = default;

void TStyleOdoValueGlyphLabel::ShowTargetsOnce() { OdometerCounter::ShowTargetsOnce(ClassGroup()); }

void TStyleOdoValueGlyphLabel::AnimateTask() { OdometerCounter::Animate(ClassGroup()); }

void TStyleOdoValueGlyphLabel::draw(gcn::Graphics* graphics)
{
    if (HasValue())
        TStyleGlyphLabel::SetText(TakeText(), 0);
    TStyleGlyphLabel::draw(graphics);
}
