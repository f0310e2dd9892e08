/*
 * Shows the last numbers as a row of push buttons, one per entry, and passes their actions and
 * keys to the parent where it listens for them. Both constructors fix the capacity first and then
 * make that many buttons, so button j stands for entry j from then on. A push goes through the
 * base class and then rewrites the caption, user value and pictures of each button from its entry.
 * Drawing paints only the child buttons, so a changed entry shows once its button has been
 * refreshed.
 */
#include "screen/widgets/TStyleNumberBar2.h"

#include "fwk/app/TApplication.h"
#include "gui/comp/TStyleButton2.h"

#include <guichan/actionlistener.hpp>
#include <guichan/color.hpp>
#include <guichan/keylistener.hpp>

#include <algorithm>

namespace {

const char* const kActionId = "historyButton";
const char* const kClickSound = "button_press.wav";

// Layout variants whose history buttons do not move their caption when pressed.
constexpr int32_t kLayoutVariantFlat = 1;
// Refresh tests this variant too: entries without a win then keep their zero picture while
// pressed.
constexpr int32_t kLayoutVariantZeroPressed = 8;

} // namespace

TStyleNumberBar2::TStyleNumberBar2(int capacity, int gap, int gapAfterNewest, int buttonWidth, int buttonHeight,
                                   int /*unused1*/, int /*unused2*/, bool manualPlacement,
                                   const gcn::Color& captionColour, gcn::Container* parent, int x, int y, int width,
                                   int height, gcn::Font* font)
    : TStyleNumberBar(parent, x, y, width, height, font)
{
    // Has to come before the loop: SetCapacity limits the value to 0 to 50, and the loop runs to
    // the limited mCapacity, not to the argument.
    SetUp(capacity, gap, gapAfterNewest);
    // A null parent, or one without the listener interface, gives null here, and the buttons then
    // go without that listener.
    auto* actions = dynamic_cast<gcn::ActionListener*>(parent);
    auto* keys = dynamic_cast<gcn::KeyListener*>(parent);
    for (int j = 0; j < mCapacity; ++j) {
        auto button = std::make_unique<TStyleButton2>("", captionColour, kClickSound);
        if (actions != nullptr)
            button->addActionListener(actions);
        if (keys != nullptr)
            button->addKeyListener(keys);
        if (font != nullptr)
            button->setFont(font);
        if (LayoutVariant == kLayoutVariantFlat || LayoutVariant == kLayoutVariantZeroPressed) {
            button->mPressShiftX = 0;
            button->mPressShiftY = 0;
        }
        // With buttonWidth 40, gap 5 and gapAfterNewest 10 the buttons stand at 0, 50, 95 and 140.
        const int bx = j == 0 ? 0 : buttonWidth + gapAfterNewest + (j - 1) * (buttonWidth + gap);
        AddButton(std::move(button), manualPlacement, bx, buttonWidth, buttonHeight);
    }
}

TStyleNumberBar2::TStyleNumberBar2(int capacity, int gap, int gapAfterNewest, int buttonWidth, int buttonHeight,
                                   int newestWidth, int newestHeight, int /*unused1*/, int /*unused2*/,
                                   bool manualPlacement, gcn::Container* parent, int x, int y, int width, int height,
                                   const std::string& glyphFontName)
    : TStyleNumberBar(parent, x, y, width, height, nullptr)
{
    SetUp(capacity, gap, gapAfterNewest);
    mGlyphCaptions = true;
    auto* actions = dynamic_cast<gcn::ActionListener*>(parent);
    auto* keys = dynamic_cast<gcn::KeyListener*>(parent);
    for (int j = 0; j < mCapacity; ++j) {
        const int w = j == 0 ? newestWidth : buttonWidth;
        const int h = j == 0 ? newestHeight : buttonHeight;
        // Only button 0 has the newest width: with newestWidth 60, buttonWidth 40, gap 5 and
        // gapAfterNewest 10 the buttons stand at 0, 70, 115 and 160.
        const int bx = j == 0 ? 0 : newestWidth + gapAfterNewest + (j - 1) * (buttonWidth + gap);
        // The caption labels stand where the button will, in screen coordinates; unplaced buttons
        // start at the bar's corner and the layout moves them.
        const int lx = manualPlacement ? 0 : bx;
        // Must match the centring in AddButton, or the caption would stand apart from its button.
        const int ly = manualPlacement ? 0 : (height - h) / 2;
        auto button = std::make_unique<TStyleButton2>("", this, lx, ly, w, h, glyphFontName, kClickSound);
        button->SetImageBorder(0);
        if (actions != nullptr)
            button->addActionListener(actions);
        if (keys != nullptr)
            button->addKeyListener(keys);
        // Variant 8 is not tested here, so these buttons keep their own press shift under it,
        // unlike those of the TrueType constructor.
        if (LayoutVariant == kLayoutVariantFlat) {
            button->mPressShiftX = 0;
            button->mPressShiftY = 0;
        }
        AddButton(std::move(button), manualPlacement, bx, w, h);
    }
}

