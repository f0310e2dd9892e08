#include "gui/comp/TPanelBase.h"

#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplication.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/platform/TimeSource.h"
#include "gui/IHumanInputDevices.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TImage.h"

#include <guichan/focushandler.hpp>
#include <guichan/graphics.hpp>
#include <guichan/widgets/label.hpp>

namespace {

// Read from every domain, created in the global one.
constexpr int kMenuLanguageMask = 47;

wsfwk_sdl2::TApplication* App() { return gApplication; }

std::string ParamText(const std::string& name)
{
    if (App() == nullptr)
        return std::string();
    wsfwk_sdl2::TAppParam* param = App()->GetParam(name, 15);
    return param != nullptr && !param->IsNull() ? param->AsString() : std::string();
}

void FindOnce(wsfwk_sdl2::TAppModule*& slot, const char* name)
{
    if (slot == nullptr && App() != nullptr)
        slot = App()->FindModule(name);
}

void LoadOnce(gcn::TImage*& slot, const char* name)
{
    if (slot == nullptr)
        slot = gcn::TImage::LoadCached(name, true, 1);
}

void LoadSetOnce(TPanelBase::ButtonImageSet& set, const std::string& base)
{
    LoadOnce(set.normal, (base + "N.png").c_str());
    LoadOnce(set.highlight, (base + "H.png").c_str());
    LoadOnce(set.pressed, (base + "P.png").c_str());
    LoadOnce(set.disabled, (base + "D.png").c_str());
}

} // namespace

TPanelBase::Shared& TPanelBase::Common()
{
    static Shared shared;
    return shared;
}

void TPanelBase::ResetShared()
{
    Shared& s = Common();
    for (gcn::TImage** image :
         {&s.adminPanelImage, &s.payPanelImage, &s.msgPanelImage, &s.smallButtonImages.normal,
          &s.smallButtonImages.highlight, &s.smallButtonImages.pressed, &s.smallButtonImages.disabled,
          &s.playerSelectImages.normal, &s.playerSelectImages.highlight, &s.playerSelectImages.pressed,
          &s.playerSelectImages.disabled}) {
        if (*image != nullptr)
            gcn::TImage::Release(*image);
        *image = nullptr;
    }
    const int count = s.panelCount;
    s = Shared();
    s.panelCount = count;
}

TPanelBase::TPanelBase(gcn::Container* parent, int x, int y, int width, int height)
    : TStyleContainer(parent, x, y, width, height, nullptr), mSelf(std::make_shared<TPanelBase*>(this))
{
    Shared& s = Common();
    FindOnce(s.langMessages, "LangMessages1");
    FindOnce(s.adminKeySystem, "AdminKeySystem1");
    FindOnce(s.counterSystem, "CounterSystem1");
    FindOnce(s.systemDevices, "SystemDevices1");
    FindOnce(s.moneyAcceptor, "MoneyAcceptor1");
    FindOnce(s.jackpotClient, "JackpotClient1");
    FindOnce(s.dbManager, "DBManager1");
    FindOnce(s.gameSA, "GameSA1");
    FindOnce(s.bets, "Bets1");
    FindOnce(s.gameClient, "GameClient1");
    FindOnce(s.hid, "HID1");
    FindOnce(s.rngManager, "RNGManager1");
    if (s.currency.empty())
        s.currency = ParamText("BILL_CURRENCY");
    ++s.panelCount;
    if (s.menuLanguage == -1 && App() != nullptr) {
        wsfwk_sdl2::TAppParam* language =
            App()->GetOrSet("MENU_LANGUAGE", ParamText("DEF_LANGUAGE"), "Menu language",
                            "Menu language - default is same as DEF_LANGUAGE", kMenuLanguageMask, true);
        s.menuLanguage = language != nullptr ? language->AsInt(0) : 0;
    }
    LoadOnce(s.adminPanelImage, "AdminPanel2.png");
    LoadOnce(s.payPanelImage, "PayPanel2.png");
    LoadOnce(s.msgPanelImage, "MsgPanel.png");
    LoadSetOnce(s.smallButtonImages, "smallButton");
    LoadSetOnce(s.playerSelectImages, "PlayerSelectButton");

    mpFocusWidget = this;
    setVisible(false);
    setFocusable(true);
    setTabInEnabled(false);
    mFade.SetEdgeModes(TAnimation::EDGE_CLAMP, TAnimation::EDGE_CLAMP);

    if (App() != nullptr)
        App()->AddActionListener("OnMenuLanguageChange",
                                 new wsfwk_sdl2::TahMember<TPanelBase>(this, &TPanelBase::SetCaptions),
                                 wsfwk_sdl2::AHT_DRAW);
}

