/*
 * Carries what the panels have in common: shared modules and pictures, fading in and out,
 * selection by cabinet keys and a small table of entries. Show and Hide do the widget side at once
 * and pass the start of the fade to the draw thread; drawLogic then moves the opacity on and
 * finishes the fade, and draw applies it. The shared block is filled by whichever panel is built
 * first and counts the living panels. Selection runs over mActionElements, with action turning key
 * ids into moves, activations and slider steps.
 */
#include "gui/comp/TPanelBase.h"

#include "fwk/base/RepeatedLines.h"

#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplication.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/util/ImageCache.h"
#include "gui/comp/ISkinSource.h"
#include "gui/comp/TActionElement.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TImage.h"

#include <guichan/actionevent.hpp>
#include <guichan/focushandler.hpp>
#include <guichan/graphics.hpp>
#include <guichan/widgets/label.hpp>

#include <cstdio>
#include <sys/stat.h>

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

// A module that is not found leaves the slot null, so the next panel built asks again.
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

// The letter before the extension picks the state: "smallButton" loads smallButtonN.png, then H, P
// and D for highlight, pressed and disabled. Slots already filled are left as they are.
void LoadSetOnce(TPanelBase::ButtonImageSet& set, const std::string& base)
{
    LoadOnce(set.normal, (base + "N.png").c_str());
    LoadOnce(set.highlight, (base + "H.png").c_str());
    LoadOnce(set.pressed, (base + "P.png").c_str());
    LoadOnce(set.disabled, (base + "D.png").c_str());
}

// Gives the set's pictures back and forgets them, so that a panel built later loads them anew.
void ReleaseSet(TPanelBase::ButtonImageSet& set)
{
    for (gcn::TImage** image : {&set.normal, &set.highlight, &set.pressed, &set.disabled}) {
        if (*image != nullptr)
            gcn::TImage::Release(*image);
        *image = nullptr;
    }
}

