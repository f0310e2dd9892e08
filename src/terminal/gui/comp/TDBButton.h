#pragma once
// The on/off switch of the setup panels, bound to one configuration parameter: a press toggles it
// and writes the on or off value into the parameter at once (the panel stores it later); the
// parameter's value turns it on or off when it is exactly one of the two texts. It shows its state
// with "ButtonOn.png"/"ButtonOff.png" or, without them, a green or red gradient (greyed when
// disabled), the on or off text on its face, the lock icon while restricted (state 1), and a red
// (on) or yellow (off) outline while key navigation has selected it. Its caption lies left of it in
// one or two right-aligned lines, split at the middle blank when one line is too narrow.
//
// Threads: as TDBEdit: the parameter's listener only marks what changed; logic and drawLogic on the
// GUI threads apply it.
#include "db/TDBParamControl.h"
#include "gui/comp/TActionElement.h"
#include "gui/gcn/TWidgetExtra.h"

#include <guichan/actionlistener.hpp>
#include <guichan/widgets/button.hpp>

#include <atomic>
#include <string>

namespace gcn {
class Image;
}
class TStyleLabel;

class TDBButton : public gcn::Button,
                  public wsfwk_sdl2::TDBParamControl,
                  public gcn::ActionListener,
                  public gcn::TWidgetExtra,
                  public TActionElement {
public:
    TDBButton(wsfwk_sdl2::TAppParam* param, const std::string& caption);
    ~TDBButton() override;

    void draw(gcn::Graphics* graphics) override;
    void drawFrame(gcn::Graphics* graphics) override;
    void drawLogic(gcn::Graphics* graphics) override;
    void logic() override;
    void mousePressed(gcn::MouseEvent& event) override;
    void mouseReleased(gcn::MouseEvent& event) override;
    // Its own action events toggle it (unless restricted).
    void action(const gcn::ActionEvent& event) override;

    virtual bool IsDisplayed();
    // The switch's and both caption lines' visibility.
    virtual void SetVisible(bool visible);
    void UpdateRestrictions(wsfwk_sdl2::TAppParam* param, int flags) override;

    bool IsSelected() override { return mSelected; }
    void SetSelected(bool selected) override { mSelected = selected; }
    bool IsShown() override { return IsDisplayed(); }
    bool IsEnabled() override { return isEnabled(); }
    bool IsLocked() override { return GetRestrictionState() != RS_EDITABLE; }
    void Activate() override { distributeActionEvent(); }

    int SetOnOffValues(const std::string& onCaption, const std::string& onValue, const std::string& offCaption,
                       const std::string& offValue);
    int SetChecked(bool on);
    bool IsChecked() const { return mChecked; }
    // The caption left of the switch, in line 1 or split over both lines.
    void SetCaption(const std::string& text);
    int ShowParamValue();
    void SetCaptionLines(TStyleLabel* line1, TStyleLabel* line2)
    {
        mpCaptionLine1 = line1;
        mpCaptionLine2 = line2;
    }
    TStyleLabel* GetCaptionLine1() const { return mpCaptionLine1; }
    TStyleLabel* GetCaptionLine2() const { return mpCaptionLine2; }
    const std::string& GetHeldCaption() const { return mHeldCaption; }

    // Where a caption is split: the position of the blank that ends line 1, or npos for none.
    static size_t SplitPosition(const std::string& text);

private:
    void ApplyMarkedChanges();

    gcn::Image* mpLockImage = nullptr;
    TStyleLabel* mpCaptionLine1 = nullptr;
    TStyleLabel* mpCaptionLine2 = nullptr;
    std::string mOnValue, mOnCaption, mOffValue, mOffCaption;
    std::string mHeldCaption;
    bool mChecked = false;
    bool mSelected = false;
    gcn::Image* mpOnImage = nullptr;
    gcn::Image* mpOffImage = nullptr;
    std::atomic<int> mMarkedFlags{0};
};
