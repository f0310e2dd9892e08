#pragma once
// The PIN dialog: over the whole screen, hidden until a command opens it with the PIN it expects
// and the rights the attendant then gets. The attendant types the digits on its keypad or the
// player keyboard ("btn0" to "btn9"), takes one back ("btnPay"), confirms ("btnRepeat", "btnSpin")
// or cancels ("btnClear", "btnAutoSpin"). A correct PIN hands the rights to the attendant key
// system as a single access; the third wrong one closes the dialog.
//
// The PIN is a secret: it is never logged or shown (the entry line shows one "*" per digit), it
// is compared in constant time, and the expected and entered PINs are wiped as soon as the dialog
// hides, so a PIN opens the menu once. A grant is logged with the request's origin and the rights.
//
// The keypad's captions "Cancel" (612) and "OK" (609) are read in the menu language when the dialog
// is built; the title and the error line are fixed texts. The entry line's font is
// "FONT_SZ_GLOBAL" + 10 points.
//
// Threads: Open on the main thread (the command queue), everything else on the draw thread; the
// two take turns on the GUI lock.
#include "app/MenuLayer.h"
#include "gui/comp/TPanelBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace gcn {
class SDLTrueTypeFont;
}
class TStyleButton2;
class TStyleContainer;
class TStyleLabel;

class TPinDialog : public TPanelBase, public station::IPinDialog {
public:
    static constexpr int kMaxAttempts = 3;

    TPinDialog(gcn::Container* parent, int x, int y, int width, int height);
    ~TPinDialog() override;

    // The grant's log line: stored in the database log.
    static constexpr int32_t kGrantLogLevel = 2561;

    gcn::Widget& Widget() override { return *this; }
    // Replaces the expected PIN and the rights, then shows the dialog; while it is visible the
    // digits typed and the attempts used so far stay.
    void Open(const std::string& pin, const std::string& rights, const std::string& origin) override;
    void Open(const std::string& pin, const std::string& rights) { Open(pin, rights, "a caller of the station"); }
    // The children's logic only while the dialog is visible.
    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void OnHideBegin() override;

    // What the entry line shows.
    std::string GetEntryText() const;
    int GetFailedAttempts() const { return mFailedAttempts; }
    bool IsArmed() const { return !mExpectedPin.empty(); }
    // The keypad's button of the id; null for another id.
    TStyleButton2* GetKey(const std::string& id) const;

    // Equal length and characters, in time that depends on the length only.
    static bool SamePin(const std::string& a, const std::string& b);

private:
    void Forget();
    void RefreshEntry();

    std::string mExpectedPin;
    std::string mRights;
    std::string mOrigin;
    std::string mEnteredPin;
    int mFailedAttempts = 0;
    std::unique_ptr<TStyleContainer> mpBox;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpEntryFont;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpKeyFont;   // the keys' captions, bold
    TStyleLabel* mpTitle = nullptr;
    TStyleLabel* mpEntry = nullptr;
    std::map<std::string, TStyleButton2*> mButtons;   // owned by the panel base
};