bool ResourceExists(const char* name)
{
    struct stat info {};
    return ::stat((MyUtils::GetResourcePath() + name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The board view's three skins are all there.
bool BoardSkinsLoaded()
{
    const ISkinSource* skins = TPanelBase::GetSkinSource();
    if (skins == nullptr)
        return false;
    for (ISkinSource::Look look : {ISkinSource::Look::Normal, ISkinSource::Look::Hover, ISkinSource::Look::Disabled})
        if (skins->GetSkin(ISkinSource::View::Board, look) == nullptr)
            return false;
    return true;
}

} // namespace

TPanelBase::Shared& TPanelBase::Common()
{
    static Shared shared;
    return shared;
}

void TPanelBase::ResetShared()
{
    // The pictures are released first, since assigning a fresh Shared would merely drop the
    // pointers. The panel count is carried over because living panels still count themselves down:
    // with two alive and the count at 0, the first destructor would reach -1 and the release at 0
    // would not happen.
    Shared& s = Common();
    for (gcn::TImage** image :
         {&s.adminPanelImage, &s.countersPanelImage, &s.keyProgrammPanelImage, &s.otherStationsPanelImage,
          &s.powerPanelImage, &s.setupPanelImage, &s.payPanelImage, &s.logPanelImage, &s.msgPanelImage}) {
        if (*image != nullptr)
            gcn::TImage::Release(*image);
        *image = nullptr;
    }
    for (ButtonImageSet* set : {&s.smallButtonImages, &s.bigButtonImages, &s.longButtonImages, &s.playerSelectImages})
        ReleaseSet(*set);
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
    // An empty currency is asked for again by each new panel, until the parameter has a text.
    if (s.currency.empty())
        s.currency = ParamText("BILL_CURRENCY");
    ++s.panelCount;
    // -1 means not read yet. The first panel that has an application reads "MENU_LANGUAGE",
    // offering the text of "DEF_LANGUAGE" as its default; without a parameter the language is 0.
    if (s.menuLanguage == -1 && App() != nullptr) {
        wsfwk_sdl2::TAppParam* language =
            App()->GetOrSet("MENU_LANGUAGE", ParamText("DEF_LANGUAGE"), "Menu language",
                            "Menu language - default is same as DEF_LANGUAGE", kMenuLanguageMask, true);
        s.menuLanguage = language != nullptr ? language->AsInt(0) : 0;
    }
    // Only reported: the panel is built to the end even when the skins are missing.
    if (!BoardSkinsLoaded()) {
        // Every panel made asks (the operator menu makes dozens at its first opening): said once.
        static wsfwk_sdl2::RepeatedLines* unloaded = new wsfwk_sdl2::RepeatedLines();
        const wsfwk_sdl2::RepeatedLines::Said said = unloaded->Note("skins");
        if (said.first)
            std::printf("Images not loaded\n");
        else if (said.summary)
            std::printf("Images not loaded%s\n", said.Summary().c_str());
    }
    LoadSetOnce(s.smallButtonImages, "smallButton");
    LoadSetOnce(s.bigButtonImages, "bigButton");
    LoadSetOnce(s.longButtonImages, "longButton");
    LoadSetOnce(s.playerSelectImages, "PlayerSelectButton");
    LoadOnce(s.adminPanelImage, "AdminPanel2.png");
    LoadOnce(s.countersPanelImage, "CountersPanel2.png");
    // The one picture whose file is looked for first; if it is absent, the slot stays null and no
    // load is tried.
    if (s.keyProgrammPanelImage == nullptr && ResourceExists("KeyProgrammPanel2.png"))
        LoadOnce(s.keyProgrammPanelImage, "KeyProgrammPanel2.png");
    LoadOnce(s.otherStationsPanelImage, "OtherStationsPanel2.png");
    LoadOnce(s.powerPanelImage, "PowerPanel2.png");
    LoadOnce(s.setupPanelImage, "SetupPanel2.png");
    LoadOnce(s.payPanelImage, "PayPanel2.png");
    // The log panel shares its picture file with the setup panel but has a slot of its own, which
    // ResetShared releases separately.
    LoadOnce(s.logPanelImage, "SetupPanel2.png");
    LoadOnce(s.msgPanelImage, "MsgPanel.png");

    // The panel stands in as its own focus widget until another is set; Show tests for this and
    // then asks for the focus itself.
    mpFocusWidget = this;
    setVisible(false);
    setFocusable(true);
    setTabInEnabled(false);
    mFade.SetEdgeModes(TAnimation::EDGE_CLAMP, TAnimation::EDGE_CLAMP);

    // A language change renews the captions on the draw queue. Show sets them too, so a panel
    // opened later is also up to date.
    if (App() != nullptr)
        App()->AddActionListener("OnMenuLanguageChange",
                                 new wsfwk_sdl2::TahMember<TPanelBase>(this, &TPanelBase::SetCaptions),
                                 wsfwk_sdl2::AHT_DRAW);
}

TPanelBase::~TPanelBase()
{
    // Dropped before anything else: steps still waiting in the draw queue hold only a weak pointer
    // to it, find it expired and do nothing.
    mSelf.reset();
    if (App() != nullptr)
        App()->RemoveOwnerListeners(this, true);
    Shared& s = Common();
    // The last panel to go returns the button pictures. The panel backgrounds stay loaded until
    // ResetShared.
    if (--s.panelCount == 0)
        for (ButtonImageSet* set :
             {&s.smallButtonImages, &s.bigButtonImages, &s.longButtonImages, &s.playerSelectImages})
            ReleaseSet(*set);
}

// Runs a fade step on the draw thread, or at once when there is no application to queue it.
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
    // A panel faded out and shown at once would otherwise be drawn fully transparent yet take
    // touches; a fade that was cut short keeps its opacity and goes on.
    if (visible && !mShowing && !mHiding)
        mAlpha = 255;
    if (visible && !isVisible())
        Show();
}

gcn::Widget* TPanelBase::GetFocusedWidget(gcn::Widget* widget)
{
    gcn::FocusHandler* handler = widget != nullptr ? widget->_getFocusHandler() : nullptr;
    return handler != nullptr ? handler->getFocused() : nullptr;
}

int TPanelBase::NextSelectable(bool forward) const
{
    const int n = static_cast<int>(mActionElements.size());
    // Looks at each other element once, wrapping round. With 5 elements and 1 selected, forward
    // tries 2, 3, 4, 0 and backward 0, 4, 3, 2. The current element is not tried, so -1 means
    // there is nowhere else to go; lists of none or one give that too.
    for (int step = 1; step < n; ++step) {
        const int k = forward ? step : n - step;
        const int index = ((mSelectedElement + k) % n + n) % n;
        TActionElement* element = mActionElements[static_cast<size_t>(index)];
        if (element != nullptr && element->IsShown() && element->IsEnabled() && !element->IsLocked())
            return index;
    }
    return -1;
}

void TPanelBase::action(const gcn::ActionEvent& event)
{
    if (mActionElements.empty())
        return;
    const std::string& id = event.getId();
    // The selection may lie outside the list. Activating and stepping then do nothing, while the
    // two move keys can still find an element.
    const bool inRange = mSelectedElement >= 0 && mSelectedElement < static_cast<int>(mActionElements.size());
    TActionElement* selected = inRange ? mActionElements[static_cast<size_t>(mSelectedElement)] : nullptr;
    if (id == "btnPayout" || id == "btnGameSelect") {
        // "btnGameSelect" moves forward, "btnPayout" back.
        const int next = NextSelectable(id == "btnGameSelect");
        if (next >= 0)
            SelectElement(next);
    } else if (id == "btnAutoSpin") {
        // Sent round again as "btnClear". There is no branch for that id here, so it takes effect
        // only in a panel that overrides action.
        action(gcn::ActionEvent(this, "btnClear"));
    } else if (id == "btnSpin") {
        if (selected != nullptr)
            selected->Activate();
    } else if (id == "btnGambleBlack" || id == "btnGambleRed") {
        if (selected != nullptr && selected->mType == "slider") {
            int direction = id == "btnGambleBlack" ? 1 : -1;
            if (LayoutVariant == 5)   // OSKEL's keys are the other way round
                direction = -direction;
            selected->Step(direction);
        }
    }
}

int TPanelBase::Show()
{
    // A panel that is fading out still counts as visible until FinishHideFade, so a Show during
    // that time changes nothing.
    if (isVisible() || mShowing)
        return 0;
    OnDrawThread(&TPanelBase::StartShowFade);
    setVisible(true);
    if (getParent() != nullptr) {
        getParent()->moveToTop(this);
        // The on-screen keyboard stays above a panel that opens beside it.
        wsfwk_sdl2::TAppGuiModuleBase* gui = App() != nullptr ? App()->GetGui() : nullptr;
        gcn::Widget* keyboard = gui != nullptr ? gui->GetOnScreenKeyboard() : nullptr;
        if (keyboard != nullptr && keyboard->getParent() == getParent())
            getParent()->moveToTop(keyboard);
    }
    if (mpFocusWidget != nullptr && mpFocusWidget != this && mpFocusWidget->isFocusable() &&
        mpFocusWidget->isVisible() && mpFocusWidget->isEnabled()) {
        mpFocusWidget->requestFocus();
        // Removed before being added, because Guichan keeps a listener as often as it is added;
        // without this a panel shown twice would get each key twice.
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
    // The panel stays visible while it fades; FinishHideFade makes it invisible at the end.
    OnDrawThread(&TPanelBase::StartHideFade);
    if (mModal && App() != nullptr)
        App()->PostAction("releaseGUICHAN_MODAL_FOCUS", this, wsfwk_sdl2::AHT_ANY);
    return 0;
}

void TPanelBase::StartShowFade()
{
    // A starting value only: if a fade-out is being turned round, drawLogic replaces it with the
    // fade's real value.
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
    // The start is put back in time so that the turned fade begins at the current opacity. If
    // kFadeMs were 500 and a fade-in had run 200, the fade-out would start 300 ago: 200 are left,
    // and the opacity goes on from two fifths.
    mFade.StartAt(running ? now - (kFadeMs - elapsed) : now);
}

void TPanelBase::FinishShowFade()
{
    // drawLogic reads the fade's value only while it runs, so the end value is set here.
    mAlpha = 255;
    mShowing = false;
    OnShowEnd();
}

void TPanelBase::FinishHideFade()
{
    // Read before the flag is cleared. A panel already made invisible by other means must not pull
    // the focus to its parent.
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
    // Runs before the children's logic. An invisible panel does not advance its fade, and one that
    // is neither showing nor hiding keeps its opacity.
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
    // The panel's opacity is scaled by the one already in force, so nested fades multiply: 128
    // within 128 gives 64. The outer value is put back for whatever is drawn next.
    textures->setAlpha(static_cast<int>(static_cast<float>(mAlpha) * static_cast<float>(outer) / 255.0f));
    TStyleContainer::draw(graphics);
    textures->setAlpha(outer);
}

void TPanelBase::AddEntry(int id, int value, const std::string& text, gcn::Label* label)
{
    // Ids are not checked for duplicates: the setters change every entry with the id, the getters
    // answer with the first. The label pointer is kept for SetEntryText, so the label has to
    // outlive that use; null means an entry without one.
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
    // An unknown id reads as 0, which cannot be told from an entry whose value is 0.
    return 0;
}

void TPanelBase::SetEntryText(int id, const std::string& text)
{
    for (Entry& entry : mEntries) {
        if (entry.id != id)
            continue;
        // The stored text and the label change together, so GetEntryText gives what was last set
        // on the label through the entry.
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
