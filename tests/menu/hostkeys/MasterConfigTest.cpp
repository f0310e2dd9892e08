// The master computer configuration panel against our master simulator on loopback, with the real
// key system and the Firebird test database: the network state from the answer's length and the
// doors, the refresh's pace on the manual clock, the NET INFO and PING answers, the SMTP files
// (only what changed is written, the password never read back nor logged, hostile values land in
// the file as typed), no GUI-thread wait on a slow master, and the rights on every input path.
#include "KeyPanelsFixture.h"

#include "db/TGameDBSrv.h"
#include "game/master/MasterLink.h"
#include "game/master/RNGData.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/hostkeys/TGPRSConfig.h"
#include "support/db/TestDatabase.h"
#include "fwk/platform/TimeSource.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"

#include <sys/stat.h>
#include <unistd.h>

#include <guichan/actionevent.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace hostkeystest {
namespace {

using hostkeys::TGPRSConfig;

class NotedMasterConfig : public TGPRSConfig {
public:
    NotedMasterConfig(gcn::Container* parent, LinkSource links) : TGPRSConfig(parent, 0, 0, 820, 1000, std::move(links))
    {
    }
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        messages.push_back(title + "|" + line1 + "|" + line2 + "|" + std::to_string(timeoutMs));
        TGPRSConfig::ShowMessage(title, line1, line2, timeoutMs);
    }
    std::string Last() const { return messages.empty() ? "" : messages.back(); }
    // The fields asked again, as a show asks them.
    void ReadFieldsAgain() { OnShowBegin(); }
    std::vector<std::string> messages;
};

// The password field's write line, for the shell test.
class OpenSecretEdit : public hostkeys::TSecretFileEdit {
public:
    using TSecretFileEdit::TSecretFileEdit;
    std::string Line(const std::string& value) const
    {
        std::string problem;
        return WriteLine(value, &problem);
    }
};

std::string Base64(const std::string& bytes)
{
    static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// A JSON string as the simulator's control port takes it.
std::string Json(const std::string& text)
{
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '"' || ch == '\\')
            out += '\\';
        if (ch == '\n') {
            out += "\\n";
            continue;
        }
        out += ch;
    }
    return out + "\"";
}

class MasterConfig : public KeyPanelsTest {
protected:
    void SetUp() override
    {
        log = std::make_unique<stationtest::CapturedLog>();
        KeyPanelsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The master link waits on the real clock; only the pace test steps the fixture's clock.
        MyUtils::SetTimeSource(nullptr);
        for (int n = 1; n <= 10; ++n)
            app->GetOrSet("NOTIFICATION_EMAIL_" + std::to_string(n), "", "", "", 143, false);
        app->GetOrSet("RARAVIZE_NAME", "Wheel One", "", "", 143, false);
        sim = std::make_unique<stationtest::MasterSim>();
        link = MakeMasterLink("127.0.0.1", sim->GamePort());
        keys->GrantSingleAccess(Rights({TGPRSConfig::kRightMasterSetup}));
        // The link is up (it polls the master's state) before the panel asks anything.
        ASSERT_FALSE(sim->WaitForCalls("GetGameState", 1).empty());
    }
    void TearDown() override
    {
        panel.reset();
        link.reset();
        sim.reset();
        KeyPanelsTest::TearDown();
        log.reset();
    }
    void Open()
    {
        if (!panel)
            panel = std::make_unique<NotedMasterConfig>(&top, [this] { return link; });
        panel->Show();
        Pass();
    }
    void Frame()
    {
        Pass();
        panel->logic();
    }
    // The status asked again: hidden and shown (a show asks on its first frame), answers taken.
    void Requery()
    {
        panel->RefreshNow();
        Frame();
        Settle();
    }
    // Every answer asked for so far taken by the main loop.
    void Settle()
    {
        ASSERT_TRUE(stationtest::WaitFor([&] {
            Pass();
            return panel->PendingJobs() == 0;
        })) << "the master's answers reached the main loop";
    }
    void Answer(const std::string& line, const std::string& output)
    {
        sim->Control("set_script_output", "[" + Json(line) + ", " + Json(output) + "]");
    }
    std::vector<stationtest::MasterSim::Call> Scripts(int64_t since, const std::string& part = "")
    {
        std::vector<stationtest::MasterSim::Call> out;
        for (const auto& c : sim->Calls("", since))
            if ((c.method == "RunScript" || c.method == "RunScriptDetach") &&
                (part.empty() || c.params.find(part) != std::string::npos))
                out.push_back(c);
        return out;
    }
    std::string StationValue(const std::string& name)
    {
        app->TParamMan::Poll();
        app->GetDBManager()->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, auto&, auto&) { return 0; }, 0);
        IBPP::Database db = stationtest::TestDatabase::Get().Connect();
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = ?");
        st->Set(1, app->GetAppId());
        st->Set(2, name);
        st->Execute();
        std::string value = "<none>";
        if (st->Fetch() && !st->IsNull(1))
            st->Get(1, value);
        st.clear();
        tr->Commit();
        return value;
    }

    std::unique_ptr<stationtest::CapturedLog> log;
    std::unique_ptr<stationtest::MasterSim> sim;
    MasterLinkPtr link;
    std::unique_ptr<NotedMasterConfig> panel;
};

