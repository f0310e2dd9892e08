/*
 * Loads, edits and writes back one value of a file on the master. Load and Save are each made of
 * two public halves, building the line and taking the answer, with the blocking script run between
 * them, so a panel can run the script elsewhere. Both halves share mReadable, which bars writing
 * after a failed read, and mLoadedValue, the text that changes are measured against. Drawing works
 * out the colour and the masked text afresh from that state, the focus and the last key time.
 */
#include "menu/setup/TFileParamEdit.h"

#include "fwk/base/TLogManager.h"
#include "fwk/platform/TimeSource.h"
#include "game/master/MasterLink.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleLabel.h"

#include <guichan/actionlistener.hpp>
#include <guichan/font.hpp>
#include <guichan/graphics.hpp>
#include <guichan/key.hpp>
#include <guichan/keyevent.hpp>
#include <guichan/keylistener.hpp>
#include <guichan/widgets/container.hpp>

#include <cstdio>

namespace {

constexpr int kLabelWidth = 150;
// From the label's left edge to the field's: 150 for the label and 6 between them.
constexpr int kLabelGap = 156;

// Characters, not bytes: a masked "é" is one mask, and its last character is shown whole.
size_t CharCount(const std::string& text)
{
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "é" (C3 A9) counts as 1.
    for (unsigned char ch : text)
        n += (ch & 0xC0) != 0x80;
    return n;
}

size_t LastCharStart(const std::string& text)
{
    // Walks back over continuation bytes to a lead byte: in "aé" (61 C3 A9) it passes A9 and
    // returns 1. Empty text gives 0.
    size_t i = text.size();
    while (i > 0) {
        --i;
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return i;
    }
    return 0;
}

} // namespace

TFileParamEdit::TFileParamEdit(gcn::Container* panel, int x, int y, int width, int height,
                               const std::string& fileName, const std::string& key, int mode,
                               const std::string& caption)
    : gcn::TextField("")
{
    mRef.file = fileName;
    mRef.key = key;
    mRef.mode = mode;
    // The station names its master files in code; the configuration-file commands take only those.
    whclient_AllowConfigFile(fileName);
    setSize(width, height);
    if (panel != nullptr) {
        gcn::Font* font = panel->getFont();
        const int lh = font != nullptr ? font->getHeight() : height;
        // Centred on the field's height: with a height of 30 and a font of 20 the label sits 5
        // below y.
        mpCaptionLabel = TPanelBase::AddLabel(panel, caption, x - kLabelGap, y + (height - lh) / 2, kLabelWidth, lh,
                                              gcn::Color(0xFFFFFF));
    } else {
        mpOwnLabel = std::make_unique<TStyleLabel>(caption, gcn::Color(0xFFFFFF));
        mpOwnLabel->setWidth(kLabelWidth);
        mpCaptionLabel = mpOwnLabel.get();
    }
    mpCaptionLabel->setAlignment(gcn::Graphics::RIGHT);
    mpCaptionLabel->setVisible(true);
    setVisible(true);
    setFocusable(true);
    setBackgroundColor(gcn::Color(kPlainColour));
    addFocusListener(this);
    if (panel != nullptr) {
        if (auto* actions = dynamic_cast<gcn::ActionListener*>(panel))
            addActionListener(actions);
        if (auto* keys = dynamic_cast<gcn::KeyListener*>(panel))
            addKeyListener(keys);
        if (auto* focus = dynamic_cast<gcn::FocusListener*>(panel))
            addFocusListener(focus);
        panel->add(this, x, y);
    }
}

TFileParamEdit::~TFileParamEdit() { removeFocusListener(this); }

// The default link is looked up at each use rather than kept, so a registry that appears after
// construction is still found.
MasterLinkPtr TFileParamEdit::Link() const { return mLink ? mLink : fileparam::DefaultLink(); }

