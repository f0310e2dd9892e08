// The fifteen factories side by side: who joins the key navigation, the click sound, the image
// border, the QUENDO caption colour, the second line by keyboard type, the confirmation texts, and
// the menu panels' click sound reaching the buttons the other factories make.
#include "StyleFixture.h"

#include "gui/comp/TMenuPanelBase.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleStateButton.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Derives from the panel only to reach its protected list of action elements.
class FactoryPanel : public TPanelBase {
public:
    using TPanelBase::TPanelBase;
    bool Navigates(gcn::Widget* widget) const
    {
        // The list holds TActionElement pointers, while the factories return widgets. The
        // dynamic_cast crosses from one base to the other, so both sides of the comparison point
        // at the same widget part of the object.
        for (TActionElement* element : mActionElements)
            if (dynamic_cast<gcn::Widget*>(element) == widget)
                return true;
        return false;
    }
};

// One factory with what its widget must show. The position and size are the same for each row, so
// a single loop can check them.
struct FactoryRow {
    const char* name;
    // Takes the panel as an argument, so the same row can build its widget in a plain panel and in
    // a menu panel.
    std::function<gcn::Widget*(TPanelBase&)> make;
    // True for the push buttons; the radio buttons and the state button stay out of the key
    // navigation.
    bool navigates;
    const char* sound;   // "" for radio buttons, which have none
    // 10 for the factories that take a caption colour and for the state button, 0 for the glyph,
    // confirm and text image ones.
    int border;
};

// Confirm buttons have no branch of their own: they are expected to match TStyleButton2. A widget
// that matches neither type gives the empty string that the radio button rows expect.
std::string SoundOf(gcn::Widget* widget)
{
    if (auto* button = dynamic_cast<TStyleButton2*>(widget))
        return button->mClickSound;
    if (auto* state = dynamic_cast<TStyleStateButton*>(widget))
        return state->mClickSound;
    return "";
}

int BorderOf(gcn::Widget* widget)
{
    if (auto* button = dynamic_cast<TStyleButton2*>(widget))
        return button->GetImageBorder();
    if (auto* radio = dynamic_cast<TStyleRadioButton*>(widget))
        return radio->GetImageBorder();
    if (auto* state = dynamic_cast<TStyleStateButton*>(widget))
        return state->GetImageBorder();
    // A value no row expects, so a widget of an unforeseen type fails the border check instead of
    // passing as 0.
    return -1;
}

// Fully opaque white is the one colour that layout 8 replaces, so it suits tests that do not look
// at the caption colour.
const gcn::Color kFactoryWhite(255, 255, 255, 255);

