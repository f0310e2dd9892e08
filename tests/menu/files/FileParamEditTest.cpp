// The master-file field against the master simulator: a load shows the master's answer, an edit
// colours the field and a save sends the write line; an answer that is a failure marker leaves
// the field unreadable and unsaveable; a mask shows each typed character for one second (on the
// time seam); and no masked value reaches the log or standard output.
#include <gtest/gtest.h>

#include <guichan/focushandler.hpp>
#include <guichan/key.hpp>
#include <guichan/keyevent.hpp>

#include <memory>
#include <string>

#include "game/master/MasterLink.h"
#include "menu/setup/TFileParamEdit.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"
#include "support/gui/FixedFont.h"

namespace {

using fileparam::Ref;
// The tests run real fields over a real link to one simulated master that serves the whole suite.
// Answer prepares the simulator's output for exactly the read line the field will send, so it has
// to come before Load. Typing or setText then changes the text, and Save returns 0 when the master
// took the write line and 1 when nothing was saved. Faults set on the simulator override a
// prepared answer until they are cleared.
const std::string kFile = "/WheelHost/config/smtp.conf";

// Created at the first call and kept until the process ends, so whatever one test sets on it is
// still there for the next.
stationtest::MasterSim& Sim()
{
    static stationtest::MasterSim sim;
    return sim;
}

class FileParamEdit : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The access code is set before the link is made, so that the link can use it from its
        // first connection attempt.
        whclient_SetAccessCode("p7rw3qzt");
        // Held through a pointer so that the suite's tear-down closes the link, and not the
        // destruction of statics at exit, whose order against the simulator would be harder to
        // see.
        link = new MasterLinkPtr(MakeMasterLink("127.0.0.1", Sim().GamePort()));
        EXPECT_TRUE(stationtest::WaitFor([] { return whclient_IsConnected(link->get()); })) << "never connected";
    }
    static void TearDownTestSuite()
    {
        delete link;
        link = nullptr;
    }
    void SetUp() override
    {
        // The simulator outlives each test, so a fault left over from an earlier one would
        // otherwise spoil the first read here.
        Sim().Control("clear_faults");
        gcn::Widget::setGlobalFont(&font);
    }
    // The global font points at a member of this fixture, which is destroyed with the test.
    // Widgets must not find it afterwards.
    void TearDown() override { gcn::Widget::setGlobalFont(nullptr); }

    std::unique_ptr<TFileParamEdit> Field(const std::string& key, int mode)
    {
        auto field = std::make_unique<TFileParamEdit>(nullptr, 200, 10, 300, 30, kFile, key, mode, "Password");
        field->SetMasterLink(*link);
        // A field without a parent gets no focus handler from a container, and guichan's
        // requestFocus throws when there is none.
        field->_setFocusHandler(&focus);
        return field;
    }
    // The master's next answer to this read.
    void Answer(TFileParamEdit& field, const std::string& jsonText)
    {
        std::string problem;
        // The line is built from the fixture's key, not asked of the field, so the field must have
        // been made with that same key. A whole-file read has no key.
        const std::string line =
            fileparam::ReadLine(Ref(kFile, field.GetMode() == fileparam::kWholeFile ? "" : key, field.GetMode()), &problem);
        ASSERT_FALSE(line.empty()) << problem;
        // The answer goes in as JSON, so callers pass it with its quotes; a plain word would make
        // the control call malformed.
        Sim().Control("set_script_output", "[" + Json(line) + ", " + jsonText + "]");
    }
    // Escapes just the quote and the backslash, so a"b becomes "a\"b". That is enough for the
    // one-line texts used here, but a line end would give invalid JSON.
    static std::string Json(const std::string& text)
    {
        std::string out = "\"";
        for (char ch : text) {
            if (ch == '"' || ch == '\\')
                out += '\\';
            out += ch;
        }
        return out + "\"";
    }
    static void Type(TFileParamEdit& field, int value)
    {
        gcn::KeyEvent event(&field, false, false, false, false, gcn::KeyEvent::PRESSED, false, gcn::Key(value));
        field.keyPressed(event);
    }

    static MasterLinkPtr* link;
    guitest::FixedFont font;
    gcn::FocusHandler focus;
    std::string key = "PASSWORD=";
};
MasterLinkPtr* FileParamEdit::link = nullptr;

TEST_F(FileParamEdit, LoadEditAndSaveColourTheFieldAndSendTheLine)
{
    auto field = Field(key, fileparam::kDelimited);
    Answer(*field, "\"mail host\"");
    field->Load();
    EXPECT_EQ(field->getText(), "mail host");
    EXPECT_TRUE(field->IsReadable());
    field->UpdateColour();
    EXPECT_EQ(field->GetBackgroundColour(), TFileParamEdit::kPlainColour);
    EXPECT_EQ(field->Save(), 1) << "unchanged: nothing written";

    field->requestFocus();
    field->UpdateColour();
    EXPECT_EQ(field->GetBackgroundColour(), TFileParamEdit::kFocusedColour);
    Type(*field, '!');
    field->UpdateColour();
    EXPECT_EQ(field->GetBackgroundColour(), TFileParamEdit::kChangedColour);
    focus.focusNone();
    field->UpdateColour();
    EXPECT_EQ(field->GetBackgroundColour(), TFileParamEdit::kChangedColour) << "still changed after focus moves";

    // The load was a RunScript call too. Counting from this number on leaves just the calls made
    // by the save.
    const int64_t since = Sim().LastSeq();
    EXPECT_EQ(field->Save(), 0);
    const auto calls = Sim().Calls("RunScript", since);
    ASSERT_EQ(calls.size(), 1u);
    std::string problem;
    EXPECT_EQ(calls[0].params, "[" + Json(fileparam::WriteLine(Ref(kFile, key, fileparam::kDelimited), "mail host!", &problem)) + "]");
    // A successful save makes the saved text the new reference, so the field is plain again
    // without another load.
    EXPECT_FALSE(field->IsChanged());
    field->UpdateColour();
    EXPECT_EQ(field->GetBackgroundColour(), TFileParamEdit::kPlainColour);

    // An empty output is an empty value, and an empty text is never written.
    Answer(*field, "\"\"");
    field->Load();
    EXPECT_TRUE(field->IsReadable());
    EXPECT_EQ(field->getText(), "");
    EXPECT_EQ(field->Save(), 1);
}