std::string TFileParamEdit::ReadLine() const
{
    std::string problem;
    const std::string line = fileparam::ReadLine(mRef, &problem);
    if (line.empty())
        Logf(5, 0, "File field '%s' of %s: not read: %s", mRef.key.c_str(), mRef.file.c_str(), problem.c_str());
    return line;
}

std::string TFileParamEdit::WriteLine(const std::string& value, std::string* problem) const
{
    return fileparam::WriteLine(mRef, value, problem);
}

void TFileParamEdit::Load()
{
    const std::string line = ReadLine();
    std::string answer;
    const MasterLinkPtr link = Link();
    // Blocks the calling thread for up to kWaitMs.
    if (!line.empty() && link)
        answer = whclient_RunScript(link.get(), line, kWaitMs);
    if (!line.empty() && !link)
        answer = "no master";
    TakeAnswer(answer, !line.empty() && link);
}

void TFileParamEdit::TakeAnswer(const std::string& given, bool answered)
{
    std::string answer = given;
    mReadable = answered && !whclient_IsScriptFailure(answer);
    if (!mReadable) {
        // A failed read is no value: shown empty and greyed, and never written back.
        if (!answer.empty())
            Logf(4, 0, "File field '%s' of %s: the master did not answer (%s)", mRef.key.c_str(),
                 mRef.file.c_str(), answer.c_str());
        answer.clear();
    } else if (answer == "!NoData!") {
        answer.clear();
    }
    setText(answer);
    // Text and loaded value become equal, so the field counts as unchanged after every answer, a
    // failed one included.
    mLoadedValue = answer;
    setCaretPosition(static_cast<unsigned>(mText.size()));
    setEnabled(mReadable);
    mShowLast = false;
    mLastKeyTicks = -1;
    std::printf("File field '%s' of %s loaded\n", mRef.key.c_str(), mRef.file.c_str());
}

void TFileParamEdit::ShowPending(const std::string& text)
{
    mReadable = false;
    setText(text);
    // The placeholder is also the loaded value, so it never counts as an edit; TakeAnswer later
    // replaces both.
    mLoadedValue = text;
    setEnabled(false);
    mShowLast = false;
    mLastKeyTicks = -1;
}

int TFileParamEdit::Save()
{
    const std::string written = getText();
    const std::string line = SaveLine();
    if (line.empty())
        return 1;
    const MasterLinkPtr link = Link();
    const std::string answer = link ? whclient_RunScript(link.get(), line, kWaitMs) : std::string();
    return TakeSaveAnswer(written, answer, link != nullptr) ? 0 : 1;
}

std::string TFileParamEdit::SaveLine()
{
    // Empty text is never written, so clearing the field and saving leaves the master's value as
    // it was.
    if (!IsChanged() || getText().empty())
        return std::string();
    if (!mReadable) {
        Logf(4, 0, "File field '%s' of %s: not saved, it could not be read", mRef.key.c_str(), mRef.file.c_str());
        return std::string();
    }
    BeforeWrite();
    std::string problem;
    const std::string line = WriteLine(getText(), &problem);
    if (line.empty())
        Logf(5, 0, "File field '%s' of %s: not saved: %s", mRef.key.c_str(), mRef.file.c_str(), problem.c_str());
    return line;
}

bool TFileParamEdit::TakeSaveAnswer(const std::string& written, const std::string& answer, bool answered)
{
    if (!answered || whclient_IsScriptFailure(answer)) {
        // Left changed, so the attendant sees it was not taken.
        Logf(4, 0, "File field '%s' of %s: the master did not take it (%s)", mRef.key.c_str(), mRef.file.c_str(),
             answered ? answer.c_str() : "no master");
        return false;
    }
    // Takes the text that was sent, not the text now in the field: if "a" was sent and "ab" is
    // there when the answer comes, the field still counts as changed.
    mLoadedValue = written;
    setBackgroundColor(gcn::Color(kPlainColour));
    std::printf("File field '%s' of %s saved\n", mRef.key.c_str(), mRef.file.c_str());
    return true;
}

