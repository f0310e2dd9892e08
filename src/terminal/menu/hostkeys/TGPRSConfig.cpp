/*
 * Runs the panel of the master computer: its name, the SMTP files, the report recipients, and the
 * network and door states. Whatever the master has to answer goes through Post, which runs a shell
 * line on a worker thread and hands the answer back through the application's deferred calls.
 * Showing the panel posts the reads of the SMTP files, logic repeats the network query, and a save
 * posts the writes. A shared alive flag guards both halves of that path, since an answer can come
 * after the panel is gone. The password field learns only whether its file has content.
 */
#include "menu/hostkeys/TGPRSConfig.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TParamMan.h"
#include "fwk/util/TBackgroundQueue.h"
#include "game/devices/TSystemDevices.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterLink.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/setup/FileParamLines.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>
#include <guichan/key.hpp>
#include <guichan/keyevent.hpp>

#include <cctype>
#include <vector>

namespace hostkeys {
namespace {

const gcn::Color McWhite(255, 255, 255);
const gcn::Color McOpenedRed(208, 0, 0);
constexpr int McParamMask = 15;
constexpr int McFieldX = 180;
constexpr int McFieldWidth = 200;
constexpr int McFieldHeight = 25;
constexpr int McCaptionWidth = 150;

// One door line. The bit is tested in the door status; the rows follow the display, not the bits,
// so the label arrays are indexed by row.
struct McDoor {
    int bit;
    int messageId;
    const char* english;
    int y;
    int captionWidth;
};
// In the order of the rows: big, small, logic, deposit box.
constexpr McDoor McDoors[4] = {
    {0x1, 1544, "Big Door", 225, 120},
    {0x8, 1545, "Small Door", 250, 120},
    {0x4, 1546, "Logic Door", 275, 120},
    {0x2, 1547, "Deposit Box Door", 300, 150},
};

// The finance recipients' section: under the event recipients where the panel is tall enough to
// hold it above the Save row; on a 768-line screen it moves right of them, its fields ending 20
// short of the panel's right edge, and the network buttons rise to just under the doors' lines
// (which end at 323) to make room for it: the bottom right corner stays free for the frame's
// address lines.
struct McFinancePlace {
    int dx;         // added to the section's x
    int titleY;     // the recipients follow 38 lines apart from 38 below it
    int buttonsY;   // the network buttons' row
};
constexpr int McSaveRowRise = 64;
McFinancePlace PlaceFinance(int height)
{
    constexpr McFinancePlace under{0, 630, 440};
    // The fifth recipient starts 38 * 5 below the title and ends at 630 + 190 + 25 = 845, so this
    // place is used from a panel height of 909 on. At 768 only 704 is free and the other place is
    // taken.
    if (under.titleY + 38 * 5 + McFieldHeight <= height - McSaveRowRise)
        return under;
    // Here the last field ends at 404 + 190 + 25 = 619. The network buttons, 54 high, end at 394,
    // ten above the title.
    return {420, 404, 340};
}

struct McSmtpField {
    const char* file;
    const char* caption;
    int y;
};
// The password has to stay at index 2: the constructor chooses TSecretFileEdit and sets the mask
// by that index. Validate takes its captions from the same rows.
const McSmtpField McSmtp[3] = {
    {TGPRSConfig::kSmtpHostFile, "SMTP Host", 228},
    {TGPRSConfig::kSmtpUserFile, "SMTP User", 258},
    {TGPRSConfig::kSmtpPasswordFile, "SMTP Password", 288},
};

std::vector<std::string> McLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        // The part after the last newline counts as a line, so the result is never empty: an empty
        // text gives one empty line, and "a\n" gives "a" and an empty line.
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

// An index past the end reads as an empty line, so callers need no length check on a short answer.
std::string McLineOf(const std::vector<std::string>& lines, size_t n) { return n < lines.size() ? lines[n] : ""; }

// The SMTP files hold one value each: nothing below a blank.
bool McSingleLine(const std::string& text)
{
    // As unsigned char the bytes of UTF-8 letters are 128 or more and pass; as signed values they
    // would be negative and fall under 32. Tab and newline are refused, an empty text passes.
    for (unsigned char ch : text)
        if (ch < 32 || ch == 127)
            return false;
    return true;
}

// A host name of letters, digits, dots and hyphens only: it goes into a shell line.
bool McPlainHostName(const std::string& host)
{
    // A leading hyphen would make the commands read the name as an option.
    if (host.empty() || host.front() == '-' || host.front() == '.')
        return false;
    for (unsigned char ch : host)
        if (!(std::isalnum(ch) || ch == '.' || ch == '-'))
            return false;
    return true;
}

} // namespace

// The part in backquotes finds the interface of the default gateway: from the route line flagged
// UG, the steps rev, cut and rev take the last word. What comes back is the ifconfig output with
// RUNNING in it, which NetworkState judges by its length.
const char* const TGPRSConfig::kStatusLine =
    "ifconfig `route | grep default | grep UG | rev | cut -d' ' -f1 | rev` | grep RUNNING";
// The steps are joined by semicolons, not by &&, so a failing one does not keep the tunnel and
// iptables steps from running.
const char* const TGPRSConfig::kNetRestartLine =
    "/etc/sysconfig/network-scripts/ifdown `route | grep default | grep UG | rev | cut -d' ' -f1 | rev`; "
    "/etc/sysconfig/network-scripts/ifup `route | grep default | grep UG | rev | cut -d' ' -f1 | rev`; "
    "/sbin/service wheeltunnel stop; /sbin/service wheeltunnel start; /sbin/service iptables restart;";

std::string TGPRSConfig::PingLine()
{
    const std::string host = kPingHost;
    // With an empty line Post does not ask the master, and Ping then reports the host as not
    // reachable.
    if (!McPlainHostName(host))
        return {};
    // Looking below the host's name leaves out the name server's own address, which nslookup
    // prints first. "Address: " is nine characters long, so cut -c 10- leaves the bare address.
    // One ping with a wait of one second follows, and its "transmitted" line comes back with up to
    // two lines after it.
    return "ping `nslookup -timeout=1 -retry=1 " + host + " | grep -A 3 " + host +
           " | grep Address: | cut -c 10- | head --lines 1` -c 1 -w 1 | grep transmitted -A 2";
}

const char* TGPRSConfig::NetworkState(const std::string& answer)
{
    // Judged by length alone: up to 20 characters, and so also the empty answer when no master was
    // asked, is not present; 21 to 60 is offline; 61 and more is online.
    if (answer.size() <= 20)
        return "NOT PRESENT";
    return answer.size() > 60 ? "ONLINE" : "OFFLINE";
}

// ---- the password field ---------------------------------------------------------------------

std::string TSecretFileEdit::ReadLine() const
{
    // Only whether the file holds something comes back, never its content.
    const std::string line = TFileParamEdit::ReadLine();
    // No line from the base class stays no line, instead of turning into a test on the file.
    if (line.empty())
        return line;
    // printf %s adds no newline, so the output is exactly the "set" that TakeAnswer compares with.
    // A missing or empty file prints nothing.
    return "test -s " + Ref().file + " && printf %s set";
}

void TSecretFileEdit::TakeAnswer(const std::string& answer, bool answered)
{
    // There are three outcomes. "set" loads the placeholder as the field's value; another answer
    // that is no script failure means there is no content and loads an empty text; the rest goes
    // to the base class as not answered.
    if (answered && answer == "set")
        TFileParamEdit::TakeAnswer(kPlaceholder, true);
    else if (answered && !whclient_IsScriptFailure(answer))
        TFileParamEdit::TakeAnswer("", true);
    else
        TFileParamEdit::TakeAnswer(answer, false);
}

void TSecretFileEdit::keyPressed(gcn::KeyEvent& event)
{
    // Typing over the placeholder starts a new password; it is never a part of one.
    const gcn::Key& key = event.getKey();
    const int value = key.getValue();
    const bool edits = value == gcn::Key::BACKSPACE || value == gcn::Key::DELETE ||
                       (key.isCharacter() && value != gcn::Key::TAB);
    // The placeholder must be both shown and loaded, so a typed text that happens to equal it is
    // not wiped when something else was loaded. Clearing comes before the base class handles the
    // key, so the typed character becomes the first of the new password. Keys that edit nothing,
    // such as the arrows, leave the placeholder in place.
    if (edits && getText() == kPlaceholder && GetLoadedValue() == kPlaceholder) {
        setText("");
        setCaretPosition(0);
    }
    TFileParamEdit::keyPressed(event);
}

std::string TSecretFileEdit::WriteLine(const std::string& value, std::string* problem) const
{
    const std::string line = TFileParamEdit::WriteLine(value, problem);
    // With the commands below added, an empty line would become one that runs, so it is handed
    // back unchanged.
    if (line.empty())
        return line;
    // Owner-only from the scratch copy on, and for a file that was made readable before.
    return "umask 077; " + line + "; chmod 600 " + Ref().file;
}

// ---- the panel ------------------------------------------------------------------------------

TGPRSConfig::TGPRSConfig(gcn::Container* parent, int x, int y, int width, int height, LinkSource links)
    : TSetupBase(parent, x, y, width, height), mLinks(std::move(links))
{
    mpWorker = std::make_unique<MyUtils::TBackgroundQueue>("master setup");
    mpTitleLabel->SetText(Text(928, "Master Computer Configuration utility"), 0);
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    auto param = [params](const std::string& name) {
        return params != nullptr ? params->GetParam(name, McParamMask) : nullptr;
    };

    mpNameField = AddParamEdit(Text(1578, "Machine name"), param("RARAVIZE_NAME"), McFieldX, 100, McFieldWidth,
                               McFieldHeight, 0, McCaptionWidth);
    mpNameField->setEnabled(false);
    mLastStatusCheck = 0;

    mpEmailReportingTitle = SectionTitle(Text(1580, "Email Reporting"), 145, 193, 179);
    mpEmailReportingTitle->setAlignment(gcn::Graphics::LEFT);
    for (size_t i = 0; i < 3; ++i) {
        const McSmtpField& f = McSmtp[i];
        std::unique_ptr<TFileParamEdit> field;
        if (i == 2)
            field = std::make_unique<TSecretFileEdit>(this, McFieldX, f.y, McFieldWidth, McFieldHeight, f.file, "",
                                                      fileparam::kWholeFile, f.caption);
        else
            field = std::make_unique<TFileParamEdit>(this, McFieldX, f.y, McFieldWidth, McFieldHeight, f.file, "",
                                                     fileparam::kWholeFile, f.caption);
        mSmtpFields[i] = field.get();
        // The panel's container holds the field from here on.
        field.release();
    }
    mSmtpFields[2]->SetMask("*");

    const McFinancePlace finance = PlaceFinance(height);
    mpEventReportTitle = SectionTitle(Text(835, "Event Report Email Addresses"), 85, 364, 299);
    mpFinanceReportTitle =
        SectionTitle(Text(836, "Finance Report Email Addresses"), 85 + finance.dx, finance.titleY, 299);
    // Numbers 1 to 5 are the event recipients and 6 to 10 the finance recipients, captioned 1 to 5
    // again. For n = 7 the row is 1, the caption ends in 2, the key is NOTIFICATION_EMAIL_7 and,
    // with the title at 630, the field stands at 630 + 38 + 38 = 706.
    for (int n = 1; n <= 10; ++n) {
        const int row = (n - 1) % 5;
        const bool event = n <= 5;
        const int fy = (event ? 402 : finance.titleY + 38) + 38 * row;
        TDBEdit* edit = AddParamEdit(Text(837, "Recipient") + " " + std::to_string(row + 1),
                                     param("NOTIFICATION_EMAIL_" + std::to_string(n)),
                                     McFieldX + (event ? 0 : finance.dx), fy, McFieldWidth, McFieldHeight, 0,
                                     McCaptionWidth);
        mRecipients[static_cast<size_t>(n - 1)] = edit;
    }

    const ButtonImageSet* small = &GetSmallButtonImages();
    // Of the three network buttons, the restart alone asks for a confirming second press. A button
    // and its key reach action under the same id, so action tells them apart by the event's
    // source.
    mpNetRestButton = AddConfirmButton("btnHelp", Text(665, "NET REST."), 500, finance.buttonsY, 80, 54, small, "[ help ]", McWhite);
    mpNetInfoButton = AddButton("btnPay", Text(667, "NET INFO"), 580, finance.buttonsY, 80, 54, small, "[ pay ]", McWhite);
    mpPingButton = AddButton("btnLang", Text(668, "PING"), 710, finance.buttonsY, 80, 54, small, "[ lang ]", McWhite);
    mpFocusWidget = mpNameField;

    mpNetworkStatusTitle = Plain(MyUtils::ToUpper(Text(1542, "Network Status"), false), 500, 100, 200);
    mpEth0Label = Plain("Eth0:", 520, 125, 120);
    mpNetworkStatusLabel = Plain("NOT PRESENT", 650, 125, 120);
    mpNetworkStatusLabel->setAlignment(gcn::Graphics::RIGHT);
    mpDoorsStatusTitle = Plain(MyUtils::ToUpper(Text(1543, "Doors Status"), false), 500, 200, 200);
    for (size_t i = 0; i < 4; ++i) {
        const McDoor& d = McDoors[i];
        mDoorCaptions[i] = Plain(Text(d.messageId, d.english) + ":", 520, d.y, d.captionWidth);
        mDoorStates[i] = Plain("CLOSED", 650, d.y, 120);
        mDoorStates[i]->setAlignment(gcn::Graphics::RIGHT);
    }
    // No ReleaseParams: a changed recipient needs no restart.
    SetCaptions();
}

// The flag falls before the queue is torn down. An answer already deferred to the application
// finds the flag false or gone and returns without touching the panel.
TGPRSConfig::~TGPRSConfig()
{
    *mAlive = false;
    // Jobs still queued see the flag and skip the master; the one running ends within its wait.
    mpWorker.reset();
}

TStyleLabel* TGPRSConfig::SectionTitle(const std::string& text, int x, int y, int width)
{
    TStyleLabel* label = AddLabel(text, x, y, width, 24, McWhite);
    label->setAlignment(gcn::Graphics::CENTER);
    // One font for the three titles: opening a TrueType font is the dearest step of the build.
    if (!mpTitleFont)
        mpTitleFont = stylecomp::OpenFont("AppFont.ttf", 18);
    // The labels get a plain pointer, so the font has to live as long as they use it; mpTitleFont
    // holds it for the panel. If the font cannot be opened, the label keeps the one it has and the
    // next title tries again.
    if (mpTitleFont)
        label->setFont(mpTitleFont.get());
    return label;
}

TStyleLabel* TGPRSConfig::Plain(const std::string& text, int x, int y, int width)
{
    return AddLabel(text, x, y, width, 23, McWhite);
}

// A link source given to the constructor goes before the default link. It is asked again for each
// request, so no link is kept between them.
MasterLinkPtr TGPRSConfig::Link() const { return mLinks ? mLinks() : fileparam::DefaultLink(); }

TStyleButton2* TGPRSConfig::GetButton(const std::string& id) const
{
    if (id == "btnHelp")
        return mpNetRestButton;
    if (id == "btnPay")
        return mpNetInfoButton;
    if (id == "btnLang")
        return mpPingButton;
    return nullptr;
}

bool TGPRSConfig::MayAct() const
{
    // Asked at each press, so a right that has gone since the panel was shown counts at once.
    // Without a key system the answer is no.
    if (!IsShownOnScreen())
        return false;
    auto* keys = dynamic_cast<TAdminKeySystem*>(Common().adminKeySystem);
    return keys != nullptr && keys->HasRight(kRightMasterSetup, 0);
}

// Runs one shell line on the master without blocking the caller. The link is fetched here, on the
// calling thread, and the worker then uses only what it captured. With an empty line or no link
// nothing is run, but done is still called, with an empty answer and false, so callers can clear
// their state. mPending counts up here and down just before done.
void TGPRSConfig::Post(const std::string& line, std::function<void(const std::string&, bool)> done)
{
    MasterLinkPtr link = Link();
    std::weak_ptr<std::atomic<bool>> alive = mAlive;
    ++mPending;
    mpWorker->Post([this, link, line, alive, done = std::move(done)] {
        std::string answer;
        const bool asked = !line.empty() && link;
        {
            // The flag is locked for the check only, in its own block, so the worker does not hold
            // it during the wait for the master.
            auto flag = alive.lock();
            if (!flag || !*flag)
                return;
        }
        if (asked)
            answer = whclient_RunScript(link.get(), line, kScriptWaitMs);
        // Runs later, from the application's deferred calls. The second check is needed because
        // the panel can be destroyed while the script is awaited; only after it are this object
        // and the widgets behind done used.
        auto back = [this, answer, asked, alive, done] {
            auto flag = alive.lock();
            if (!flag || !*flag)
                return;
            --mPending;
            done(answer, asked);
        };
        if (gApplication != nullptr)
            gApplication->Defer(back, true);
    });
}

void TGPRSConfig::OnShowBegin()
{
    // Draw thread: only posts the reads; the fields show "…" until their answers are in.
    for (TFileParamEdit* field : mSmtpFields) {
        // The pending mark is set before the read is posted, so it cannot cover an answer. When
        // nothing was asked, the field gets "no master" as a failed answer.
        const std::string line = field->ReadLine();
        field->ShowPending(kPending);
        Post(line, [field](const std::string& answer, bool asked) {
            field->TakeAnswer(asked ? answer : "no master", asked);
        });
    }
    // Back to zero, so the first logic pass after a show does not wait out the rest of an earlier
    // period.
    mLastStatusCheck = 0;
}

void TGPRSConfig::RefreshDoors()
{
    auto* devices = dynamic_cast<TSystemDevices*>(Common().systemDevices);
    // Without the devices object the labels keep what they last showed.
    if (devices == nullptr)
        return;
    const int32_t bits = devices->GetDoorStatus(false);
    for (size_t i = 0; i < 4; ++i) {
        // A status of 0x9 holds bits 0x1 and 0x8, so Big Door and Small Door read OPENED and the
        // other two CLOSED.
        const bool open = (bits & McDoors[i].bit) != 0;
        TStyleLabel* label = mDoorStates[i];
        const char* text = open ? "OPENED" : "CLOSED";
        // Colour and text change together and only on a difference, so a door that stays as it is
        // causes no label update.
        if (label->getCaption() != text) {
            label->SetColor(open ? McOpenedRed : McWhite);
            label->SetText(text, 0);
        }
    }
}

void TGPRSConfig::RefreshStatus()
{
    // The doors come before the query guard, so a slow master does not hold back their display.
    RefreshDoors();
    // A query still on its way: this period is skipped.
    if (mStatusRunning.exchange(true))
        return;
    ++mStatusQueries;
    Post(kStatusLine, [this](const std::string& answer, bool /*asked*/) {
        // Cleared for an unasked query as well. If it stayed set, each later period would be
        // skipped and the label would freeze.
        mStatusRunning = false;
        mpNetworkStatusLabel->SetText(NetworkState(answer), 0);
    });
}

void TGPRSConfig::logic()
{
    if (!IsShownOnScreen())
        return;
    if (MyUtils::TimeElapsed(mLastStatusCheck, kStatusPeriodMs, true))
        RefreshStatus();
    TSetupBase::logic();
}

void TGPRSConfig::RestartNetwork()
{
    // Sent detached and straight from the calling thread, not through Post: the result says
    // whether the line was queued (0), not whether the restart worked.
    const int queued = whclient_RunScriptDetach(Link().get(), kNetRestartLine);
    Logf(2561, 0, "NETWORK_RESTART signal %s to wheelhost.", queued == 0 ? "sent" : "NOT sent");
    ShowMessage("", Text(787, "Please wait..."), "", 5000);
}

void TGPRSConfig::NetInfo()
{
    // Posted without looking at mStatusRunning, so a press gets its own answer even while the
    // periodic query is on its way.
    Post(kStatusLine, [this](const std::string& answer, bool /*asked*/) {
        if (answer.size() > 20) {
            const std::vector<std::string> lines = McLines(answer);
            ShowMessage("ETH1 is UP!", McLineOf(lines, 1).empty() ? "No Link. Check cable!" : "Link ok.", "", 5000);
        } else {
            ShowMessage("", "ETH1 is DOWN!", "", 1000);
        }
    });
}

void TGPRSConfig::Ping()
{
    const std::string line = PingLine();
    // An answer of up to 20 characters, the empty one included, counts as no response. Otherwise
    // the first two lines are shown, and a missing second line reads as empty.
    Post(line, [this](const std::string& answer, bool /*asked*/) {
        const std::string host = kPingHost;
        if (answer.size() > 20) {
            const std::vector<std::string> lines = McLines(answer);
            ShowMessage("Host " + host + " response ok.", McLineOf(lines, 0), McLineOf(lines, 1), 5000);
        } else {
            ShowMessage("", "ERROR! Host " + host + " is not reachable.", "", 1500);
        }
    });
}

void TGPRSConfig::action(const gcn::ActionEvent& event)
{
    const std::string& id = event.getId();
    if (id == "btnHelp" || id == "btnPay" || id == "btnLang") {
        // A refusal also disarms the restart button, so a first press made earlier cannot be
        // completed by a single press later.
        if (!MayAct()) {
            mpNetRestButton->Disarm();
            return;
        }
        if (id == "btnPay") {
            NetInfo();
        } else if (id == "btnLang") {
            Ping();
        } else if (event.getSource() != mpNetRestButton) {
            // The help key presses the button: the restart needs its second press as well.
            mpNetRestButton->action(gcn::ActionEvent(mpNetRestButton, mpNetRestButton->getActionEventId()));
        } else {
            // Reached when the button itself is the source, that is, after its confirming press.
            // An event from the help key has another source and goes through the button first.
            RestartNetwork();
        }
        return;
    }
    TSetupBase::action(event);
}

std::string TGPRSConfig::Validate(const std::string& /*domainId*/)
{
    // Only changed fields are tested, so a text the panel put there itself, such as a loaded
    // value, cannot block a save of the recipients.
    for (size_t i = 0; i < 3; ++i) {
        TFileParamEdit* field = mSmtpFields[i];
        if (field->IsChanged() && !McSingleLine(field->getText()))
            return std::string(McSmtp[i].caption) + ": control characters cannot be stored";
    }
    return "";
}

void TGPRSConfig::AfterSaveData(const std::string& /*domainId*/)
{
    // Written off the GUI thread like the reads: a slow master holds no frame. The field stays
    // marked changed until the master has taken its line.
    for (TFileParamEdit* field : mSmtpFields) {
        // Copied before posting, because the field can be edited again before the answer is in;
        // TakeSaveAnswer is told which text was sent.
        const std::string written = field->getText();
        const std::string line = field->SaveLine();
        // No line means there is nothing to send for this field, and the other fields are still
        // handled.
        if (line.empty())
            continue;
        Post(line, [field, written](const std::string& answer, bool asked) {
            field->TakeSaveAnswer(written, answer, asked);
        });
    }
}

void TGPRSConfig::SetCaptions()
{
    // The constructor ends with a call to this method, so each widget named here must exist by
    // then. The SMTP captions and "Eth0:" are fixed texts and stay as built.
    TSetupBase::SetCaptions();
    mpTitleLabel->SetText(Text(928, "Master Computer Configuration utility"), 0);
    mpNameField->SetCaption(Text(1578, "Machine name"));
    mpEmailReportingTitle->SetText(Text(1580, "Email Reporting"), 0);
    mpNetRestButton->SetCaption(Text(665, "NET REST."), 0);
    mpNetInfoButton->SetCaption(Text(667, "NET INFO"), 0);
    mpPingButton->SetCaption(Text(668, "PING"), 0);
    mpNetworkStatusTitle->SetText(MyUtils::ToUpper(Text(1542, "Network Status"), false), 0);
    mpDoorsStatusTitle->SetText(MyUtils::ToUpper(Text(1543, "Doors Status"), false), 0);
    for (size_t i = 0; i < 4; ++i)
        mDoorCaptions[i]->SetText(Text(McDoors[i].messageId, McDoors[i].english) + ":", 0);
    mpEventReportTitle->SetText(Text(835, "Event Report Email Addresses"), 0);
    mpFinanceReportTitle->SetText(Text(836, "Finance Report Email Addresses"), 0);
    // The same numbering as in the constructor: n = 10 gives (10 - 1) % 5 + 1 = 5.
    for (int n = 1; n <= 10; ++n)
        mRecipients[static_cast<size_t>(n - 1)]->SetCaption(Text(837, "Recipient") + " " +
                                                            std::to_string((n - 1) % 5 + 1));
}

} // namespace hostkeys
