#pragma once
// A text field of a setup panel bound to one value in a text file of the master controller (the
// tunnel configuration, the e-mail reporting settings): a KEY<delimiter>value line (mode 0, the
// key given with its delimiter), a KEY"value" line (mode 1) or the whole file (mode 2). Load reads
// it through the installation's main master link, Save writes it back, both with the lines of the
// configuration-file commands (the field makes its file known to them), waiting up to one second.
//
// Colours: 0xA0A0A0 disabled or unreadable, 0xFFCF75 changed (text differs from the loaded value),
// 0xCCF3FF focused, white otherwise. A mask (the password field's "*") is drawn once per character,
// the last typed character shown in clear for one second.
//
// A read the link could not answer ("!timeout!", "!Error1!" to "!Error3!", no master) leaves the
// field unreadable: empty, greyed, not editable, and Save writes nothing until a Load succeeds; an
// empty answer ("!NoData!") is an empty value. Neither a command line nor a value is printed or
// logged, only the key and the file.
//
// Threads: the GUI side (the panels' show and save steps, key and focus events, draw).
#include <guichan/focuslistener.hpp>
#include <guichan/widgets/textfield.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "game/master/RNGData.h"
#include "menu/setup/FileParamLines.h"

namespace gcn {
class Container;
}
class TStyleLabel;

class TFileParamEdit : public gcn::TextField, public gcn::FocusListener {
public:
    static constexpr unsigned kDisabledColour = 0xA0A0A0;
    static constexpr unsigned kChangedColour = 0xFFCF75;
    static constexpr unsigned kFocusedColour = 0xCCF3FF;
    static constexpr unsigned kPlainColour = 0xFFFFFF;
    static constexpr unsigned kWaitMs = 1000;
    static constexpr uint32_t kShowLastMs = 1000;

    // The caption label goes to the panel (left of the field, right-aligned, 150 wide) and stays
    // with it; without a panel the field keeps it. The panel's action and key listeners hear the
    // field, and so does its focus listener when it is one (a setup panel).
    TFileParamEdit(gcn::Container* panel, int x, int y, int width, int height, const std::string& fileName,
                   const std::string& key, int mode, const std::string& caption);
    ~TFileParamEdit() override;

    void Load();
    // Load in two steps, for a panel that asks the master off the GUI thread: the line to run
    // ("" when refused, the reason logged) and what to make of the answer (answered false: no
    // master or no line; the master's failure texts count as unanswered too).
    virtual std::string ReadLine() const;
    virtual void TakeAnswer(const std::string& answer, bool answered);
    // While a read is on its way: the text shown, the field unreadable (Save writes nothing).
    void ShowPending(const std::string& text);
    // 1 when nothing was written (unchanged, empty, unreadable, refused, or the master did not
    // take it), 0 after writing.
    int Save();
    // Save in two steps, for a panel that writes off the GUI thread: the line that writes the text
    // now in the field ("" when there is nothing to write, the reason logged), and the master's
    // answer to it (written: the text the line wrote; answered false: no master). True when taken.
    std::string SaveLine();
    bool TakeSaveAnswer(const std::string& written, const std::string& answer, bool answered);
    bool IsChanged() const { return getText() != mLoadedValue; }
    bool IsReadable() const { return mReadable; }
    void SetVisible(bool visible);

    void SetMask(const std::string& mask) { mMask = mask; }
    const std::string& GetMask() const { return mMask; }
    void SetFieldNumber(const std::string& field) { mRef.field = field; }
    void SetTextBefore(const std::string& text) { mRef.before = text; }
    void SetTextAfter(const std::string& text) { mRef.after = text; }
    // The link to use instead of the wheel registry's default one.
    void SetMasterLink(MasterLinkPtr link) { mLink = std::move(link); }
    const std::string& GetLoadedValue() const { return mLoadedValue; }
    TStyleLabel* GetCaptionLabel() const { return mpCaptionLabel; }
    unsigned GetBackgroundColour() const;
    int GetMode() const { return mRef.mode; }

    // What draw shows now: the text, or with a mask one mask per character (the last one in clear
    // while it is shown); also ends the showing of the last character after its second.
    std::string DisplayedText();
    // The background by the field's state (draw does it first).
    void UpdateColour();

    void draw(gcn::Graphics* graphics) override;
    void keyPressed(gcn::KeyEvent& event) override;
    void focusGained(const gcn::Event& event) override;
    void focusLost(const gcn::Event& event) override;

protected:
    // Runs at the start of every write; nothing here.
    virtual void BeforeWrite() {}
    // The line that writes the value ("" when refused, with the reason in *problem).
    virtual std::string WriteLine(const std::string& value, std::string* problem) const;
    const fileparam::FileValueRef& Ref() const { return mRef; }

private:
    MasterLinkPtr Link() const;

    fileparam::FileValueRef mRef;
    std::string mMask;
    std::string mLoadedValue;
    TStyleLabel* mpCaptionLabel = nullptr;
    std::unique_ptr<TStyleLabel> mpOwnLabel;   // only without a panel
    bool mShowLast = false;
    int64_t mLastKeyTicks = -1;
    bool mReadable = true;
    MasterLinkPtr mLink;
};
