// The setup panels' editors and their base: the text field's key filter and colours, the editors'
// restriction states (lock icon, message, hidden caption), the switch's states and caption split,
// the editor factories' geometry and navigation, the saves' key checks and messages on parameters in
// memory, and a screenshot of a panel with every kind of editor.
#include "MenuFixture.h"

#include "fwk/core/TAppParam.h"
#include "support/gui/comp/AppGlobalFont.h"
#include "gui/comp/TDBButton.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "lang/TLangMessages.h"
#include "fwk/util/ImageCache.h"
#include "menu/setup/TSetupBase.h"

#include <guichan/actionevent.hpp>
#include <guichan/mouseevent.hpp>
#include <guichan/key.hpp>
#include <guichan/keyevent.hpp>

#include <algorithm>

namespace menutest {
namespace {

using wsfwk_sdl2::TAppParam;

// Builds an event with no modifier held and not from the numeric pad; the tests vary only the key
// and whether it goes down or up.
gcn::KeyEvent Key(gcn::Widget* source, int value, unsigned type)
{
    return gcn::KeyEvent(source, false, false, false, false, type, false, gcn::Key(value));
}

// Sends both halves of a key stroke. The events are named variables because the handlers take them
// by non-const reference.
void Type(TDBEdit& edit, int value)
{
    gcn::KeyEvent down = Key(&edit, value, gcn::KeyEvent::PRESSED);
    edit.keyPressed(down);
    gcn::KeyEvent up = Key(&edit, value, gcn::KeyEvent::RELEASED);
    edit.keyReleased(up);
}

// The state of the field before a key arrives, and whether that key may go in. The caret matters
// because the answer for a decimal point depends on where it would land.
struct FilterCase {
    int mode;
    int key;
    unsigned caret;
    const char* text;
    bool allowed;
};

class SetupEditors : public MenuFixture {
protected:
    // A target of that size in place of the fixture's small one, for widgets drawn where they stand.
    void UseCanvas(int w, int h)
    {
        // Replacing the canvas destroys the old renderer, and textures belong to the renderer they
        // were made with. The graphics and the image loader are therefore both pointed at the new
        // one, and the tests call this before they build anything that loads pictures.
        canvas = std::make_unique<guitest::Canvas>(w, h);
        ASSERT_TRUE(canvas->Ok());
        graphics.setTarget(canvas->Renderer(), w, h);
        loader.SetRenderer(canvas->Renderer());
    }
    // The menu's messages in English, and the restriction texts made from them.
    void UseLanguage()
    {
        auto* lang = new TLangMessages();
        lang->Register(app.get(), "LangMessages1", nullptr, -1);
        lang->AddLanguage(11, "English");
        lang->SetCurrentLanguage(11);
        // The restriction texts are made here from the messages now in place, so this must come
        // after the language is set. A text that names the jurisdiction also needs that parameter
        // to exist before the call.
        wsfwk_sdl2::TDBParamControl::OnLanguageChanged();
    }
    // The widget alone drawn at its place on a black target, read back.
    guitest::Shot DrawAlone(gcn::Widget& widget)
    {
        canvas->Clear();
        graphics._beginDraw();
        // The clip area is the widget's own rectangle, so the widget appears in the picture at its
        // real coordinates and the tests can use getDimension directly as the region to look at.
        graphics.pushClipArea(widget.getDimension());
        widget.draw(&graphics);
        graphics.popClipArea();
        graphics._endDraw();
        return canvas->Capture();
    }
};

TEST_F(SetupEditors, TheKeyFilterFollowsTheInputMode)
{
    // Mode 1 takes digits, mode 2 digits and one point, mode 3 hexadecimal digits in either case,
    // and mode 0 lets through both characters tried. In mode 2 the point is refused at the start
    // of "12", accepted behind it, and refused behind "12.5", which already has one. Backspace,
    // delete, the arrows and Enter are tried in mode 1, where they must pass although they are no
    // digits.
    const FilterCase cases[] = {
        {1, 'a', 0, "", false},          {1, '7', 0, "", true},
        {1, gcn::Key::BACKSPACE, 1, "1", true}, {1, gcn::Key::DELETE, 0, "1", true},
        {1, gcn::Key::LEFT, 1, "1", true},      {1, gcn::Key::RIGHT, 0, "1", true},
        {1, gcn::Key::ENTER, 0, "", true},
        {2, '.', 0, "12", false},        {2, '.', 2, "12", true},
        {2, '.', 4, "12.5", false},      {2, '5', 3, "12.", true},
        {2, 'x', 1, "1", false},
        {3, 'g', 0, "", false},          {3, 'F', 0, "", true},
        {3, 'a', 0, "", true},           {3, 'z', 0, "", false},
        {0, 'z', 0, "", true},           {0, '#', 0, "", true},
    };
    TDBEdit edit(nullptr);
    for (const FilterCase& c : cases) {
        edit.SetInputMode(c.mode);
        // The text goes in before the caret, because the caret is a position within the text and
        // could not stand at 4 in a shorter one left over from the row before.
        edit.setText(c.text);
        edit.setCaretPosition(c.caret);
        EXPECT_EQ(edit.IsKeyAllowed(c.key), c.allowed)
            << "mode " << c.mode << " key " << c.key << " caret " << c.caret << " text '" << c.text << "'";
    }
    // "12.5" typed key by key in mode 2.
    edit.SetInputMode(2);
    edit.setText("");
    for (int k : {'1', '2', '.', '5'})
        Type(edit, k);
    EXPECT_EQ(edit.getText(), "12.5");
}

TEST_F(SetupEditors, TheFieldColoursFollowTheStoredValueAndTheFocus)
{
    TAppParam* param = app->CreateParam("SETUP_EDIT_VALUE", "5", 8, "", "");
    TDBEdit edit(param);
    top.add(&edit);
    edit.logic();   // the first refresh after binding
    EXPECT_EQ(edit.getText(), "5");
    EXPECT_EQ(edit.GetBackgroundColour(), TDBEdit::kPlainColour);
    EXPECT_EQ(edit.getFrameSize(), 2u);

    // This changes only what the field shows. The parameter still holds 5, and gaining the focus
    // must bring that back.
    edit.setText("old text");
    edit.focusGained(gcn::Event(&edit));
    EXPECT_EQ(edit.getText(), "5") << "focus shows the parameter's value";
    EXPECT_EQ(edit.getCaretPosition(), 1u);
    EXPECT_EQ(edit.GetBackgroundColour(), TDBEdit::kFocusedColour);
    EXPECT_EQ(edit.getFrameSize(), 3u);

    // The caret stands behind the 5, so the 7 is added at the end and the value becomes 57.
    Type(edit, '7');
    EXPECT_EQ(param->GetValue(), "57") << "every accepted key goes into the value";
    EXPECT_EQ(edit.GetBackgroundColour(), TDBEdit::kChangedColour);
    Type(edit, 'a');
    EXPECT_EQ(param->GetValue(), "57") << "a refused key changes nothing";
    // The value is 5 again and the changed colour goes. The colour compares the present value with
    // the stored one and does not remember that a key was pressed.
    Type(edit, gcn::Key::BACKSPACE);
    EXPECT_EQ(param->GetValue(), "5");
    EXPECT_EQ(edit.GetBackgroundColour(), TDBEdit::kFocusedColour);

    Type(edit, '9');
    edit.focusLost(gcn::Event(&edit));
    EXPECT_EQ(edit.GetBackgroundColour(), TDBEdit::kChangedColour) << "a changed value stays marked";
    EXPECT_EQ(edit.getFrameSize(), 2u);
    // The field is a local variable, so it has to leave the container before it is destroyed.
    top.remove(&edit);
}

TEST_F(SetupEditors, TheSwitchWritesItsValuesAndFollowsExactOnes)
{
    TAppParam* param = app->CreateParam("SETUP_SWITCH_VALUE", "1", 8, "", "");
    TDBButton button(param, "");
    // Each state has a caption and a value: "ON" writes 1 and "OFF" writes 0.
    button.SetOnOffValues("ON", "1", "OFF", "0");
    button.logic();
    EXPECT_TRUE(button.IsChecked());
    EXPECT_EQ(button.getCaption(), "ON");

    button.Activate();   // a press
    EXPECT_FALSE(button.IsChecked());
    EXPECT_EQ(button.getCaption(), "OFF");
    EXPECT_EQ(param->GetValue(), "0");

    param->SetValue("1");   // from elsewhere, as a reload does
    // The switch looks at the parameter in its logic, so a value set from elsewhere shows only
    // after a pass.
    button.logic();
    EXPECT_TRUE(button.IsChecked());
    // 2 is neither the on nor the off value. The switch must not guess; it keeps both its state
    // and its caption.
    param->SetValue("2");
    button.logic();
    EXPECT_TRUE(button.IsChecked()) << "neither value leaves the switch as it was";
    EXPECT_EQ(button.getCaption(), "ON");

    TAppParam* other = app->CreateParam("SETUP_SWITCH_OTHER", "yes", 8, "", "");
    TDBButton off(other, "");
    off.SetOnOffValues("ON", "1", "OFF", "0");
    EXPECT_FALSE(off.IsChecked()) << "only a value reading as 1 starts on";
}

// Of n blanks the one with number (n + 1) / 2, rounded down, is taken. "a b c d" has blanks at 1,
// 3 and 5 and breaks at the second, 3; "a b c d e" has four and also breaks at the second; five or
// six blanks give the third, at 5. A single word has no place to break and returns npos.
TEST_F(SetupEditors, ALongCaptionBreaksAtTheMiddleBlank)
{
    const struct {
        const char* text;
        size_t at;
    } cases[] = {
        {"Sound", std::string::npos}, {"Sound on", 5},           {"Sound on now", 5},
        {"a b c d", 3},               {"a b c d e", 3},          {"a b c d e f", 5},
        {"a b c d e f g", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDBButton::SplitPosition(c.text), c.at) << c.text;
}

// A setup panel that records its messages and hooks, with an attendant the test sets.
class RecordingSetup : public TSetupBase {
public:
    RecordingSetup(gcn::Container* parent) : TSetupBase(parent, 0, 0, 1000, 700) {}
    // Keeps all three texts and the timeout, joined with '|', and still lets the base class show
    // the box.
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        messages.push_back(title + "|" + line1 + "|" + line2 + "|" + std::to_string(timeoutMs));
        TSetupBase::ShowMessage(title, line1, line2, timeoutMs);
    }
    // Returns whatever the test has put in. An empty text lets a save go ahead, any other text
    // stops it and is shown as the error.
    std::string Validate(const std::string&) override { return validation; }
    void AfterSaveData(const std::string& domain) override { afterSave.push_back(domain); }
    void AfterRefresh() override { ++refreshed; }
    // Replaces the question whether an attendant is present, so the key checks can be tried
    // without a key system.
    bool IsAttendantIn() const override { return attendant; }
    // The test's parameters live in memory only: a reload would find nothing to read.
    void KeepValuesOnShow() { mNoRefreshOnShow = true; }

    bool attendant = false;
    std::string validation;
    std::vector<std::string> messages;
    std::vector<std::string> afterSave;
    int refreshed = 0;
};

TEST_F(SetupEditors, ARestrictedEditorKeepsItsValueAndAHiddenOneLeavesNavigation)
{
    // The order of these steps matters: the renderer before the pictures, and the jurisdiction
    // before the language, because the restriction message is put together from both.
    UseCanvas(640, 240);
    Build();
    app->CreateParam("JURISDICTION", "MALTA", 1, "", "");
    UseLanguage();
    RecordingSetup panel(&top);
    TAppParam* param = app->CreateParam("SETUP_RESTRICTED_EDIT", "", 8, "", "");
    TDBEdit* edit = panel.AddParamEdit("Limit", param, 400, 100, 200, 25, 1, 150);
    TAppParam* flag = app->CreateParam("SETUP_RESTRICTED_SWITCH", "1", 8, "", "");
    TDBButton* sw = panel.AddParamSwitch("Sound", flag, 100, 200, 80, 40, 200);
    panel.SetVisible(true);
    edit->logic();
    sw->logic();
    ASSERT_EQ(edit->GetRestrictionState(), TDBEdit::RS_EDITABLE);
    // The field's right end, where the lock goes: only the white background while editable.
    const gcn::Rectangle at = edit->getDimension();
    ASSERT_NE(edit->GetLockImage(), nullptr);
    const int lockW = edit->GetLockImage()->getWidth();
    // The strip has the width of the lock picture and ends at the field's right edge. One pixel is
    // left out at the top and at the bottom so that the border line does not count.
    const SDL_Rect lockArea{at.x + at.width - lockW, at.y + 1, lockW, at.height - 2};
    // Taken before the restriction is set. It shows that the strip is plain white without the
    // lock, so a different result later can only come from what the restriction draws.
    EXPECT_TRUE(guitest::RegionIs(DrawAlone(*edit), lockArea, {255, 255, 255, 255}, 2));

    param->SetRestrictions(1);   // not editable under the station's jurisdiction
    flag->SetRestrictions(1);
    // The editors take up a changed restriction in their logic and not in the SetRestrictions
    // call, so each needs a pass.
    edit->logic();
    sw->logic();
    ASSERT_EQ(edit->GetRestrictionState(), TDBEdit::RS_RESTRICTED);
    EXPECT_TRUE(edit->IsLocked());
    const guitest::Shot locked = DrawAlone(*edit);
    locked.Save("setup_edit_locked");
    EXPECT_FALSE(guitest::RegionIs(locked, lockArea, {255, 255, 255, 255}, 2)) << "the lock icon is drawn";
    // The left half of the field, two pixels inside the border. The parameter is empty, so there
    // is no text in it and it must stay white.
    const SDL_Rect left{at.x + 2, at.y + 2, at.width / 2, at.height - 4};
    EXPECT_TRUE(guitest::RegionIs(locked, left, {255, 255, 255, 255}, 2)) << "and only at the right end";

    const std::string message = edit->GetRestrictionMessage();
    ASSERT_FALSE(message.empty());
    const size_t calls = layer->calls.size();
    Type(*edit, '7');
    app->Pass();
    EXPECT_EQ(param->GetValue(), "") << "the value is kept";
    // Pressing and releasing a refused key must bring one message and not two. ASSERT keeps the
    // look at the last call below from reading an empty list.
    ASSERT_EQ(layer->calls.size(), calls + 1);
    EXPECT_EQ(message, "Uneditable in MALTA");
    EXPECT_NE(layer->calls.back().find("'" + message + "'"), std::string::npos) << layer->calls.back();
    gcn::MouseEvent press(sw, false, false, false, false, gcn::MouseEvent::PRESSED, gcn::MouseEvent::LEFT, 5, 5, 1);
    sw->mousePressed(press);
    // A click reaches the switch as a mouse press and as an action. Both are sent, and together
    // they may raise the count by one only.
    sw->action(gcn::ActionEvent(sw, ""));
    app->Pass();
    EXPECT_EQ(flag->GetValue(), "1") << "a restricted switch does not turn";
    EXPECT_EQ(layer->calls.size(), calls + 2) << "and says why";

    // Hidden: the captions go, the editors stay visible but leave key navigation.
    param->SetRestrictions(0x400);
    flag->SetRestrictions(0x400);
    edit->logic();
    sw->logic();
    EXPECT_EQ(edit->GetRestrictionState(), TDBEdit::RS_HIDDEN);
    EXPECT_FALSE(edit->GetCaptionLabel()->isVisible());
    EXPECT_TRUE(edit->isVisible());
    // isVisible and IsShown part ways here: the widget stays visible to the container, while
    // IsShown is what reports the hidden state.
    EXPECT_FALSE(edit->IsShown());
    EXPECT_FALSE(sw->IsShown());
    EXPECT_FALSE(sw->GetCaptionLine1()->isVisible());

    // Taking the restriction away must undo the hiding after one more pass, so it is not a final
    // state.
    param->SetRestrictions(0);
    edit->logic();
    EXPECT_TRUE(edit->GetCaptionLabel()->isVisible()) << "and come back";
    EXPECT_TRUE(edit->IsShown());
}

TEST_F(SetupEditors, APanelOfEveryEditorKind)
{
    UseCanvas(1000, 700);
    Build();
    app->CreateParam("JURISDICTION", "MALTA", 1, "", "");
    RecordingSetup panel(&top);
    panel.GetTitleLabel()->SetText("GAME SETUP", 0);
    panel.AddParamEdit("Minimum bet", app->CreateParam("SHOT_MIN_BET", "100", 8, "", ""), 400, 100, 200, 25, 1, 250);
    TAppParam* changed = app->CreateParam("SHOT_MAX_BET", "5000", 8, "", "");
    panel.AddParamEdit("Maximum bet", changed, 400, 140, 200, 25, 1, 250);
    TAppParam* locked = app->CreateParam("SHOT_DENOMINATION", "0.01", 8, "", "");
    // Restricted before its editor is made, so the editor has to find the state for itself once
    // the panel runs.
    locked->SetRestrictions(1);
    panel.AddParamEdit("Denomination", locked, 400, 180, 200, 25, 2, 250);
    TDBEdit* focused =
        panel.AddParamEdit("Machine number", app->CreateParam("SHOT_MACHINE", "1A", 8, "", ""), 400, 220, 200, 25, 3, 250);
    panel.AddParamSwitch("Sound", app->CreateParam("SHOT_SOUND", "1", 8, "", ""), 150, 280, 100, 40, 250);
    panel.AddParamSwitch("Attract mode while idle", app->CreateParam("SHOT_ATTRACT", "0", 8, "", ""), 150, 340, 100,
                         40, 250);
    TStyleSlider* selector = panel.AddParamSelector("Betting time in seconds",
                                                    app->CreateParam("SHOT_BET_TIME", "30", 8, "", ""), 150, 400,
                                                    500, 30, 250, false, true);
    for (int v : {15, 20, 25, 30, 40, 60})
        panel.AddSelectorOption(selector, std::to_string(v) + " s", std::to_string(v), v);
    panel.attendant = true;
    panel.KeepValuesOnShow();
    // Set after the editors were made, so this value differs from the stored one when the panel is
    // shown.
    changed->SetValue("7500");
    // The station's font for the widgets that draw with the global one (the fields and switches).
    const guitest::AppGlobalFont font(18);
    ASSERT_TRUE(font.Ok());
    panel.Show();
    // The focus is asked for after the show, on a panel that is already on its way to the screen.
    focused->requestFocus();
    // Six rounds of 100 ms. Each delivers the posted actions, lets the widgets work and draws, in
    // this order, so that the picture shows the state of that round.
    for (int i = 0; i < 6; ++i) {   // through the fade-in
        clock.Advance(100);
        app->Pass();
        gui.logic();
        Frame();
    }
    const guitest::Shot shot = canvas->Capture();
    EXPECT_FALSE(shot.Save("setup_panel_editors").empty());
    // Each field's background tells its state: plain, changed, focused.
    auto inside = [](TDBEdit* e) {
        const gcn::Rectangle r = e->getDimension();
        // A strip 3 pixels wide that starts 8 pixels before the right edge. It keeps clear of the
        // thicker frame of a focused field and of a short text at the left.
        return SDL_Rect{r.x + r.width - 8, r.y + 4, 3, r.height - 8};   // right of the text
    };
    // Four fields, two switches and one selector, each bound to its own parameter.
    ASSERT_EQ(panel.GetParams().size(), 7u);
    EXPECT_EQ(focused->GetBackgroundColour(), TDBEdit::kFocusedColour);
    EXPECT_TRUE(guitest::RegionIs(shot, inside(focused), {0xCC, 0xF3, 0xFF, 255}, 3));
}

TEST_F(SetupEditors, TheFactoriesPlaceTheEditorsAndTheirCaptions)
{
    RecordingSetup panel(&top);
    TAppParam* a = app->CreateParam("SETUP_GEOMETRY_A", "1", 8, "", "");
    // The caption takes the 150 pixels left of x = 400 and so starts at 250. The field itself is
    // set in by 15 on both sides: 400 + 15 = 415 and 200 - 30 = 170.
    TDBEdit* edit = panel.AddParamEdit("Caption", a, 400, 100, 200, 25, 1, 150);
    ASSERT_NE(edit->GetCaptionLabel(), nullptr);
    EXPECT_EQ(edit->GetCaptionLabel()->getX(), 250);
    EXPECT_EQ(edit->GetCaptionLabel()->getWidth(), 150);
    // Half of 25 is 12 in whole numbers, so the middle of the caption must be at 112.
    EXPECT_EQ(edit->GetCaptionLabel()->getY() + edit->GetCaptionLabel()->getHeight() / 2, 100 + 12)
        << "centred on the field";
    EXPECT_EQ(edit->getX(), 415);
    EXPECT_EQ(edit->getY(), 100);
    EXPECT_EQ(edit->getWidth(), 170);
    EXPECT_EQ(edit->GetInputMode(), 1);

    // An empty caption makes no label, but the field keeps the same place. A null parameter is
    // accepted and must not turn up in the list of bound ones below.
    TDBEdit* bare = panel.AddParamEdit("", nullptr, 400, 140, 200, 25, 0, 150);
    EXPECT_EQ(bare->GetCaptionLabel(), nullptr);
    EXPECT_EQ(bare->getX(), 415);

    TDBButton* sw = panel.AddParamSwitch("Sound", app->CreateParam("SETUP_GEOMETRY_B", "0", 8, "", ""), 100, 200,
                                         80, 40, 200);
    // The switch stands behind its caption with a gap of 5: 100 + 200 + 5.
    EXPECT_EQ(sw->getX(), 305);
    EXPECT_EQ(sw->getCaption(), "OFF");
    TStyleSlider* selector =
        panel.AddParamSelector("Speed", app->CreateParam("SETUP_GEOMETRY_C", "2", 8, "", ""), 100, 260, 300, 30, 200,
                               false, false);
    // The selector was asked for with a height of 30 and comes out 10 higher.
    EXPECT_EQ(selector->getHeight(), 40);
    EXPECT_EQ(panel.AddSelectorOption(selector, "Two", "2", 2), 0);
    // A missing selector is answered with -1 and not followed.
    EXPECT_EQ(panel.AddSelectorOption(nullptr, "Two", "2", 2), -1);

    // Bound: the three non-null parameters in order; navigation: switch and selector, not fields.
    ASSERT_EQ(panel.GetParams().size(), 3u);
    EXPECT_EQ(panel.GetParams()[0], a);
    const auto& elements = panel.GetActionElements();
    // The list holds action elements, so the pointers are cast to that base before they are
    // compared. The field is looked for as well, because it must be missing from the list.
    EXPECT_NE(std::find(elements.begin(), elements.end(), static_cast<TActionElement*>(sw)), elements.end());
    EXPECT_NE(std::find(elements.begin(), elements.end(), static_cast<TActionElement*>(selector)), elements.end());
    EXPECT_EQ(std::find(elements.begin(), elements.end(), static_cast<TActionElement*>(edit)), elements.end());
}

TEST_F(SetupEditors, EverySavePathNeedsTheAttendant)
{
    RecordingSetup panel(&top);
    TAppParam* param = app->CreateParam("SETUP_KEY_VALUE", "5", 8, "", "");
    panel.AddParamEdit("Value", param, 400, 100, 200, 25, 1, 150);
    panel.SetVisible(true);
    panel.logic();
    EXPECT_FALSE(panel.GetSaveButton()->IsActive());
    EXPECT_TRUE(panel.GetSaveButton()->mTwoLines) << "its second line reads \"Insert key\"";
    ASSERT_NE(panel.GetSaveButton()->GetCaptionLine2Colour(), nullptr);
    // A light grey that reads on the button's blue.
    EXPECT_EQ(*panel.GetSaveButton()->GetCaptionLine2Colour(), gcn::Color(0xC8, 0xC8, 0xC8)) << "drawn grey";

    // Now there is something to save. Without a changed value the check that nothing was stored
    // would prove nothing.
    param->SetValue("6");
    panel.requestFocus();
    // Two ways lead to a save, the on-screen Return and the button's id. Both are tried without an
    // attendant, and neither may store the value or reach the hook that runs after a save.
    panel.OnScreenKeyReleased(13);   // the on-screen keyboard's Return
    panel.action(gcn::ActionEvent(&panel, "btnRepeat"));
    EXPECT_TRUE(panel.afterSave.empty());
    EXPECT_TRUE(param->IsStoredValueChanged()) << "nothing stored without a key";
    ASSERT_FALSE(panel.messages.empty());
    // The title is empty and the request is spread over both lines; the last part is the time in
    // milliseconds.
    EXPECT_EQ(panel.messages.back(), "|Please insert admin key|for the changes to take effect.|3500");

    panel.attendant = true;
    // The button looks for the attendant in the panel's logic, so one pass is enough to wake it
    // and to take its second line away.
    panel.logic();
    EXPECT_TRUE(panel.GetSaveButton()->IsActive()) << "within one logic pass";
    EXPECT_FALSE(panel.GetSaveButton()->mTwoLines);
    panel.OnScreenKeyReleased(13);
    EXPECT_FALSE(param->IsStoredValueChanged());
    // The hook ran exactly once, although the panel had been asked to save three times by now: the
    // two refused tries left no call behind.
    ASSERT_EQ(panel.afterSave.size(), 1u);
    EXPECT_EQ(panel.messages.back(), "|PARAMETERS SAVED!||3500");
}

TEST_F(SetupEditors, AValidationTextStopsTheSaveAndRefreshRunsTheHook)
{
    RecordingSetup panel(&top);
    TAppParam* param = app->CreateParam("SETUP_VALIDATE_VALUE", "5", 8, "", "");
    panel.AddParamEdit("Value", param, 400, 100, 200, 25, 1, 150);
    param->SetValue("6");
    panel.validation = "Minimum above maximum";
    // Both ways of saving ask Validate first and answer 0 when it returns a text. The value stays
    // unsaved and the hook is not called.
    EXPECT_EQ(panel.SaveData(true), 0);
    EXPECT_EQ(panel.SaveForAll(true), 0);
    EXPECT_TRUE(param->IsStoredValueChanged());
    EXPECT_TRUE(panel.afterSave.empty());
    // The text from Validate goes into the second line under the title ERROR, and it stays half a
    // second longer than the ordinary messages.
    EXPECT_EQ(panel.messages.back(), "ERROR||Minimum above maximum|4000");

    panel.Refresh();
    // The count tells the two calls apart: Refresh raises it to 1, and the reset that follows must
    // leave it there.
    EXPECT_EQ(panel.refreshed, 1);
    panel.ResetToDefaults();
    EXPECT_EQ(panel.refreshed, 1) << "a reset runs no AfterRefresh";
}

} // namespace
} // namespace menutest