TEST_F(MasterConfig, TheNetworkStateComesFromTheAnswersLengthAndTheDoorsFromTheirBits)
{
    Open();
    Settle();
    const struct {
        std::string answer;
        const char* state;
    } cases[] = {
        {std::string(20, 'x'), "NOT PRESENT"}, {std::string(21, 'x'), "OFFLINE"},
        {std::string(60, 'x'), "OFFLINE"},     {std::string(61, 'x'), "ONLINE"},
        {"!timeout!", "NOT PRESENT"},
    };
    for (const auto& c : cases) {
        Answer(TGPRSConfig::kStatusLine, c.answer);
        Requery();
        EXPECT_EQ(panel->GetNetworkStatusLabel()->getCaption(), c.state) << c.answer;
    }
    // A master that does not answer in time is no network either.
    Answer(TGPRSConfig::kStatusLine, std::string(80, 'x'));
    Requery();
    ASSERT_EQ(panel->GetNetworkStatusLabel()->getCaption(), "ONLINE");
    sim->Control("delay", "[\"RunScript\", 1.5]");
    Requery();
    sim->Control("clear_faults");
    EXPECT_EQ(panel->GetNetworkStatusLabel()->getCaption(), "NOT PRESENT");

    // Bits 0 and 2: the big and the logic door open (red), the others closed (white).
    devices->SetDoorStatus(5);
    Requery();
    const bool open[4] = {true, false, true, false};   // big, small, logic, deposit box
    for (int row = 0; row < 4; ++row) {
        TStyleLabel* label = panel->GetDoorStatusLabel(row);
        EXPECT_EQ(label->getCaption(), open[row] ? "OPENED" : "CLOSED") << row;
        EXPECT_EQ(label->getForegroundColor(), open[row] ? gcn::Color(208, 0, 0) : gcn::Color(255, 255, 255)) << row;
    }
    Settle();
}

TEST_F(MasterConfig, TheStatusIsAskedAtOnceAfterAShowAndThenEveryFiveSeconds)
{
    // On the stepped clock, without a master (a query then answers at once, with nothing).
    MyUtils::SetTimeSource(&clock);
    link.reset();
    Open();
    Frame();
    Settle();
    EXPECT_EQ(panel->StatusQueries(), 1) << "the first frame after the show asks";
    for (int i = 0; i < 20; ++i) {
        clock.Advance(240);   // 4800 ms in all: never a second query
        Frame();
    }
    Settle();
    EXPECT_EQ(panel->StatusQueries(), 1);
    clock.Advance(201);
    Frame();
    Settle();
    EXPECT_EQ(panel->StatusQueries(), 2);
    // A query whose answer the main loop has not taken yet skips the next period.
    clock.Advance(TGPRSConfig::kStatusPeriodMs + 1);
    panel->logic();
    clock.Advance(TGPRSConfig::kStatusPeriodMs + 1);
    panel->logic();
    EXPECT_EQ(panel->StatusQueries(), 3);
    Settle();

    // Hidden: nothing asked; shown again: at once.
    panel->SetVisible(false);
    clock.Advance(TGPRSConfig::kStatusPeriodMs * 3);
    Frame();
    Settle();
    EXPECT_EQ(panel->StatusQueries(), 3);
    MyUtils::SetTimeSource(nullptr);
}