TEST_F(FileParamEdit, AFailedReadLeavesTheFieldUnreadableAndUnsaveable)
{
    struct Case {
        const char* name;
        const char* respond;   // control call and JSON arguments
        const char* args;
    };
    // Each fault spoils the answer in its own way. The last delays it by 1.6 seconds, longer than
    // the one second the read waits.
    const Case cases[] = {
        {"the script failed (!Error3!)", "respond", R"(["RunScript", [1, 0, "x"], 1])"},
        {"an answer of the wrong shape (!Error1!)", "respond", R"(["RunScript", "text", 1])"},
        {"no answer within a second (!timeout!)", "delay", R"(["RunScript", 1.6, 1])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sim().Control("clear_faults");
        auto field = Field(key, fileparam::kDelimited);
        // Prepared before the fault and not removed by clear_faults, so the second load below
        // finds this same answer.
        Answer(*field, "\"old\"");
        Sim().Control(c.respond, c.args);
        field->Load();
        EXPECT_FALSE(field->IsReadable());
        EXPECT_EQ(field->getText(), "") << "a marker is no value";
        field->UpdateColour();
        EXPECT_EQ(field->GetBackgroundColour(), TFileParamEdit::kDisabledColour);
        // Makes the text differ from what was loaded. Otherwise the save could return 1 merely
        // because nothing had changed.
        field->setText("typed anyway");
        const int64_t since = Sim().LastSeq();
        EXPECT_EQ(field->Save(), 1);
        EXPECT_TRUE(Sim().Calls("RunScript", since).empty()) << "nothing written";
        // The master answers again: the field is back.
        Sim().Control("clear_faults");
        field->Load();
        EXPECT_TRUE(field->IsReadable());
        EXPECT_EQ(field->getText(), "old");
    }
    auto orphan = std::make_unique<TFileParamEdit>(nullptr, 0, 0, 100, 20, kFile, key, fileparam::kDelimited, "");
    orphan->Load();
    EXPECT_FALSE(orphan->IsReadable()) << "no master";
}

TEST_F(FileParamEdit, AMaskShowsEachTypedCharacterForOneSecond)
{
    auto field = Field(key, fileparam::kDelimited);
    field->SetMask("*");
    Answer(*field, "\"a\\u00e9c\"");   // a letter beyond ASCII is one character
    field->Load();
    // The literal is split because c is a hex digit and would be read as part of the escape before
    // it. The value is four bytes but three characters, hence three mask signs.
    ASSERT_EQ(field->getText(), "a\xc3\xa9" "c");
    // The link runs on the real clock; the mask on one stepped by hand.
    MyUtils::InstalledClock clock(50000);
    EXPECT_EQ(field->DisplayedText(), "***");
    Type(*field, 'd');
    EXPECT_EQ(field->DisplayedText(), "***d");
    // Typed at 50000, the character still shows at 51000 and is masked at 51001: a full second
    // counts as still visible.
    clock.Advance(1000);
    EXPECT_EQ(field->DisplayedText(), "***d");
    clock.Advance(1);
    EXPECT_EQ(field->DisplayedText(), "****");
    Type(*field, 'e');
    EXPECT_EQ(field->DisplayedText(), "****e");
    // Removing the last character must not uncover the one before it, whose second is long over.
    Type(*field, gcn::Key::BACKSPACE);
    EXPECT_EQ(field->DisplayedText(), "****");
}

TEST_F(FileParamEdit, NoMaskedValueReachesTheLogOrTheOutput)
{
    stationtest::CapturedLog log;
    const std::string secret = "s3cr3t";
    testing::internal::CaptureStdout();
    {
        auto field = Field(key, fileparam::kDelimited);
        field->SetMask("*");
        Answer(*field, "\"" + secret + "\"");
        field->Load();
        // The typed letters follow the loaded value, so the saved text still contains it and a
        // leak is found by searching for that part alone.
        for (int ch : {'X', 'Y'})
            Type(*field, ch);
        EXPECT_EQ(field->Save(), 0);
        field->setText(secret + "\nEVIL=1");
        EXPECT_EQ(field->Save(), 1) << "a line end is refused";
        Sim().Control("respond", R"(["RunScript", [1, 0, "x"], 1])");
        field->setText(secret + "Z");
        EXPECT_EQ(field->Save(), 1) << "the master did not take it";
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find(secret), std::string::npos) << out;
    // Also proves that output was captured at all; with an empty capture the search above would
    // pass for nothing.
    EXPECT_NE(out.find("PASSWORD="), std::string::npos) << "the key is told";
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.second.find(secret), std::string::npos) << line.second;
    EXPECT_GE(log.Count("PASSWORD="), 2);
}

} // namespace