// Built anew at each call. The lambdas capture nothing, so a row creates no widget until its make
// is called and can be called more than once.
std::vector<FactoryRow> FactoryRows()
{
    return {
        {"AddRadioButtonAt",
         [](TPanelBase& p) { return p.AddRadioButtonAt("r1", "R", "g", 10, 10, 40, 20, nullptr, nullptr, 0, 0, kFactoryWhite); },
         false, "", 10},
        {"AddGlyphRadioButtonAt",
         [](TPanelBase& p) {
             // A local copy whose address is valid only until the lambda returns, so the factory
             // has to take the pictures out of the set during the call and not keep the pointer.
             const TPanelBase::ButtonImageSet set = TPanelBase::GetSmallButtonImages();
             return p.AddGlyphRadioButtonAt("r2", "R", "g", 10, 10, 40, 20, &set, "Fonts/HelveticaBold26px_CreditsNumber", 0, 0);
         },
         false, "", 0},
        {"AddScreenRadioButton",
         [](TPanelBase& p) { return p.AddScreenRadioButton("r3", "R", "g", 10, 10, 40, 20, nullptr, 0, 0, kFactoryWhite, 1); },
         false, "", 10},
        {"AddTrackRadioButton",
         [](TPanelBase& p) { return p.AddTrackRadioButton("r4", "R", "g", 10, 10, 40, 20, nullptr, 0, 0, kFactoryWhite, 1); },
         false, "", 10},
        {"AddRadioButton", [](TPanelBase& p) { return p.AddRadioButton("r5", "R", "g", 10, 10, 40, 20, nullptr, kFactoryWhite); },
         false, "", 10},
        {"AddGlyphRadioButton",
         [](TPanelBase& p) { return p.AddGlyphRadioButton("r6", "R", "g", 10, 10, 40, 20, nullptr, "Fonts/HelveticaBold26px_CreditsNumber"); }, false,
         "", 0},
        {"AddScreenButton",
         [](TPanelBase& p) { return p.AddScreenButton("b1", "B", 10, 10, 40, 20, "[ 1 ]", nullptr, 0, 0, kFactoryWhite, 1); },
         true, "button_press.wav", 10},
        {"AddScreenGlyphButton",
         [](TPanelBase& p) { return p.AddScreenGlyphButton("b2", "B", 10, 10, 40, 20, "", "Fonts/HelveticaBold26px_CreditsNumber"); }, true,
         "button_press.wav", 0},
        {"AddScreenConfirmButton",
         [](TPanelBase& p) { return p.AddScreenConfirmButton("b3", "B", 10, 10, 40, 20, "", nullptr, 0, 0, kFactoryWhite); },
         true, "button_press.wav", 0},
        {"AddTrackButton",
         [](TPanelBase& p) { return p.AddTrackButton("b4", "B", 10, 10, 40, 20, "", nullptr, 0, 0, kFactoryWhite, 1); }, true,
         "button_press.wav", 10},
        {"AddButton", [](TPanelBase& p) { return p.AddButton("b5", "B", 10, 10, 40, 20, nullptr, "", kFactoryWhite); }, true,
         "button_press.wav", 10},
        {"AddGlyphButton",
         [](TPanelBase& p) { return p.AddGlyphButton("b6", "B", 10, 10, 40, 20, nullptr, "", "Fonts/HelveticaBold26px_CreditsNumber"); }, true,
         "button_press.wav", 0},
        {"AddConfirmButton",
         [](TPanelBase& p) { return p.AddConfirmButton("b7", "B", 10, 10, 40, 20, nullptr, "", kFactoryWhite); }, true,
         "button_press.wav", 0},
        {"AddTextImageButton", [](TPanelBase& p) { return p.AddTextImageButton("b8", "B", 10, 10, 40, 20, 0); }, true,
         "button_press.wav", 0},
        {"AddStateButton", [](TPanelBase& p) { return p.AddStateButton("s1", "S", 10, 10, 40, 20, 0); }, false,
         "button_press.wav", 10},
    };
}

using FactoryTable = styletest::PanelTest;

TEST_F(FactoryTable, EachFactorysWidget)
{
    // All rows add to this one panel and their widgets overlap; Navigates searches by identity, so
    // earlier rows do not disturb later ones.
    FactoryPanel panel(&top, 0, 0, 300, 200);
    panel.SetVisible(true);
    for (const FactoryRow& row : FactoryRows()) {
        SCOPED_TRACE(row.name);
        gcn::Widget* widget = row.make(panel);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->getParent(), &panel);
        // Holds without a call on the widget itself: the factories return widgets that are already
        // visible.
        EXPECT_TRUE(widget->isVisible());
        EXPECT_EQ(widget->getWidth(), 40);
        EXPECT_EQ(widget->getHeight(), 20);
        EXPECT_EQ(panel.Navigates(widget), row.navigates);
        // SoundOf returns a std::string, so the text is compared and not the pointer.
        EXPECT_EQ(SoundOf(widget), row.sound);
        EXPECT_EQ(BorderOf(widget), row.border);
    }
}

TEST_F(FactoryTable, MenuPanelsClickWithTheMenuSoundAlsoOnSkinAndConfirmButtons)
{
    // Two panels get the same factory calls, so a difference in sound can come only from the kind
    // of panel.
    TMenuPanelBase menu(&top, 0, 0, 300, 200);
    TPanelBase plain(&top, 0, 0, 300, 200);
    // Each name must match a row's name exactly, because the inner loop looks the factory up by
    // text and builds nothing for an unknown one.
    for (const char* factory : {"AddButton", "AddScreenButton", "AddTrackButton", "AddConfirmButton",
                                "AddScreenConfirmButton"}) {
        SCOPED_TRACE(factory);
        for (const FactoryRow& row : FactoryRows())
            if (std::string(row.name) == factory) {
                EXPECT_EQ(SoundOf(row.make(menu)), "menu_select.wav");
                EXPECT_EQ(SoundOf(row.make(plain)), "button_press.wav");
            }
    }
    // The menu panel changes the sound but not the border: 0 for a confirm button and 10 for a
    // plain one, as in the table.
    EXPECT_EQ(BorderOf(menu.AddConfirmButton("c", "C", 0, 0, 10, 10, nullptr, "", kFactoryWhite)), 0);
    EXPECT_EQ(BorderOf(menu.AddButton("b", "B", 0, 0, 10, 10, nullptr, "", kFactoryWhite)), 10);
}