TEST_F(MasterConfig, NetInfoAndPingTellTheMastersAnswer)
{
    Open();
    Frame();
    Settle();
    const struct {
        const char* id;
        std::string answer;
        std::string message;
    } cases[] = {
        {"btnPay", "eth1: flags=4163<UP,BROADCAST,RUNNING>", "ETH1 is UP!|No Link. Check cable!||5000"},
        {"btnPay", "eth1: flags=4163<UP,BROADCAST,RUNNING>\n\n", "ETH1 is UP!|No Link. Check cable!||5000"},
        {"btnPay", "eth1: flags=4163<UP,BROADCAST,RUNNING>\nlink ok", "ETH1 is UP!|Link ok.||5000"},
        {"btnPay", "short", "|ETH1 is DOWN!||1000"},
        {"btnLang", "1 packets transmitted, 1 received\nrtt min/avg/max = 1/1/1 ms",
         std::string("Host ") + TGPRSConfig::kPingHost +
             " response ok.|1 packets transmitted, 1 received|rtt min/avg/max = 1/1/1 ms|5000"},
        {"btnLang", "", std::string("|ERROR! Host ") + TGPRSConfig::kPingHost + " is not reachable.||1500"},
    };
    for (const auto& c : cases) {
        Answer(std::string(c.id) == "btnPay" ? std::string(TGPRSConfig::kStatusLine) : TGPRSConfig::PingLine(),
               c.answer);
        Press(*panel, c.id);
        Settle();
        EXPECT_EQ(panel->Last(), c.message) << c.id << " " << c.answer;
    }
}

TEST_F(MasterConfig, SavingWritesOnlyTheChangedFileAndKeepsThePasswordSecret)
{
    whclient_AllowConfigFile(TGPRSConfig::kSmtpHostFile);
    Answer(whclient_BuildReadConfigFileLine(TGPRSConfig::kSmtpHostFile), "smtp.old.example");
    Answer(whclient_BuildReadConfigFileLine(TGPRSConfig::kSmtpUserFile), "reporter");
    Answer("test -s " + std::string(TGPRSConfig::kSmtpPasswordFile) + " && printf %s set", "set");
    Open();
    EXPECT_EQ(panel->GetSmtpField(0)->getText(), TGPRSConfig::kPending) << "shown until the answer is in";
    Settle();
    EXPECT_EQ(panel->GetSmtpField(0)->getText(), "smtp.old.example");
    EXPECT_EQ(panel->GetSmtpField(2)->getText(), hostkeys::TSecretFileEdit::kPlaceholder) << "never the password";
    EXPECT_FALSE(panel->GetNameField()->isEnabled());

    // Only the host changed: one line, to the host's file.
    panel->GetSmtpField(0)->setText("smtp.new.example");
    int64_t since = sim->LastSeq();
    EXPECT_EQ(panel->SaveData(true), 0) << "no restart asked for";
    Settle();
    auto writes = Scripts(since, "base64 -d");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_NE(writes[0].params.find(TGPRSConfig::kSmtpHostFile), std::string::npos);
    EXPECT_NE(writes[0].params.find(Base64("smtp.new.example")), std::string::npos);

    // A new password: written owner-only, in the simulator's call log and nowhere in the station's.
    const std::string password = "S3cret-pw$x";
    panel->GetSmtpField(2)->setText(password);
    since = sim->LastSeq();
    EXPECT_EQ(panel->SaveData(true), 0);
    Settle();
    writes = Scripts(since, "base64 -d");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_NE(writes[0].params.find(Base64(password)), std::string::npos);
    EXPECT_EQ(writes[0].params.find("umask 077; "), 2u) << writes[0].params;
    for (const auto& line : log->Lines()) {
        EXPECT_EQ(line.second.find(password), std::string::npos) << line.second;
        EXPECT_EQ(line.second.find(Base64(password)), std::string::npos) << line.second;
    }

    // Untouched fields, and a field whose read failed, write nothing.
    sim->Control("delay", "[\"RunScript\", 1.5, 1]");
    panel->OnShowBegin();
    Settle();
    EXPECT_TRUE(panel->GetSmtpField(0)->getText().empty()) << "a failed read shows empty";
    since = sim->LastSeq();
    EXPECT_EQ(panel->SaveData(true), 0);
    Settle();
    EXPECT_TRUE(Scripts(since, "base64 -d").empty());
}