TPanelBase::~TPanelBase()
{
    mSelf.reset();
    if (App() != nullptr)
        App()->RemoveOwnerListeners(this, true);
    --Common().panelCount;
}

void TPanelBase::OnDrawThread(void (TPanelBase::*step)())
{
    if (App() == nullptr) {
        (this->*step)();
        return;
    }
    std::weak_ptr<TPanelBase*> alive = mSelf;
    App()->DeferToDraw([alive, step]() {
        if (std::shared_ptr<TPanelBase*> panel = alive.lock())
            ((*panel)->*step)();
    });
}

void TPanelBase::SetVisible(bool visible)
{
    setVisible(visible);
    if (visible && !isVisible())
        Show();
}

int TPanelBase::Show()
{
    if (isVisible() || mShowing)
        return 0;
    OnDrawThread(&TPanelBase::StartShowFade);
    setVisible(true);
    if (getParent() != nullptr)
        getParent()->moveToTop(this);
    if (mpFocusWidget != nullptr && mpFocusWidget != this && mpFocusWidget->isFocusable() &&
        mpFocusWidget->isVisible() && mpFocusWidget->isEnabled()) {
        mpFocusWidget->requestFocus();
        mpFocusWidget->removeActionListener(this);
        mpFocusWidget->removeKeyListener(this);
        mpFocusWidget->addActionListener(this);
        mpFocusWidget->addKeyListener(this);
    } else if (_getFocusHandler() != nullptr) {
        requestFocus();
    }
    if (mModal && App() != nullptr)
        App()->PostAction("requestGUICHAN_MODAL_FOCUS", this, wsfwk_sdl2::AHT_ANY);
    SetCaptions();
    return 0;
}

int TPanelBase::Hide()
{
    if (!isVisible() || mHiding)
        return 0;
    OnDrawThread(&TPanelBase::StartHideFade);
    if (mModal && App() != nullptr)
        App()->PostAction("releaseGUICHAN_MODAL_FOCUS", this, wsfwk_sdl2::AHT_ANY);
    return 0;
}

void TPanelBase::StartShowFade()
{
    mAlpha = 0;
    mShowing = true;
    mHiding = false;
    OnShowBegin();
    StartFade(true);
}

void TPanelBase::StartHideFade()
{
    mAlpha = 255;
    mHiding = true;
    mShowing = false;
    OnHideBegin();
    StartFade(false);
}

void TPanelBase::StartFade(bool fadeIn)
{
    const int64_t now = MyUtils::GetTicks();
    // A fade that has not ended turns round where it stands: the new one takes as long as the old
    // one had run.
    const bool running = mFade.GetStateAt(now) == TAnimation::RUNNING;
    const int64_t elapsed = running ? mFade.ElapsedInCycleAt(now) : 0;
    mFade.SetReversed(!fadeIn);
    mFade.StartAt(running ? now - (kFadeMs - elapsed) : now);
}

void TPanelBase::FinishShowFade()
{
    mAlpha = 255;
    mShowing = false;
    OnShowEnd();
}