void TFileParamEdit::SetVisible(bool visible)
{
    setVisible(visible);
    if (mpCaptionLabel != nullptr)
        mpCaptionLabel->setVisible(visible);
}

unsigned TFileParamEdit::GetBackgroundColour() const
{
    const gcn::Color c = getBackgroundColor();
    return (static_cast<unsigned>(c.r) << 16) | (static_cast<unsigned>(c.g) << 8) | static_cast<unsigned>(c.b);
}

// The first matching state wins: unreadable or disabled, then changed, then focused. Without focus
// the last typed character is no longer shown in clear, whatever the time left.
void TFileParamEdit::UpdateColour()
{
    unsigned colour = kPlainColour;
    if (!isEnabled() || !mReadable) {
        colour = kDisabledColour;
        mShowLast = false;
    } else if (IsChanged()) {
        colour = kChangedColour;
        if (!isFocused())
            mShowLast = false;
    } else if (isFocused()) {
        colour = kFocusedColour;
    } else {
        mShowLast = false;
    }
    setBackgroundColor(gcn::Color(colour));
}

std::string TFileParamEdit::DisplayedText()
{
    if (mMask.empty() || mText.empty())
        return mText;
    if (mShowLast && mLastKeyTicks >= 0 &&
        static_cast<uint32_t>(MyUtils::GetTicks() - static_cast<uint32_t>(mLastKeyTicks)) > kShowLastMs) {
        mShowLast = false;
        mLastKeyTicks = -1;
    }
    const size_t n = CharCount(mText);
    std::string shown;
    // One mask fewer while the last character is in clear: "abc" with the mask "*" gives "**c",
    // later "***".
    for (size_t i = 0; i + (mShowLast ? 1 : 0) < n; ++i)
        shown += mMask;
    if (mShowLast)
        shown += mText.substr(LastCharStart(mText));
    return shown;
}

void TFileParamEdit::draw(gcn::Graphics* graphics)
{
    UpdateColour();
    if (mMask.empty() || mText.empty()) {
        gcn::TextField::draw(graphics);
        return;
    }
    // The mask is drawn in place of the text; the real text is back before anyone else looks.
    std::string real = DisplayedText();
    mText.swap(real);
    // The caret is a byte index and must fit the text being drawn: "é" takes two bytes, its mask
    // "*" only one.
    setCaretPosition(static_cast<unsigned>(mText.size()));
    gcn::TextField::draw(graphics);
    mText.swap(real);
    // The caret returns to the end of the real text, not to its earlier place, so typing in a
    // masked field goes on at the end after each draw.
    setCaretPosition(static_cast<unsigned>(mText.size()));
}

void TFileParamEdit::keyPressed(gcn::KeyEvent& event)
{
    const gcn::Key& key = event.getKey();
    const int value = key.getValue();
    if (value == gcn::Key::BACKSPACE || value == gcn::Key::DELETE) {
        // A key that deletes nothing, such as Backspace at the start, leaves the last character
        // showing.
        if ((value == gcn::Key::BACKSPACE && getCaretPosition() > 0) ||
            (value == gcn::Key::DELETE && getCaretPosition() < mText.size()))
            mShowLast = false;
    } else if (key.isCharacter() && value != gcn::Key::TAB) {
        // Each newly typed character is shown for a second.
        mShowLast = true;
        mLastKeyTicks = MyUtils::GetTicks();
    }
    // The base edits the text and moves the caret, so it runs last: the tests above need the caret
    // as it was before the key.
    gcn::TextField::keyPressed(event);
}

void TFileParamEdit::focusGained(const gcn::Event& /*event*/)
{
    setFrameSize(3);
    setCaretPosition(static_cast<unsigned>(mText.size()));
}

void TFileParamEdit::focusLost(const gcn::Event& /*event*/) { setFrameSize(2); }