TEST_F(MasterConfig, RecipientsAreStoredForTheStationWithoutARestart)
{
    Open();
    Settle();
    panel->GetRecipientField(2)->SetText("events@example.org");
    panel->GetRecipientField(7)->SetText("finance@example.org");
    EXPECT_EQ(panel->SaveData(true), 0) << "no restart lock";
    EXPECT_EQ(panel->Last(), "|PARAMETERS SAVED!||3500");
    EXPECT_EQ(StationValue("NOTIFICATION_EMAIL_2"), "events@example.org");
    EXPECT_EQ(StationValue("NOTIFICATION_EMAIL_7"), "finance@example.org");
    EXPECT_EQ(panel->GetRecipientField(7)->GetCaptionLabel()->getCaption(), "Recipient 2");
}

TEST_F(MasterConfig, HostileValuesLandInTheFileAsTypedAndALineEndIsRefused)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("station-mastercfg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "cfg.email_password").string();
    OpenSecretEdit field(nullptr, 0, 0, 200, 25, file, "", 2, "SMTP Password");
    const std::string values[] = {"it's", "say \"hi\"", "$HOME", "`id`", "back\\slash", "a;b", "a&b", "two words",
                                  "$(touch " + (dir / "pwned").string() + ")"};
    for (const std::string& value : values) {
        const std::string line = field.Line(value);
        ASSERT_FALSE(line.empty()) << value;
        {
            std::ofstream script(dir / "write.sh");
            script << line << "\n";
        }
        const std::string run = "cd '" + dir.string() + "' && /bin/sh write.sh";
        ASSERT_EQ(std::system(run.c_str()), 0) << value;
        std::ifstream in(file);
        std::stringstream content;
        content << in.rdbuf();
        EXPECT_EQ(content.str(), value + "\n") << value;
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << value;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    std::filesystem::remove_all(dir);

    // The panel refuses a value with a line end before anything is stored.
    Open();
    Settle();
    panel->GetSmtpField(0)->setText("smtp.example\nrm -rf /");
    const int64_t since = sim->LastSeq();
    EXPECT_EQ(panel->SaveData(true), 0);
    EXPECT_EQ(panel->Last().rfind("ERROR|", 0), 0u) << panel->Last();
    EXPECT_TRUE(Scripts(since, "base64 -d").empty());
}

TEST_F(MasterConfig, ASlowMasterNeverHoldsTheMainLoop)
{
    // Every answer 900 ms late: the show and the frames return with the answers still out.
    sim->Control("delay", "[\"RunScript\", 0.9]");
    // (Answers are taken only by a pass of the queues, so the counts below hold however fast the
    // master is.)
    Open();
    panel->logic();
    Press(*panel, "btnPay");
    EXPECT_EQ(panel->GetSmtpField(0)->getText(), TGPRSConfig::kPending);
    EXPECT_EQ(panel->PendingJobs(), 5) << "three reads, the status and NET INFO are out";
    Settle();
    EXPECT_EQ(panel->Last(), "|ETH1 is DOWN!||1000");

    // A save returns with its write still out; the field counts as changed until the master took it.
    // The master answers at once now: held back 900 ms the answer could miss the write's 1 s wait
    // on a loaded machine, and the field would rightly stay changed. A read that missed its own 1 s
    // wait left its field unreadable, and an unreadable field is rightly never written: the fields
    // are read again until the master, done with the late answers, has answered them.
    sim->Control("delay", "[\"RunScript\", 0]");
    TFileParamEdit* host = panel->GetSmtpField(0);
    ASSERT_TRUE(stationtest::WaitFor([&] {
        if (!host->IsReadable()) {
            panel->ReadFieldsAgain();
            Settle();
        }
        return host->IsReadable();
    })) << "the fields read once the master answers at once";
    whclient_AllowConfigFile(TGPRSConfig::kSmtpHostFile);
    host->setText("smtp.slow.example");
    EXPECT_EQ(panel->SaveData(true), 0);
    EXPECT_EQ(panel->PendingJobs(), 1) << "the write is out";
    EXPECT_TRUE(host->IsChanged());
    Settle();
    EXPECT_FALSE(host->IsChanged()) << "taken by the master";
}

TEST_F(MasterConfig, TheButtonsNeedTheRightTheShownPanelAndNetRestTwoPresses)
{
    Open();
    Frame();
    Settle();
    // Without the right: neither the keyboard's keys nor the buttons do anything.
    keys->GrantSingleAccess(Rights({32}));
    int64_t since = sim->LastSeq();
    for (const char* id : {"btnHelp", "btnPay", "btnLang"}) {
        Press(*panel, id);
        Press(*panel, id);
    }
    Settle();
    EXPECT_TRUE(Scripts(since).empty());

    // Hidden: nothing either.
    keys->GrantSingleAccess(Rights({TGPRSConfig::kRightMasterSetup}));
    panel->SetVisible(false);
    for (const char* id : {"btnHelp", "btnPay", "btnLang"})
        Press(*panel, id);
    Settle();
    EXPECT_TRUE(Scripts(since).empty());

    // NET REST.: the first press only asks, the second sends the constant line once.
    Open();
    Settle();
    since = sim->LastSeq();
    Press(*panel, "btnHelp");
    Pass();
    EXPECT_TRUE(sim->Calls("RunScriptDetach", since).empty());
    EXPECT_NE(panel->Last(), "|Please wait...||5000");
    Press(*panel, "btnHelp");   // the key again confirms, as a touch of the button would
    const auto calls = sim->WaitForCalls("RunScriptDetach", 1, since);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].params.find("/sbin/service wheeltunnel stop"), std::string::npos);
    EXPECT_EQ(panel->Last(), "|Please wait...||5000");
    EXPECT_EQ(log->Count("NETWORK_RESTART signal sent to wheelhost."), 1);
}

} // namespace
} // namespace hostkeystest

