/*
 * Puts an order keyword over the screen and takes it away again after a time or a touch. ShowOrder
 * sets the text and BeginShow the hide time; logic (time) and action (touch) both lead to
 * BeginHide, and EndFadeOut hides the panel and posts the closing action. Two repeating tasks,
 * created paused, drive the fades: their steps write mAlpha, which draw applies while one of them
 * is active. Without an application there are no tasks, and showing and hiding take effect at
 * once.
 */
#include "screen/panels/TKioskEndPanel.h"

#include "db/ILangMessageSource.h"
#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/util/ImageCache.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TImage.h"

#include <guichan/actionevent.hpp>

namespace {

constexpr int kDrawQueue = 1;

// "now is later than then" on the wrapping 32-bit tick counter.
bool TicksAfter(uint32_t now, uint32_t then) { return static_cast<int32_t>(now - then) > 0; }

} // namespace

TKioskEndPanel::TKioskEndPanel(gcn::Container* parent, int x, int y, int width, int height,
                               const std::string& background)
    : TStyleContainer(parent, x, y, width, height, nullptr)
{
    // Stays null when there is no such module; Message then returns the default texts.
    if (gApplication != nullptr)
        mpLang = dynamic_cast<ILangMessageSource*>(gApplication->FindModule("LangMessages1"));
    if (gcn::TImage* image = gcn::TImage::LoadCached(background, true, 1)) {
        SetBackgroundImage(image);
        stylecomp::ReleaseImage(image);   // the container holds its own
    }
    mAlpha = 255;
    mpTitleFont = stylecomp::OpenFont("AppFontBold.ttf", 48);
    mpKeywordFont = stylecomp::OpenFont("AppFontBold.ttf", 140);
    mpTextFont = stylecomp::OpenFont("AppFont.ttf", 36);

    const gcn::Color white(0xffffff);
    const gcn::Color shadow(64, 64, 64, 255);
    auto label = [&](std::unique_ptr<TStyleLabel>& slot, const std::string& text, gcn::SDLTrueTypeFont* font, int top,
                     bool withShadow) {
        slot = std::make_unique<TStyleLabel>(text, white);
        slot->setDimension(gcn::Rectangle(0, top, width, 50));
        slot->setAlignment(gcn::Graphics::CENTER);
        if (font != nullptr)
            slot->setFont(font);
        if (withShadow) {
            slot->SetShadow(true, 2, shadow);
            slot->SetLayoutModes(0, 7);
        }
        add(slot.get());
    };
    label(mpTitle, "", mpTitleFont.get(), 400, true);
    label(mpKeyword, "", mpKeywordFont.get(), height / 2, true);
    label(mpReport, "", mpTextFont.get(), height - 120, false);
    label(mpNotValid, "", mpTextFont.get(), height - 70, false);
    // Needs the labels above, since it writes into them without a null check.
    SetCaptions();

    // An invisible touch area over the whole summary.
    mpClose = std::make_unique<TStyleButton2>("", white, "");
    mpClose->setActionEventId("btnClear");
    mpClose->setSize(width, height);
    mpClose->addActionListener(this);
    mpClose->addKeyListener(this);
    // Added after the labels, so it lies on top of them and gets the touches.
    add(mpClose.get(), 0, 0);

    if (gApplication != nullptr) {
        auto fade = [&](void (TKioskEndPanel::*step)(), const char* label) {
            auto* task = new wsfwk_sdl2::TtthMember<TKioskEndPanel>(this, step, kFadeStepMs,
                                                                  wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER, label);
            task->SetFixedRate(true);
            // Paused before it is handed over, so no step runs until BeginShow or BeginHide
            // restarts the task.
            task->Pause();
            return gApplication->AddTask(task, kDrawQueue);
        };
        mpFadeIn = fade(&TKioskEndPanel::FadeInStep, "TKioskEndPanel::fadeIn, 20");
        mpFadeOut = fade(&TKioskEndPanel::FadeOutStep, "TKioskEndPanel::fadeOut, 20");
    }
    setFocusable(false);
    setTabInEnabled(false);
    setVisible(false);
}

TKioskEndPanel::~TKioskEndPanel()
{
    if (gApplication != nullptr) {
        // Listeners and tasks call back through this object, so they go before its members do.
        gApplication->RemoveOwnerListeners(this, true);
        for (wsfwk_sdl2::TTimedTaskHandler* task : {mpFadeIn, mpFadeOut})
            if (task != nullptr)
                gApplication->RemoveTask(task, true);
    }
    mpFadeIn = mpFadeOut = nullptr;
    // Takes the children out of the container while they still exist; the unique_ptr members
    // delete them afterwards.
    clear();
}

std::string TKioskEndPanel::Message(int32_t id, const char* defaultText) const
{
    return mpLang != nullptr ? mpLang->GetMessage(id, defaultText) : std::string(defaultText);
}