// The replacement asks for layout 8 and for all four components at 255. Alpha 254 or red 250 is
// enough to keep the given colour, and so is layout 7.
TEST_F(FactoryTable, QuendoTurnsOpaqueWhiteCaptionsBlack)
{
    struct {
        int layout;
        gcn::Color given;
        gcn::Color expected;
    } cases[] = {
        {8, gcn::Color(255, 255, 255, 255), gcn::Color(0, 0, 0, 255)},
        {8, gcn::Color(255, 255, 255, 254), gcn::Color(255, 255, 255, 254)},
        {8, gcn::Color(250, 255, 255, 255), gcn::Color(250, 255, 255, 255)},
        {7, gcn::Color(255, 255, 255, 255), gcn::Color(255, 255, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // Set before the panel is built, so construction and factories both run under the row's
        // layout.
        LayoutVariant = c.layout;
        TMenuPanelBase panel(&top, 0, 0, 300, 200);
        EXPECT_EQ(panel.AddButton("b", "B", 0, 0, 10, 10, nullptr, "", c.given)->GetCaptionColour(), c.expected);
        // Radio buttons follow the same colour rule as push buttons, whichever way they are
        // positioned.
        EXPECT_EQ(panel.AddRadioButton("r", "R", "g", 0, 0, 10, 10, nullptr, c.given)->GetCaptionColour(), c.expected);
        EXPECT_EQ(panel.AddRadioButtonAt("r", "R", "g", 0, 0, 10, 10, nullptr, nullptr, 0, 0, c.given)
                      ->GetCaptionColour(),
                  c.expected);
    }
}

TEST_F(FactoryTable, ConfirmButtonsAskAndAnswerAndCarryTheirId)
{
    TPanelBase panel(&top, 0, 0, 300, 200);
    // The action id is given once, as btnReset. The button keeps it as its base id and reports it
    // with the suffix _PRESS1 while it waits for the first press.
    TStyleConfirmButton2* button = panel.AddConfirmButton("btnReset", "Reset", 0, 0, 10, 10, nullptr, "[ 1 ]", kFactoryWhite);
    // These texts come from the factory, since the caller passes only the caption Reset.
    EXPECT_EQ(button->mPromptCaption, "Confirm?");
    EXPECT_EQ(button->mConfirmedCaption, "OK!");
    EXPECT_EQ(button->GetBaseActionId(), "btnReset");
    EXPECT_EQ(button->getActionEventId(), "btnReset_PRESS1");
    EXPECT_FALSE(button->mTwoLines) << "no player keyboard: the second line is set but not drawn";
}

TEST_F(FactoryTable, CaptionOffsetsOfTheSkinFactories)
{
    TPanelBase panel(&top, 0, 0, 300, 200);
    TStyleButton2* screenNone = panel.AddScreenButton("a", "", 0, 0, 10, 10, "", nullptr, 0, 0, kFactoryWhite, 1);
    screenNone->SetCaptionOffset(7, 7);
    EXPECT_EQ(screenNone->GetCaptionOffsetX(), 7) << "left alone when both are 0";
    // One offset other than 0 is enough for the pair to be applied: (3, 0) gives x = 3.
    TStyleButton2* screen = panel.AddScreenButton("b", "", 0, 0, 10, 10, "", &font, 3, 0, kFactoryWhite, 1);
    EXPECT_EQ(screen->GetCaptionOffsetX(), 3);
    EXPECT_EQ(screen->getFont(), &font);
    TStyleRadioButton* track = panel.AddTrackRadioButton("c", "", "g", 0, 0, 10, 10, nullptr, 2, 5, kFactoryWhite, 1);
    EXPECT_EQ(track->mCaptionOffsetX, 2);
    EXPECT_EQ(track->mCaptionOffsetY, 5);
    // The getter returns a reference to the shared set, so its address can be passed on directly.
    TStyleRadioButton* glyph = panel.AddGlyphRadioButtonAt("d", "", "g", 0, 0, 10, 10, &TPanelBase::GetSmallButtonImages(),
                                                           "Fonts/HelveticaBold26px_CreditsNumber", 4, 6);
    EXPECT_EQ(glyph->mCaptionOffsetY, 6);
    EXPECT_EQ(glyph->GetImageHighlight(), nullptr) << "normal and pressed pictures only";
    EXPECT_EQ(glyph->GetImageDisabled(), nullptr);
    // The button points at the shared picture itself, so the shared set must outlive the button's
    // use of it.
    EXPECT_EQ(glyph->GetImageNormal(), TPanelBase::GetSmallButtonImages().normal);
}

} // namespace