namespace hostkeystest {
namespace {

// The recipients' rows on the panel heights the setup menu gives: on a 768-line screen the finance
// recipients 4 and 5 ran past the bottom and the first ones under the Save button.
TEST_F(MasterConfig, EveryRecipientRowStandsWholeOnEachScreenHeight)
{
    for (const int height : {1024, 768}) {
        SCOPED_TRACE(height);
        TGPRSConfig config(&top, 0, 0, 820, height, [this] { return link; });
        std::vector<std::pair<std::string, gcn::Rectangle>> taken = {
            {"Save", config.GetSaveButton()->getDimension()},
            {"NET REST.", config.GetButton("btnHelp")->getDimension()},
            {"NET INFO", config.GetButton("btnPay")->getDimension()},
            {"PING", config.GetButton("btnLang")->getDimension()},
        };
        for (int n = 1; n <= 10; ++n) {
            TDBEdit* field = config.GetRecipientField(n);
            const std::string name = "recipient " + std::to_string(n);
            for (const gcn::Rectangle& box : {field->getDimension(), field->GetCaptionLabel()->getDimension()}) {
                EXPECT_GE(box.x, 0) << name;
                EXPECT_LE(box.x + box.width, 820) << name;
                // Above the Save row's line: the frame's address lines take the bottom right corner.
                EXPECT_LE(box.y + box.height, height - 64) << name;
                for (const auto& [other, otherBox] : taken)
                    EXPECT_FALSE(box.isIntersecting(otherBox)) << name << " over " << other;
            }
            taken.emplace_back(name, field->getDimension());
            taken.emplace_back(name + "'s caption", field->GetCaptionLabel()->getDimension());
        }
    }
}

} // namespace
} // namespace hostkeystest