void TPanelBase::FinishHideFade()
{
    const bool wasVisible = mVisible;
    setVisible(false);
    if (wasVisible && getParent() != nullptr && getParent()->isFocusable())
        getParent()->requestFocus();
    mAlpha = 0;
    mHiding = false;
    OnHideEnd();
}

void TPanelBase::drawLogic(gcn::Graphics* graphics)
{
    if (isVisible() && (mShowing || mHiding)) {
        const int64_t now = MyUtils::GetTicks();
        const int32_t state = mFade.GetStateAt(now);
        if (state == TAnimation::RUNNING)
            mAlpha = static_cast<int>(mFade.GetValueAt(now));
        if (state == TAnimation::FINISHED) {
            if (mFade.IsReversed())
                FinishHideFade();
            else
                FinishShowFade();
            mFade.Stop();
        }
    }
    TStyleContainer::drawLogic(graphics);
}

void TPanelBase::draw(gcn::Graphics* graphics)
{
    auto* textures = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    if (textures == nullptr) {
        TStyleContainer::draw(graphics);
        return;
    }
    const int outer = textures->getAlpha();
    textures->setAlpha(static_cast<int>(static_cast<float>(mAlpha) * static_cast<float>(outer) / 255.0f));
    TStyleContainer::draw(graphics);
    textures->setAlpha(outer);
}

TStyleLabel* TPanelBase::AddLabel(const std::string& text, int x, int y, int width, int height,
                                  const gcn::Color& colour)
{
    auto label = std::make_unique<TStyleLabel>(text, colour);
    label->setDimension(gcn::Rectangle(x, y, width, height + 1));
    label->setVisible(true);
    add(label.get());
    mLabels.push_back(std::move(label));
    return mLabels.back().get();
}

TStyleButton2* TPanelBase::AddButton(const std::string& id, const std::string& caption, int x, int y, int width,
                                     int height, const ButtonImageSet* images, const std::string& caption2,
                                     const gcn::Color& colour)
{
    const bool quendoWhite = LayoutVariant == 8 && colour == gcn::Color(255, 255, 255, 255);
    auto button = std::make_unique<TStyleButton2>(caption, quendoWhite ? gcn::Color(0, 0, 0, 255) : colour,
                                                  "button_press.wav");
    button->setActionEventId(id);
    button->setSize(width, height);
    if (images != nullptr) {
        button->SetImageNormal(images->normal);
        button->SetImageHighlight(images->highlight);
        button->SetImagePressed(images->pressed);
        button->SetImageDisabled(images->disabled);
    }
    button->SetCaptionLine2(caption2);
    IHumanInputDevices* hid = FindHumanInputDevices();
    button->mTwoLines = hid != nullptr && hid->GetKeyboardType() != 0;
    button->addActionListener(this);
    button->addKeyListener(this);
    add(button.get(), x, y);
    mButtons.push_back(std::move(button));
    return mButtons.back().get();
}

void TPanelBase::AddEntry(int id, int value, const std::string& text, gcn::Label* label)
{
    mEntries.push_back(Entry{id, value, text, label});
    if (label != nullptr)
        label->setCaption(text);
}

void TPanelBase::SetEntryValue(int id, int value)
{
    for (Entry& entry : mEntries)
        if (entry.id == id)
            entry.value = value;
}

int TPanelBase::GetEntryValue(int id) const
{
    for (const Entry& entry : mEntries)
        if (entry.id == id)
            return entry.value;
    return 0;
}

void TPanelBase::SetEntryText(int id, const std::string& text)
{
    for (Entry& entry : mEntries) {
        if (entry.id != id)
            continue;
        entry.text = text;
        if (entry.label != nullptr)
            entry.label->setCaption(text);
    }
}

std::string TPanelBase::GetEntryText(int id) const
{
    for (const Entry& entry : mEntries)
        if (entry.id == id)
            return entry.text;
    return std::string();
}
