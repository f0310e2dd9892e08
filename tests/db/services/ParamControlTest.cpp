// Restriction state and message of parameter-bound widgets, from the parameter's bits, the
// parameter manager's mask and restrictions of the widget's own.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "db/ILangMessageSource.h"
#include "db/TDBParamControl.h"
#include "fwk/core/TAppParam.h"

namespace dbservicestest {
namespace {

using wsfwk_sdl2::TAppParam;
using wsfwk_sdl2::TDBParamControl;

// The localisation module as the mixin uses it: texts by id, the default where there is none.
class FakeLang : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    // With `texts` empty every id yields the default passed in, which is how the English messages
    // expected in these tests come about; a test adds an entry to `texts` to stand for a
    // translation.
    std::string GetMessage(int32_t id, const std::string& defaultText, int32_t) override
    {
        auto it = texts.find(id);
        return it == texts.end() ? defaultText : it->second;
    }
    std::map<int32_t, std::string> texts;
};

class ParamControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<BareApp>();
        // The fixture keeps only a plain pointer and never deletes the module itself. The pointer
        // is used again in TearDown, before `app` is reset.
        lang = new FakeLang();
        lang->Register(app.get(), "LangMessages1", nullptr);
        app->CreateParam("JURISDICTION", "MALTA", 1, "", "");
        // By now the language module is registered and JURISDICTION has its value. The refreshed
        // texts need both, since one case expects "Uneditable in MALTA".
        TDBParamControl::OnLanguageChanged();
        param = app->CreateParam("TEST_PARAM", "5", 1, "", "");
        other = app->CreateParam("OTHER_PARAM", "0", 1, "", "");
    }
    void TearDown() override
    {
        // Back to the English defaults for whatever runs next in this program.
        lang->texts.clear();
        // The message texts belong to the class and not to one control, so they outlast this
        // fixture. They are refreshed while `app` and the emptied `lang` still exist.
        TDBParamControl::OnLanguageChanged();
        app.reset();
    }

    // Makes the manager's mask exactly `mask`. Bits are first cleared up to bit 62 and then set,
    // because setting alone would add to the earlier mask: after 1025 | 2, a call with 1025 has to
    // drop the 2 again.
    void SetMask(int64_t mask)
    {
        app->SetRestriction(INT64_MAX, false);
        app->SetRestriction(mask, true);
    }
    // Runs what the main loop would run of the posted actions.
    void Dispatch()
    {
        // Effects that travel as posted actions show only after both calls. Tests that change the
        // manager's mask or post a language change therefore call Dispatch before they expect a
        // result.
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    }

    std::unique_ptr<BareApp> app;
    FakeLang* lang = nullptr;
    TAppParam* param = nullptr;
    TAppParam* other = nullptr;
};