void TKioskEndPanel::SetCaptions()
{
    mpTitle->SetText(Message(1909, "Your order is") + ":", 0);
    mpReport->SetText(Message(1910, "Please report to cashdesk in order to pay it."), 0);
    mpNotValid->SetText(Message(1911, "Your order is not valid until paid!"), 0);
}

std::string TKioskEndPanel::GetKeyword() const { return mpKeyword->getCaption(); }

bool TKioskEndPanel::IsFadingIn() const { return mpFadeIn != nullptr && mpFadeIn->IsActive(); }

bool TKioskEndPanel::IsFadingOut() const { return mpFadeOut != nullptr && mpFadeOut->IsActive(); }

void TKioskEndPanel::ShowOrder(const std::string& keyword, int displayMs)
{
    mpKeyword->SetText(keyword, 0);
    BeginShow(displayMs);
    if (getParent() != nullptr)
        getParent()->moveToTop(this);
}

void TKioskEndPanel::BeginShow(int displayMs)
{
    const uint32_t now = MyUtils::GetTicks();
    mDisplayTime = displayMs;
    // Unsigned addition may wrap: at tick 4294967000 a display time of 60000 gives 59704, and
    // TicksAfter still orders the two correctly.
    mHideAt = now + static_cast<uint32_t>(displayMs);
    if (isVisible())
        return;   // a second order only changes the keyword and moves the hide time
    mShownAt = now;
    if (mpFadeOut != nullptr)
        mpFadeOut->Pause();
    mAlpha = 0;
    if (mpFadeIn != nullptr) {
        mpFadeIn->Pause();
        // FadeInStep computes the opacity from the run count, so a count left from an earlier fade
        // would make the panel start partly or fully opaque.
        mpFadeIn->ResetCount();
        mpFadeIn->Restart();
    } else {
        mAlpha = 255;
    }
    // Comes after the opacity and the task are set, so the panel does not appear at full opacity
    // before the fade.
    setVisible(true);
}

void TKioskEndPanel::FadeInStep()
{
    // The opacity follows from the run count alone: count 6 gives 240 and goes on, count 7 gives
    // 280, which EndFadeIn cuts to 255.
    mAlpha = kFadeAlphaStep * static_cast<int>(mpFadeIn->GetRunCount());
    if (mAlpha > 254)
        EndFadeIn();
}

void TKioskEndPanel::EndFadeIn()
{
    mpFadeIn->Pause();
    mAlpha = 255;
}

void TKioskEndPanel::logic()
{
    // A display time of 0 switches the timeout off. BeginHide also sets it to 0, so the timeout
    // does not restart a running fade-out on the next pass.
    if (isVisible() && mDisplayTime != 0 && TicksAfter(MyUtils::GetTicks(), mHideAt))
        BeginHide();
    TStyleContainer::logic();
}

void TKioskEndPanel::action(const gcn::ActionEvent& event)
{
    if (isVisible() && event.getId() == "btnClear" &&
        static_cast<int32_t>(MyUtils::GetTicks() - mShownAt) > kTouchGateMs)
        BeginHide();
}

void TKioskEndPanel::BeginHide()
{
    if (!isVisible())
        return;
    // FadeOutStep counts down from 255, so a fade-in that is still under way jumps to full opacity
    // first.
    mAlpha = 255;
    mDisplayTime = 0;
    mShownAt = 0;
    if (mpFadeIn != nullptr)
        mpFadeIn->Pause();
    if (mpFadeOut == nullptr) {
        // Without a fade task the hiding finishes here, so "OnKioskTicketDone" is posted in this
        // case too.
        EndFadeOut();
        return;
    }
    mpFadeOut->Pause();
    mpFadeOut->ResetCount();
    mpFadeOut->Restart();
}

void TKioskEndPanel::FadeOutStep()
{
    // Count 6 leaves 15; count 7 gives -25, which ends the fade, and EndFadeOut sets the opacity
    // to 0.
    mAlpha = 255 - kFadeAlphaStep * static_cast<int>(mpFadeOut->GetRunCount());
    if (mAlpha <= 0)
        EndFadeOut();
}

void TKioskEndPanel::EndFadeOut()
{
    if (mpFadeOut != nullptr)
        mpFadeOut->Pause();
    mAlpha = 0;
    setVisible(false);
    if (gApplication != nullptr)
        gApplication->PostAction("OnKioskTicketDone", nullptr, wsfwk_sdl2::AHT_ANY);
}

void TKioskEndPanel::draw(gcn::Graphics* graphics)
{
    if (!isVisible())
        return;
    auto* textures = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    const bool fading = IsFadingIn() || IsFadingOut();
    if (textures == nullptr || !fading) {
        TStyleContainer::draw(graphics);
        return;
    }
    const int outer = textures->getAlpha();
    // Scales the opacity already in force instead of replacing it: 120 within an outer 128 gives
    // 60. The outer value is put back below, or whatever is drawn next would fade as well.
    textures->setAlpha(mAlpha * outer / 255);
    TStyleContainer::draw(graphics);
    textures->setAlpha(outer);
}