TStyleNumberBar2::~TStyleNumberBar2()
{
    // Detaches the buttons while the container is still whole; mButtons frees them after this body
    // and before the base destructor runs.
    for (auto& button : mButtons)
        if (button->getParent() == this)
            remove(button.get());
}

void TStyleNumberBar2::SetUp(int capacity, int gap, int gapAfterNewest)
{
    SetCapacity(capacity);
    SetGap(gap);
    SetGapAfterNewest(gapAfterNewest);
    mButtons.reserve(static_cast<size_t>(mCapacity));
}

void TStyleNumberBar2::AddButton(std::unique_ptr<TStyleButton2> button, bool manualPlacement, int x, int width,
                                 int height)
{
    button->setActionEventId(kActionId);
    button->setVisible(true);
    if (manualPlacement) {
        add(button.get(), 0, 0);
    } else {
        button->setSize(width, height);
        add(button.get(), x, (getHeight() - height) / 2);
    }
    // The container holds only a plain pointer; ownership goes to the vector, whose index is also
    // the entry index.
    mButtons.push_back(std::move(button));
}

int TStyleNumberBar2::SlotOf(int colour, bool large)
{
    const int base = colour == RED ? ZERO_RED : colour == GREEN ? ZERO_GREEN : ZERO_BLACK;
    // Relies on ZeroSlot listing the large slots in the order of the small ones: large black is 2
    // + 3 = 5.
    return large ? base + ZERO_RED_LARGE : base;
}

void TStyleNumberBar2::PushNumber(int number, int value)
{
    TStyleNumberBar::PushNumber(number, value);
    // The capacity can change after construction but the number of buttons cannot, so the smaller
    // of the two bounds the loop.
    const int n = std::min(mCapacity, GetButtonCount());
    for (int j = 0; j < n; ++j)
        Refresh(j);
}

void TStyleNumberBar2::Refresh(int j)
{
    const Entry& e = mEntries[static_cast<size_t>(j)];
    TStyleButton2& button = *mButtons[static_cast<size_t>(j)];
    button.SetCaption(e.number == 37 ? "00" : e.number < 0 ? "" : std::to_string(e.number), 0);
    button.mUserState = e.value;

    const bool large = j == 0;
    gcn::Image* normal = nullptr;
    gcn::Image* pressed = nullptr;
    // An entry without a colour leaves both pictures null; SlotOf would otherwise take it for
    // black.
    if (e.colour != NONE) {
        const int slot = SlotOf(e.colour, large);
        if (e.value != 0) {
            normal = ImageFor(e, large);
            pressed = mPressedImages[slot];
        } else {
            normal = mZeroImages[slot];
            pressed = LayoutVariant == kLayoutVariantZeroPressed ? mZeroImages[slot] : mPressedImages[slot];
        }
    }
    button.SetImageNormal(normal);
    button.SetImagePressed(pressed);

    if (!large) {
        // SetColorOffset stores the negated offset: an offset of 6 makes mShift -6, so black
        // buttons move 6 down and red ones 6 up. Button 0 is left where it is.
        const int shift = e.colour == RED ? mShift : e.colour == BLACK ? -mShift : 0;
        button.setY((getHeight() - button.getHeight()) / 2 + shift);
        // Glyph captions stand in screen coordinates and need the same move; a TrueType caption
        // is drawn inside its button and already follows it.
        if (mGlyphCaptions)
            button.SetCaptionOffset(button.GetCaptionOffsetX(), shift);
    }
}

void TStyleNumberBar2::Clear()
{
    TStyleNumberBar::Clear();
    for (auto& button : mButtons) {
        button->SetCaption("", 0);
        // Differs from the 0 of a number without a win; the next push overwrites it with the
        // entry's value.
        button->mUserState = -1;
        button->SetImageNormal(nullptr);
        button->SetImagePressed(nullptr);
    }
}

void TStyleNumberBar2::draw(gcn::Graphics* graphics)
{
    if (graphics == nullptr || !isVisible())
        return;
    drawChildren(graphics);
}
