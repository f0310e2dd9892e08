#pragma once
// The kiosk order summary: a full-screen overlay with the order keyword in very large letters
// under "Your order is:", and the request to pay at the cash desk. It fades in over eight 20 ms
// steps, stays for the display time its caller gives (60000 ms for an order; 0: until touched) or
// until touched once 4000 ms have passed, fades out the same way and then posts
// "OnKioskTicketDone" (value 0, every queue) once per fade-out.
//
// Tick comparisons take the signed difference, so the summary behaves the same across the 32-bit
// tick counter's wrap.
//
// Threads: the fade steps run on the draw thread (task queue 1); logic, action and ShowOrder in the
// GUI logic of the main loop. The two take turns on the GUI lock, so the members need no lock.
#include "gui/comp/TStyleContainer.h"

#include <cstdint>
#include <memory>
#include <string>

class ILangMessageSource;
class TStyleButton2;
class TStyleLabel;
namespace gcn {
class SDLTrueTypeFont;
}
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

class TKioskEndPanel : public TStyleContainer {
public:
    static constexpr uint32_t kFadeStepMs = 20;
    static constexpr int kFadeAlphaStep = 40;
    static constexpr int32_t kTouchGateMs = 4000;

    // Covers (x, y, w, h) of the parent with the background picture; hidden, not focusable.
    TKioskEndPanel(gcn::Container* parent, int x, int y, int width, int height, const std::string& background);
    ~TKioskEndPanel() override;

    void draw(gcn::Graphics* graphics) override;
    void logic() override;
    // The close area's "btnClear": hides once the touch gate has passed.
    void action(const gcn::ActionEvent& event) override;

    // The keyword (literal text), then BeginShow, then the summary goes to the top of its parent.
    void ShowOrder(const std::string& keyword, int displayMs);
    // Shows (fading in) when hidden; when already visible only the hide time moves.
    void BeginShow(int displayMs);
    // Fades out from full opacity when visible.
    void BeginHide();
    void SetCaptions();

    int GetAlpha() const { return mAlpha; }
    bool IsFadingIn() const;
    bool IsFadingOut() const;
    std::string GetKeyword() const;

private:
    void FadeInStep();
    void FadeOutStep();
    void EndFadeIn();
    void EndFadeOut();
    std::string Message(int32_t id, const char* defaultText) const;

    ILangMessageSource* mpLang = nullptr;
    int mDisplayTime = 0;
    uint32_t mShownAt = 0;
    uint32_t mHideAt = 0;
    int mAlpha = 255;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpTitleFont;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpKeywordFont;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpTextFont;
    std::unique_ptr<TStyleLabel> mpTitle;
    std::unique_ptr<TStyleLabel> mpKeyword;
    std::unique_ptr<TStyleLabel> mpReport;
    std::unique_ptr<TStyleLabel> mpNotValid;
    std::unique_ptr<TStyleButton2> mpClose;
    wsfwk_sdl2::TTimedTaskHandler* mpFadeIn = nullptr;    // owned by the task manager
    wsfwk_sdl2::TTimedTaskHandler* mpFadeOut = nullptr;   // owned by the task manager
};