// Only bits set both on the parameter and in the mask count, and the highest of them decides state
// and message. For bits 5 with mask 1025 | 4, both 1 and 4 remain; 4 wins, so the door message
// appears and not the jurisdiction one.
TEST_F(ParamControlTest, StateAndMessageFollowTheHighestMaskedBit)
{
    struct Case {
        const char* what;
        int64_t bits;
        int64_t mask;
        // 0 is editable, 1 is shown but not editable, 2 is hidden.
        int32_t state;
        std::string message;
    };
    // 1025 is 0x400 | 1, so the hidden and jurisdiction bits are in the mask of each case, while
    // 2, 4 and 8 take effect only where a case adds them.
    const Case cases[] = {
        {"nothing restricted", 0, 1025 | 2 | 4, 0, ""},
        {"RAM clear bit while the mask has it", 2, 1025 | 2, 1, "Only editable in RAM CLEAR"},
        {"RAM clear bit, start mask", 2, 1025, 0, ""},
        {"hidden", 0x400, 1025, 2, ""},
        {"hidden and jurisdiction", 0x401, 1025, 2, ""},
        {"jurisdiction", 1, 1025, 1, "Uneditable in MALTA"},
        {"jurisdiction and logic door", 5, 1025 | 4, 1, "Logic door is not opened"},
        {"RAM clear and logic door", 6, 1025 | 2 | 4, 1, "Logic door is not opened"},
        {"a bit without a message", 8, 1025 | 8, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetMask(c.mask);
        param->SetRestrictions(c.bits);
        // A new control for each case starts at state 0, so the check before the refresh cannot
        // see the result of the case before.
        TDBParamControl control;
        control.SetParam(param);
        EXPECT_EQ(control.GetRestrictionState(), 0) << "nothing is evaluated before the refresh";
        control.ApplyPendingRefresh();
        EXPECT_EQ(control.GetRestrictionState(), c.state);
        EXPECT_EQ(control.GetRestrictionMessage(), c.message);
    }
}

// A mask change reaches the control through a posted action, so the state stays old until Dispatch
// runs. Bit 2 on the parameter has no effect under mask 1025, restricts once 2 joins the mask, and
// is lifted again when 2 leaves it.
TEST_F(ParamControlTest, ManagerMaskChangesReachBoundControls)
{
    SetMask(1025);
    param->SetRestrictions(2);
    TDBParamControl control;
    control.SetParam(param);
    control.ApplyPendingRefresh();
    EXPECT_EQ(control.GetRestrictionState(), 0);

    app->SetRestriction(2, true);
    // A value change alone does not recompute a control without restrictions of its own.
    param->SetValue("6");
    EXPECT_EQ(control.GetRestrictionState(), 0);
    Dispatch();   // "OnRestrictionsChange"
    EXPECT_EQ(control.GetRestrictionState(), 1);
    EXPECT_EQ(control.GetRestrictionMessage(), "Only editable in RAM CLEAR");

    app->SetRestriction(2, false);
    Dispatch();
    EXPECT_EQ(control.GetRestrictionState(), 0);
    EXPECT_EQ(control.GetRestrictionMessage(), "");
}

// Unlike a change of the manager's mask, a change of the parameter's own bits reaches the control
// within the call, so no Dispatch is needed here.
TEST_F(ParamControlTest, ParameterRestrictionChangesReachTheControl)
{
    SetMask(1025 | 4);
    TDBParamControl control;
    control.SetParam(param);
    control.ApplyPendingRefresh();
    EXPECT_EQ(control.GetRestrictionState(), 0);
    param->SetRestrictions(4);
    EXPECT_EQ(control.GetRestrictionState(), 1);
    EXPECT_EQ(control.GetRestrictionMessage(), "Logic door is not opened");
}

TEST_F(ParamControlTest, RebindingLeavesTheFirstParameter)
{
    SetMask(1025 | 4);
    TDBParamControl control;
    control.SetParam(param);
    control.ApplyPendingRefresh();
    // Taken while the control is bound. The check after rebinding expects exactly one listener
    // fewer, so the control must give up its place on the old parameter.
    const size_t listeners = param->GetListenerCount();
    control.SetParam(other);
    control.ApplyPendingRefresh();
    EXPECT_EQ(param->GetListenerCount(), listeners - 1);
    // Bit 4 is in the mask, so a control still listening to `param` would go to state 1 here.
    param->SetRestrictions(4);
    EXPECT_EQ(control.GetRestrictionState(), 0);
    other->SetRestrictions(0x400);
    EXPECT_EQ(control.GetRestrictionState(), 2);

    // Unbinding has to clear the state as well: it was 2 from `other` just before and must come
    // back to 0.
    control.SetParam(nullptr);
    control.ApplyPendingRefresh();
    EXPECT_EQ(control.GetParam(), nullptr);
    EXPECT_EQ(control.GetRestrictionState(), 0);
}

TEST_F(ParamControlTest, CustomRestrictionsHideWhateverTheMask)
{
    SetMask(1025);
    TDBParamControl control;
    control.SetParam(param);
    // Hidden while the other parameter reads 1.
    control.SetCustomRestrictions([](TAppParam* p) -> int64_t { return p->AsString() == "1" ? 0x400 : 0; }, other);
    control.ApplyPendingRefresh();
    EXPECT_EQ(control.GetRestrictionState(), 0);
    other->SetValue("1");
    EXPECT_EQ(control.GetRestrictionState(), 2);
    other->SetValue("0");
    EXPECT_EQ(control.GetRestrictionState(), 0);
}

TEST_F(ParamControlTest, DestroyedControlsLeaveNoListenersBehind)
{
    const size_t before = param->GetListenerCount();
    const size_t otherBefore = other->GetListenerCount();
    {
        // The control lives only in this block. Its destructor must remove the listeners on the
        // bound parameter and on the one given with the custom restrictions, which is why both
        // counts are compared afterwards.
        TDBParamControl control;
        control.SetParam(param);
        control.SetCustomRestrictions([](TAppParam*) -> int64_t { return 0; }, other);
    }
    EXPECT_EQ(param->GetListenerCount(), before);
    EXPECT_EQ(other->GetListenerCount(), otherBefore);
    other->SetValue("9");   // would reach a destroyed control
    // The posted notice of a mask change is a second way to a control, so it too is run after the
    // destruction.
    SetMask(1025 | 2);
    Dispatch();
}

TEST_F(ParamControlTest, MessagesFollowTheLanguageAndArePostedWhenTouched)
{
    SetMask(1025 | 2);
    param->SetRestrictions(2);
    TDBParamControl control;
    control.SetParam(param);
    control.ApplyPendingRefresh();

    std::vector<std::string> shown;
    // The text arrives as a C string behind `data` and is copied into `shown` during the call, so
    // the test does not depend on how long the buffer lives.
    app->AddActionListener("ShowMenuPopupMessage", new wsfwk_sdl2::TahLambda([&](const std::string&, void* data) {
                               shown.push_back(static_cast<const char*>(data));
                           }),
                           wsfwk_sdl2::AHT_MAIN);
    control.ShowRestrictionMessage();
    Dispatch();
    EXPECT_EQ(shown, (std::vector<std::string>{"Only editable in RAM CLEAR"}));

    lang->texts[1830] = "Nur im RAM-Clear";
    app->PostAction("LanguageChanged", nullptr, wsfwk_sdl2::AHT_MAIN);
    Dispatch();
    EXPECT_EQ(control.GetRestrictionMessage(), "Only editable in RAM CLEAR") << "picked up at the next update";
    // The parameter's bits and the mask are as before, so the state does not change; the call
    // makes the control fetch its message again, now in the new language.
    control.UpdateRestrictions(param, 8);
    EXPECT_EQ(control.GetRestrictionMessage(), "Nur im RAM-Clear");

    // An editable control has nothing to show.
    TDBParamControl editable;
    editable.SetParam(other);
    editable.ApplyPendingRefresh();
    editable.ShowRestrictionMessage();
    Dispatch();
    // The one entry is from the restricted control above; the editable one must not post even an
    // empty text.
    EXPECT_EQ(shown.size(), 1u);
}

} // namespace
} // namespace dbservicestest
