// The main attendant menu's construction, captions, sub-panel query and software information
// pages. The runtime (opening, closing, the per-frame status) is in TPanelMenuStatus.cpp, the
// button functions in TPanelMenuFunctions.cpp.
#include "menu/shell/TPanelMenu.h"

#include "app/TRaravizeStandaloneApp.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "gui/IHumanInputDevices.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/gcn/TImage.h"
#include "lang/TLangMessages.h"
#include "gui/comp/CaptionImageCache.h"
#include "menu/MenuBoxOrigin.h"
#include "menu/money/TPayoutPanel.h"
#include "menu/stations/TOtherStationsPanel.h"
#include "menu/logs/TTotalsAllLog.h"
#include "menu/money/TCountersPanel.h"
#include "menu/money/TCreditPanel.h"
#include "menu/money/THopperRetryPanel.h"
#include "menu/money/THoperControl.h"
#include "menu/shell/ShellCommon.h"
#include "menu/shell/TPowerMenuPanel.h"
#include "menu/shell/TSetupPanel.h"

#include <guichan/graphics.hpp>

#include <algorithm>

using menushell::MenuText;

namespace {

constexpr int kReadCacheGlobal = 3;
constexpr int kReadAll = 15;
// 137 is 9 | (8 << 4): the low four bits are the domains read, the next four the domain written.
// The 9 is the same mask with which MD5_LAST is read further down.
constexpr int kReadCacheStationWriteStation = 137;
// Read from every domain, created in the group (4) or global (2) domain.
constexpr int kReadAllWriteGroup = 15 | (4 << 4);
// The same packing: 15 | 32 is 47, and the group variant above is 15 | 64, which is 79.
constexpr int kReadAllWriteGlobal = 15 | (2 << 4);
constexpr int kMaxLanguages = 50;

// An absent application, an absent parameter and a null value all give an empty string, so a label
// built from it shows just its prefix, such as "MD5: ".
std::string PanelMenuParamText(const char* name, int mask)
{
    if (gApplication == nullptr)
        return std::string();
    wsfwk_sdl2::TAppParam* p = gApplication->GetParam(name, mask);
    return p != nullptr && !p->IsNull() ? p->AsString() : std::string();
}

// A missing or null parameter counts as 0, which the checksum functions below treat as the check
// being switched off.
int64_t PanelMenuIntegrityMode()
{
    if (gApplication == nullptr)
        return 0;
    wsfwk_sdl2::TAppParam* mode = gApplication->GetParam("DO_INTEGRITY_CHECK", kReadCacheGlobal);
    return mode != nullptr && !mode->IsNull() ? mode->AsInt(0) : 0;
}

// Guards the places that add a listener: neither null nor the shared NullParam object may get one.
// A parameter that passes can still hold a null value, so readers of the value test IsNull or give
// AsInt a default.
bool PanelMenuUsableParam(wsfwk_sdl2::TAppParam* p) { return p != nullptr && p != &wsfwk_sdl2::TAppParam::NullParam; }

} // namespace

// Builds the whole menu in an order that matters: the box first, as the coordinates derive from
// it, then buttons and labels, then the listeners and handlers that write to them. A listener
// added before its widget exists could run on a pointer not yet set. The sub-panels come after the
// menu has its final position and height, because some of them are placed from getX and getY.
TPanelMenu::TPanelMenu(gcn::Container* parent, int x, int y, int width, int height)
    : TMenuPanelBase(parent, x, y, width, height)
{
    // 1. The origin of the grid and the labels. A screen too low for the full box gets the short
    // one; the menu drawn as a window in the middle of the screen then moves to the screen's top, and
    // its window grows to hold the whole box (its Exit and Continue row at the box's foot).
    const int areaHeight = parent != nullptr ? parent->getHeight() : 0;
    MenuBox place = MenuBoxFor(LayoutVariant, y, areaHeight);
    if (place.height != MenuRows::kFullHeight && y > 0) {
        setY(0);
        place = MenuBoxFor(LayoutVariant, 0, areaHeight);
    }
    // With a parent the window grows no further than the parent's lower edge: a box from 0 to 800
    // in a parent 768 high gives 768. Without a parent areaHeight is 0 and there is no such limit.
    if (place.y + place.height > getHeight())
        setHeight(areaHeight > 0 ? std::min(place.y + place.height, areaHeight - getY()) : place.y + place.height);
    // Compared by width alone; a menu as wide as its parent counts as full-screen and takes the
    // other place for the key warning in step 7.
    const bool windowed = parent != nullptr && getWidth() < parent->getWidth();
    mBoxCorner = {place.x, place.y};
    // Built with the height of the box actually chosen. Vertical offsets inside the box go through
    // row, and a new widget's offset must too, or it would not follow the short box.
    const MenuRows row(place.height);
    const int x0 = place.x;
    const int y0 = place.y;
    const gcn::Color white(255, 255, 255);
    const gcn::Color grey(0xB4, 0xB4, 0xB4);

    // 2. The key line.
    mpLblKeyInserted = AddLabel("ADMIN MANAGER KEY INSERTED:", x0 + 10, y0 + row(25), 460, 23, white);
    mpLblKeyInserted->setAlignment(gcn::Graphics::CENTER);

    // 3. The grid. The pay-in and payout buttons take the ids of the decks' own keys.
    const int32_t keyboard = KeyboardType();
    const ButtonImageSet* big = &GetBigButtonImages();
    // The columns are 154 apart: a button of 140 and a gap of 14. Continue starts at c2 and spans
    // two columns, 140 + 14 + 140 = 294.
    const int c1 = x0 + 16, c2 = x0 + 170, c3 = x0 + 324;
    std::string payInKey = "[ 3 ]";
    // The default for any keyboard that is not one of the two decks, including type 0 when there
    // is no input module. The id is kept in a member because it differs between stations.
    mPayInId = "btn3";
    if (keyboard == kKeyboardOskelV2) {
        mPayInId = "btnDenomi";
        payInKey = "[Denom]";
    } else if (keyboard == kKeyboardOskel) {
        mPayInId = "btnChip";
        payInKey = "[Chip]";
    }
    const bool deckPayout = keyboard == kKeyboardOskelV2 || keyboard == kKeyboardOskel;
    mpBtnPayIn = AddButton(mPayInId, MenuText(637, "PayIN"), c1, y0 + row(94), 140, 54, big, payInKey, white);
    mpBtnPayOut = AddButton(deckPayout ? "btnNeighb" : "btn9", MenuText(639, "PayOUT"), c3, y0 + row(94), 140, 54, big,
                            deckPayout ? "[Lateral]" : "[ 9 ]", white);
    // The two counter buttons are made without a caption, since SetCounterCaption decides how
    // their text and key are shared between the two lines.
    mpBtnPeriodicCounters = AddButton("btn2", "", c1, y0 + row(162), 140, 54, big, "[ 2 ]", white);
    mpBtnLifetimeCounters = AddButton("btn5", "", c2, y0 + row(162), 140, 54, big, "[ 5 ]", white);
    SetCounterCaption(mpBtnPeriodicCounters, 601, "Periodic Counter", "[ 2 ]");
    SetCounterCaption(mpBtnLifetimeCounters, 602, "Lifetime Counter", "[ 5 ]");
    mpBtnSetup = AddButton("btn8", MenuText(636, "Setup"), c3, y0 + row(162), 140, 54, big, "[ 8 ]", white);
    mpBtnPlatforms = AddButton("btn1", MenuText(1712, "Platforms"), c1, y0 + row(230), 140, 54, big, "[ 1 ]", white);
    mpBtnKeyboard = AddButton("btnKeyboard", MenuText(1781, "Keyboard"), c2, y0 + row(230), 140, 54, big, "", white);
    mpBtnPower = AddButton("btn7", MenuText(645, "Power"), c3, y0 + row(230), 140, 54, big, "[ 7 ]", white);
    mpBtnUsbLoad = AddConfirmButton("btn13", "USB Load", c1, y0 + row(325), 140, 54, big, "[ 13 ]", white);
    mpBtnUsbLoad->mPromptCaption = "Load?";
    mpBtnUsbLoad->mConfirmedCaption = "Loading..";
    // Hidden buttons are created all the same, so that the id list below and SetCaptions can use
    // their pointers without a test.
    mpBtnUsbLoad->setVisible(false);
    mpBtnResetJackpot =
        AddButton("btnHelp", MenuText(675, "Reset Jackpot"), c2, y0 + row(325), 140, 54, big, "[ HELP ]", white);
    mpBtnResetJackpot->setVisible(false);
    // Added after Reset Jackpot in the same cell: drawn above it when both are shown.
    mpBtnHoppers = AddButton("btnPay", MenuText(1791, "Hoppers"), c2, y0 + row(325), 140, 54, big, "[ PAY ]", white);
    mpBtnHoppers->setVisible(false);
    mpBtnPrintLastTicket =
        AddButton("btnMax", MenuText(1790, "Print Last Ticket"), c3, y0 + row(325), 140, 54, big, "[ MAX ]", white);
    mpBtnPrintLastTicket->setVisible(false);
    mpBtnExit = AddButton("btnClear", MenuText(608, "Exit"), c1, y0 + row(655), 140, 54, big, "[ CLR ]", white);
    mpBtnExit->mClickSound = "menu_back.wav";
    // Active to begin with, and it stays so when the parameter below cannot be used: otherwise
    // nothing in this constructor would enable it.
    mpBtnExit->SetActive(true);

    // 4. Exit is active only while the menu stays open when the key is pulled.
    if (gApplication != nullptr) {
        wsfwk_sdl2::TAppParam* closeOnKeyOut = gApplication->GetOrSet(
            "CLOSE_ADMIN_MENU_ON_KEY_OUT", "1", "Close Menu On Key Out",
            "Automatically close the admin menu when the key is removed.", kReadAllWriteGroup, true);
        if (PanelMenuUsableParam(closeOnKeyOut)) {
            // A null value reads as 1, the menu closing with the key, and makes Exit inactive.
            // mExitForced is the second way to keep Exit active, so a change of the parameter must
            // not overrule it; that is why both flags are combined here.
            const int id = closeOnKeyOut->AddListener([this](wsfwk_sdl2::TAppParam* p, int flags) {
                mExitActive = p->AsInt(1) == 0;
                mpBtnExit->SetActive(mExitActive || mExitForced);
            });
            // The listener captures this. Each parameter and id noted in this list is what the
            // destructor uses to remove it, so a listener left out of the list could be called on
            // a destroyed menu.
            mParamListeners.emplace_back(closeOnKeyOut, id);
            // Addresses just the listener added above, by its id, so that the button takes on the
            // present value without waiting for a change.
            closeOnKeyOut->NotifyListeners(static_cast<unsigned>(id), 16);
        }
    }

    // 5. Continue.
    mpBtnContinue = AddButton("btn0", MenuText(607, "Continue"), c2, y0 + row(655), 294, 54, &GetLongButtonImages(),
                              "[ 0 ]", white);

    // Maps ids to buttons for GetButton. The ids are asked of the buttons themselves, so pay-in
    // and payout are found under the deck's own key; Exit is entered under a fixed id. The cast on
    // USB Load is needed because all elements of a braced list in a range for must have one type.
    for (TStyleButton2* b : {mpBtnPayIn, mpBtnPayOut, mpBtnSetup, mpBtnPeriodicCounters, mpBtnLifetimeCounters,
                             mpBtnPower, mpBtnKeyboard, mpBtnPlatforms, mpBtnHoppers, mpBtnExit,
                             static_cast<TStyleButton2*>(mpBtnUsbLoad), mpBtnContinue, mpBtnResetJackpot,
                             mpBtnPrintLastTicket})
        mButtonIds.emplace_back(b == mpBtnExit ? std::string("btnClear") : b->getActionEventId(), b);
    // An inactive button (Exit while the key closes the menu, PayOUT without credit) stays
    // readable: the caption's own inactive grey is nearly the grey of the inactive face.
    for (const auto& [id, b] : mButtonIds)
        b->SetCaptionDisabledColour(gcn::Color(0xD0, 0xD0, 0xD0));

    // 6. The small labels.
    auto font = [this](int size) -> gcn::Font* {
        // mFonts owns the font and the label gets a bare pointer, so the entry must stay as long
        // as the label uses it. Growing the vector moves the owning pointers, not the fonts, and
        // earlier labels keep valid addresses. A font that cannot be opened gives null, which is
        // passed on to AddLabel.
        std::unique_ptr<gcn::SDLTrueTypeFont> f = stylecomp::OpenFont("AppFont.ttf", size);
        if (!f)
            return nullptr;
        mFonts.push_back(std::move(f));
        return mFonts.back().get();
    };
    gcn::Font* small = font(11);
    mpLblCpuTemperature = AddLabel(this, "", x0 + 355, y0 + row(778), 115, 13, white, small);
    mpLblCpuTemperature->setAlignment(gcn::Graphics::RIGHT);
    mpLblFrameRate = AddLabel(this, "15 fr/sec", x0 + 10, y0 + row(778), 115, 13, white, small);
    mpLblFrameRate->setAlignment(gcn::Graphics::LEFT);
    mpLblDateTime = AddLabel("1.1.2000 00:00:00", x0 + 10, y0 + row(710), 460, 23, white);
    mpLblDateTime->setAlignment(gcn::Graphics::CENTER);
    mpLblPrinterStatus = AddLabel("Printer ready.", x0 + 10, y0 + row(380), 460, 20, white);
    mpLblPrinterStatus->setAlignment(gcn::Graphics::CENTER);
    mShowExternalMemory = false;

    // 7. The warning while no key is programmed.
    // The menu drawn as a window has no free line above or below its box: there the warning takes
    // the gap between the grid's third and fourth rows, shrunk to the box's width less the margins
    // its labels keep (the window's backdrop is the box's: beyond it the board shows).
    if (windowed)
        mpLblNoKeysWarning = AddLabel(this, "WARNING: NO KEYS PROGRAMMED - DEFAULT FULL ACCESS!!!", x0 + 10,
                                      y0 + row(289), MenuRows::kWidth - 20, 30, gcn::Color(0xFF, 0x00, 0x09), font(27));
    else
        mpLblNoKeysWarning = AddLabel(this, "WARNING: NO KEYS PROGRAMMED - DEFAULT FULL ACCESS!!!", 0,
                                      LayoutVariant == 2 ? 0 : getHeight() - 85, getWidth(), 30,
                                      gcn::Color(0xFF, 0x00, 0x09), font(27));
    mpLblNoKeysWarning->setAlignment(gcn::Graphics::CENTER);
    mpLblNoKeysWarning->SetLayoutModes(TStyleLabel::SIZE_SHRINK, TStyleLabel::SIZE_TO_TEXT);
    // Hidden at construction; the text is fixed here, so showing the warning later takes no more
    // than a change of visibility.
    mpLblNoKeysWarning->setVisible(false);

    // 8. Pay-in by the attendant.
    if (gApplication != nullptr) {
        wsfwk_sdl2::TAppParam* payin = gApplication->GetOrSet(
            "ALLOW_PAYIN_BY_ATTENDANT", "0", "Allow Payin By Attendant",
            "Allow attendant payin with the key, regardless of the key priority.", kReadAllWriteGlobal, true);
        if (PanelMenuUsableParam(payin)) {
            // The member holds the parameter's number, with 0 for a null value, and the listener
            // below keeps it current so that readers need not look up the parameter.
            mAllowPayinByAttendant = payin->AsInt(0);
            const int id = payin->AddListener([this](wsfwk_sdl2::TAppParam* p, int flags) {
                mAllowPayinByAttendant = p->AsInt(0);
            });
            mParamListeners.emplace_back(payin, id);
            payin->NotifyListeners(static_cast<unsigned>(id), 16);
        }
    }

    // 9. The sub-panels. The large ones lie in the menu's parent, so that they are not cut to the
    // menu's rectangle where the menu is smaller than the screen.
    int screenWidth = 0, screenHeight = 0;
    // A size that is missing or null stays 0, which the lines below take as unknown: the panels
    // then get their design size of 1280x1024 and no offset.
    if (gApplication != nullptr) {
        if (wsfwk_sdl2::TAppParam* w = gApplication->GetParam("ScreenW", kReadAll); w != nullptr && !w->IsNull())
            screenWidth = static_cast<int>(w->AsInt(0));
        if (wsfwk_sdl2::TAppParam* h = gApplication->GetParam("ScreenH", kReadAll); h != nullptr && !h->IsNull())
            screenHeight = static_cast<int>(h->AsInt(0));
    }
    const bool wide = screenWidth == 1920;
    // Centres a panel of 1280 on a screen of 1920: (1920 - 1280) / 2 = 320. The 28 below is
    // likewise (1080 - 1024) / 2; layout 8 lifts the panels by 20, to 8. Just the width is tested,
    // so any screen 1920 wide gets these offsets.
    const int lx = wide ? 320 : 0;
    const int ly = wide ? 28 - (LayoutVariant == 8 ? 20 : 0) : 0;
    // Without a parent the menu itself holds the large panels. Later code compares area or
    // getParent with this to tell the two cases apart, because the coordinates then count from the
    // menu's corner.
    gcn::Container* area = parent != nullptr ? parent : this;
    // The full-screen panels are made for 1280x1024; on a smaller screen they end at its edges.
    const int fullWidth = screenWidth > 0 ? std::min(1280, screenWidth) : 1280;
    // Width and height are limited separately: a screen of 1366x768 gives a panel of 1280x768.
    const int fullHeight = screenHeight > 0 ? std::min(1024, screenHeight) : 1024;
    // This panel and the others made with x0, y0 and the box's size are children of the menu and
    // cover its box exactly, the short box included.
    mpPayoutPanel = std::make_unique<TPayoutPanel>(this, x0, y0, MenuRows::kWidth, place.height);
    mpPayoutPanel->SetBackgroundImage(Common().payPanelImage);
    mpPayoutPanel->SetVisible(false);
    mpCreditPanel = std::make_unique<TCreditPanel>(this, x0, y0, MenuRows::kWidth, place.height);
    mpCreditPanel->SetBackgroundImage(Common().payPanelImage);
    mpCreditPanel->SetVisible(false);
    mpCountersPanel = std::make_unique<TCountersPanel>(this, x0, y0, MenuRows::kWidth, place.height);
    mpCountersPanel->SetBackgroundImage(Common().countersPanelImage);
    mpCountersPanel->SetVisible(false);
    mpTotalsAllLog = std::make_unique<TTotalsAllLog>(area, lx, ly, fullWidth, fullHeight);
    mpPowerMenuPanel = std::make_unique<TPowerMenuPanel>(this, x0, y0, MenuRows::kWidth, place.height);
    mpPowerMenuPanel->SetBackgroundImage(Common().powerPanelImage);
    mpPowerMenuPanel->SetVisible(false);
    mpSetupPanel = std::make_unique<TSetupPanel>(area, lx, ly, 1280, 1024);
    mpSetupPanel->SetBackgroundImage(Common().setupPanelImage);
    mpSetupPanel->SetVisible(false);
    // The retry panel opens as the menu closes (an interrupted payout): it lies beside the menu.
    // Its title and buttons take the top 350 pixels; on a screen lower than the box's 800 the panel
    // (and its backdrop) ends at the screen's bottom edge instead of running past it.
    const int retryY = (area == this ? 0 : getY()) + y0;
    // A panel in the parent needs the menu's own position added to the box's corner, which retryY
    // includes. On a screen 1024 high with retryY at 300 the height is min(800, 724) = 724. An
    // unknown screen height of 0 fails the comparison and leaves 800.
    const int retryHeight = screenHeight > retryY ? std::min(800, screenHeight - retryY) : 800;
    mpHopperRetryPanel =
        std::make_unique<THopperRetryPanel>(area, (area == this ? 0 : getX()) + x0, retryY, 480, retryHeight);
    mpHopperRetryPanel->SetBackgroundImage(Common().adminPanelImage);
    mpHopperRetryPanel->SetVisible(false);
    // Relative to the menu, as this panel is its child. Layouts not named below keep 0, 0, the
    // menu's top left corner.
    int hx = 0, hy = 0;
    if (LayoutVariant == 1 || LayoutVariant == 3) {
        hx = 231;
        hy = 157;
    } else if (LayoutVariant == 7 || LayoutVariant == 8 || LayoutVariant == 9) {
        hx = 550;
        hy = 185;
    }
    mpHopperControl = std::make_unique<THoperControl>(this, hx, hy, 820, 710);
    mpHopperControl->SetVisible(false);
    mpOtherStationsPanel = std::make_unique<TOtherStationsPanel>(area, lx, ly, fullWidth, fullHeight);
    mpOtherStationsPanel->SetBackgroundImage(Common().otherStationsPanelImage);

    // 10. The information labels.
    // A version or checksum longer than the line (a build's full name) is shrunk to it.
    auto info = [&](const std::string& text, int dy, const gcn::Color& colour) {
        TStyleLabel* label = AddLabel(text, x0 + 24, y0 + row(dy), 430, 20, colour);
        label->SetLayoutModes(TStyleLabel::SIZE_SHRINK, TStyleLabel::SIZE_TO_TEXT);
        return label;
    };
    info(MenuText(1575, "Terminal version") + ": " + (gApplication != nullptr ? gApplication->GetVersion() : ""),
         410, white);
    info("MD5: " + PanelMenuParamText("FirmwareMD5", kReadAll), 430, grey);
    info("SHA1: " + PanelMenuParamText("FirmwareSHA1", kReadAll), 450, grey);
    // Null when the application is of another class, and also when there is none; the line for the
    // RNG version is then made with an empty text.
    auto* station = dynamic_cast<TRaravizeStandaloneApp*>(gApplication);
    mpLblRngVersion = info(station != nullptr ? station->GetRNGVersion() : std::string(), 480, white);
    info("MD5: " + PanelMenuParamText("MasterMD5", kReadAll), 500, grey);
    info("SHA1: " + PanelMenuParamText("MasterSHA1", kReadAll), 520, grey);
    mpLblSerialNumber =
        info(MenuText(799, "Serial Number") + ": " + PanelMenuParamText("RARAVIZE_NAME", kReadAll), 550, white);
    // The software information page: the package's checksum and its state.
    mpLblChecksum = info("", 580, grey);
    mpLblJurisdiction = info("", 610, white);
    mpLblChecksumState = info("", 632, white);

    // 11. The jurisdiction.
    if (gApplication != nullptr) {
        wsfwk_sdl2::TAppParam* jurisdiction = gApplication->GetParam("JURISDICTION", kReadCacheGlobal);
        if (PanelMenuUsableParam(jurisdiction)) {
            // The value "PERU" is shown as "GLI11."; other values appear unchanged. The listener
            // writes to mpLblJurisdiction, so this step must stay after the labels of step 10.
            const int id = jurisdiction->AddListener([this](wsfwk_sdl2::TAppParam* p, int flags) {
                const std::string value = p->AsString();
                mpLblJurisdiction->SetText("Jurisdiction: " + (value == "PERU" ? std::string("GLI11.") : value), 0);
            });
            mParamListeners.emplace_back(jurisdiction, id);
            jurisdiction->NotifyListeners(static_cast<unsigned>(id), 1);
        }
    }

    // 12. The menu language: the stored default, and the language chosen for this run in the
    // selector (a parameter of its own that is never stored).
    if (gApplication != nullptr) {
        wsfwk_sdl2::TAppParam* language = gApplication->GetOrSet("MENU_LANGUAGE", "11", "Menu language",
                                                                 "Default menu language", kReadAllWriteGlobal, true);
        if (PanelMenuUsableParam(language)) {
            const int id = language->AddListener([](wsfwk_sdl2::TAppParam* param, int flags) {
                // Other kinds of notification are ignored, so that they neither reset the language
                // nor post an action. The language is set before the action goes out, and a
                // receiver that fetches its texts anew gets the new language.
                if ((flags & (1 | 16)) == 0)
                    return;
                TPanelBase::SetMenuLanguage(static_cast<int>(param->AsInt(0)));
                menushell::PostValue("OnMenuLanguageChange", 0);
            });
            mParamListeners.emplace_back(language, id);
        }
        // The selector starts from the stored default, or from "11" when the parameter is unusable
        // or null, the same value that GetOrSet is given above.
        const std::string start = PanelMenuUsableParam(language) && !language->IsNull() ? language->AsString() : "11";
        mpCurrentLanguage = std::make_unique<wsfwk_sdl2::TAppParam>("CURRENT_MENU_LANGUAGE", gApplication->GetOwnId());
        // Set before the listener below is added, so giving the start value does not itself post
        // OnMenuLanguageChange.
        mpCurrentLanguage->SetValue(start);
        // As high as its arrows (40), around the same middle line; the slider adds itself to the menu.
        mpLanguageSelector = std::make_unique<TStyleSlider>(this, x0 + 115, y0 + row(755), 250, 40, nullptr, false, false);
        // Ids without a descriptor are skipped, so the list may have gaps in its numbers. Each
        // item carries its id twice, as text and as number, and SelectValue below is given the
        // start value in both forms: "11" and 11.
        if (TLangMessages* lang = stylecomp::FindLangMessages())
            for (int id = 0; id < kMaxLanguages; ++id)
                if (lang->GetDescriptor(id) != nullptr)
                    mpLanguageSelector->AddItem(lang->GetLanguageCaption(id), std::to_string(id), id);
        mpLanguageSelector->SelectValue(start, std::atoi(start.c_str()));
        mpLanguageSelector->SetParam(mpCurrentLanguage.get());
        // Not entered in mParamListeners: the parameter belongs to this menu, and the lambda
        // captures nothing of it. Just flag 1 passes here, whereas the stored default above also
        // reacts to 16.
        mpCurrentLanguage->AddListener([](wsfwk_sdl2::TAppParam* p, int flags) {
            if ((flags & 1) == 0)
                return;
            TPanelBase::SetMenuLanguage(static_cast<int>(p->AsInt(0)));
            menushell::PostValue("OnMenuLanguageChange", 0);
        });
        mpLanguageSelector->addActionListener(this);
        mActionElements.push_back(mpLanguageSelector.get());
    }

    // 13. The action handlers.
    if (gApplication != nullptr) {
        using H = wsfwk_sdl2::TahMember<TPanelMenu>;
        // Both actions lead to the same handler, so a key put in and a request to show the menu
        // open it by one path. The handlers added in this step hold this as their owner, by which
        // the destructor removes them together.
        for (const char* opener : {"OnAdminKeyIn", "OnShowAdminMenu"})
            gApplication->AddActionListener(opener, new H(this, &TPanelMenu::OnOpenRequest), wsfwk_sdl2::AHT_MAIN);
        gApplication->AddActionListener("OnAdminKeyOut", new H(this, &TPanelMenu::OnAdminKeyOut), wsfwk_sdl2::AHT_MAIN);
        gApplication->AddActionListener("OnShowExternalMemory", new H(this, &TPanelMenu::OnShowExternalMemory),
                                        wsfwk_sdl2::AHT_MAIN);
        gApplication->AddActionListener("OnUSBUpdateRequest", new H(this, &TPanelMenu::UpdateFromUSB),
                                        wsfwk_sdl2::AHT_MAIN);
        gApplication->AddActionListener("OnIntegrityCheck", new H(this, &TPanelMenu::OnIntegrityCheck),
                                        wsfwk_sdl2::AHT_MAIN);
    }
    // 14. The USB stick watcher.
    StartUsbWatcher();

    // Called directly once so that the checksum labels have content before the first action
    // arrives. It writes to the labels of step 10 and therefore cannot move ahead of them.
    OnIntegrityCheck();
}

TPanelMenu::~TPanelMenu()
{
    // The USB work is stopped first, while the members are still whole. After it go the listeners,
    // the tasks and the action handlers, all of which could otherwise call into the menu after its
    // destruction.
    StopUsbWork();
    for (const auto& [param, id] : mParamListeners)
        param->RemoveListener(id);
    if (gApplication == nullptr)
        return;
    // Either task pointer may be null when nothing is waiting, hence the test before removal.
    for (wsfwk_sdl2::TTimedTaskHandler* task : {mpDelayedShow, mpShowPanelTask})
        if (task != nullptr)
            gApplication->RemoveTask(task, true);
    // Removes by owner, so the pointer must equal the one given to the handlers in the
    // constructor; the cast pins it to the same class.
    gApplication->RemoveOwnerListeners(static_cast<TPanelMenu*>(this), true);
}

// Answers 0 when the input module is absent or of another type. The constructor then uses the ids
// of the ordinary keys, and SetCounterCaption leaves the key name off the second line.
int32_t TPanelMenu::KeyboardType() const
{
    auto* hid = dynamic_cast<IHumanInputDevices*>(GetModule(&Shared::hid));
    return hid != nullptr ? hid->GetKeyboardType() : 0;
}

// Splits the text at its first blank: "Periodic Counter" becomes "Periodic" above "Counter", and
// the key name is not shown. A translation of one word stays whole, since substr up to npos takes
// everything; the key name then goes to the second line, which is used only with a keyboard type
// other than 0.
void TPanelMenu::SetCounterCaption(TStyleButton2* button, int id, const std::string& defaultText,
                                   const std::string& key)
{
    const std::string text = MenuText(id, defaultText);
    const size_t blank = text.find(' ');
    button->SetCaption(text.substr(0, blank), 0);
    if (blank != std::string::npos) {
        button->SetCaptionLine2(text.substr(blank + 1));
        button->mTwoLines = true;
    } else {
        button->SetCaptionLine2(key);
        button->mTwoLines = KeyboardType() != 0;
    }
}

// Fetches the texts again, so a call after a change of language brings the buttons up to date. The
// ids and defaults repeat those of the constructor and must be changed in both places, or a
// caption would differ after the first call.
void TPanelMenu::SetCaptions()
{
    mpBtnPayIn->SetCaption(MenuText(637, "PayIN"), 0);
    mpBtnPayOut->SetCaption(MenuText(639, "PayOUT"), 0);
    SetCounterCaption(mpBtnPeriodicCounters, 601, "Periodic Counter", "[ 2 ]");
    SetCounterCaption(mpBtnLifetimeCounters, 602, "Lifetime Counter", "[ 5 ]");
    mpBtnSetup->SetCaption(MenuText(636, "Setup"), 0);
    if (mpBtnPlatforms != nullptr)
        mpBtnPlatforms->SetCaption(MenuText(1712, "Platforms"), 0);
    mpBtnPower->SetCaption(MenuText(645, "Power"), 0);
    mpBtnResetJackpot->SetCaption(MenuText(675, "Reset Jackpot"), 0);
    mpBtnExit->SetCaption(MenuText(608, "Exit"), 0);
    mpBtnPrintLastTicket->SetCaption(MenuText(1790, "Print Last Ticket"), 0);
    mpBtnHoppers->SetCaption(MenuText(1791, "Hoppers"), 0);
    mpLblSerialNumber->SetText(MenuText(799, "Serial Number") + ": " + PanelMenuParamText("RARAVIZE_NAME", kReadAll),
                               0);
    mpBtnKeyboard->SetCaption(MenuText(1781, "Keyboard"), 0);
}

// The list begins with the menu itself, so the answer is true also when the menu is open without
// any sub-panel. Null entries are passed over, which allows a call before all the panels exist.
bool TPanelMenu::IsAnySubPanelVisible()
{
    for (gcn::Widget* w : std::initializer_list<gcn::Widget*>{
             this, mpCreditPanel.get(), mpPayoutPanel.get(), mpCountersPanel.get(), mpSetupPanel.get(),
             mpPowerMenuPanel.get(), mpOtherStationsPanel.get(), mpHopperRetryPanel.get()})
        if (w != nullptr && w->isVisible())
            return true;
    return false;
}

// Collects the widgets that belong to the menu but lie outside it in the parent, which a walk
// through the menu's own children would miss. On a menu without a parent the large panels are its
// children and are left out. The pointers remain owned by the panels, and the daily totals may
// appear later, so the list should be fetched anew rather than kept.
std::vector<gcn::Widget*> TPanelMenu::GetSideLayers() const
{
    std::vector<gcn::Widget*> layers;
    for (gcn::Widget* w : std::initializer_list<gcn::Widget*>{mpTotalsAllLog.get(), mpSetupPanel.get(),
                                                              mpHopperRetryPanel.get(), mpOtherStationsPanel.get()})
        if (w != nullptr && w->getParent() != this)
            layers.push_back(w);
    if (mpOtherStationsPanel != nullptr)
        if (gcn::Widget* viewer = mpOtherStationsPanel->GetLastGamesWidget())
            layers.push_back(viewer);
    // The counters page's daily totals, once made, lie there too on a windowed menu.
    if (mpCountersPanel != nullptr)
        if (gcn::Widget* totals = mpCountersPanel->GetTotalsLog(); totals != nullptr && totals->getParent() != this)
            layers.push_back(totals);
    return layers;
}

// Gives null for an unknown id. The ids depend on the keyboard: where pay-in is "btnDenomi", a
// search for "btn3" finds nothing, so callers must test the result.
TStyleButton2* TPanelMenu::GetButton(const std::string& id) const
{
    for (const auto& [own, button] : mButtonIds)
        if (own == id)
            return button;
    return nullptr;
}

// ---- software information pages --------------------------------------------------------------

std::string TPanelMenu::GetChecksumText() const
{
    if (PanelMenuIntegrityMode() == 0)
        return "MD5: Integrity check disabled!";
    return "MD5: " + PanelMenuParamText("MD5_LAST", 9);
}

// Compares the last sum with the stored one and gives an empty string when the check is off. The
// last sum is also the default offered for MD5_CORE: with none stored and a last sum of "a1" the
// two are equal and the result is "Checksum OK"; if the last sum later becomes "b2" while "a1" is
// stored, it is "Checksum FAILED".
std::string TPanelMenu::GetChecksumState() const
{
    if (PanelMenuIntegrityMode() == 0 || gApplication == nullptr)
        return std::string();
    const std::string last = PanelMenuParamText("MD5_LAST", 9);
    wsfwk_sdl2::TAppParam* core = gApplication->GetOrSet("MD5_CORE", last, "The MD5 sum of CORE pack",
                                                         "The MD5 sum of the CORE pack, or empty if not calculated",
                                                         kReadCacheStationWriteStation, false);
    const std::string stored = core != nullptr && !core->IsNull() ? core->AsString() : std::string();
    return stored == last ? "Checksum OK" : "Checksum FAILED";
}

void TPanelMenu::OnIntegrityCheck()
{
    InfoPage page;
    page.name = "core_tolvane.pack";
    page.manufacturer = PanelMenuParamText("MANUFACTURER", kReadAll);
    page.version = gApplication != nullptr ? gApplication->GetVersion() : std::string();
    page.md5 = PanelMenuParamText("MD5_LAST", 9);
    // Relies on the exact wording returned by GetChecksumState, so the two must change together.
    // With the check off the page counts as good without a comparison.
    page.checksumOk = PanelMenuIntegrityMode() == 0 || GetChecksumState() == "Checksum OK";
    // Replaces the earlier pages by this one; the index goes back to 0 because an old one could
    // lie beyond the end.
    mInfoPages.assign(1, page);
    mInfoPageIndex = 0;
    ShowInfoPage();
}

void TPanelMenu::ShowInfoPage()
{
    // An empty list or an index outside it leaves the labels as they were.
    if (mInfoPages.empty() || mInfoPageIndex < 0 || mInfoPageIndex >= static_cast<int>(mInfoPages.size()))
        return;
    const InfoPage& page = mInfoPages[static_cast<size_t>(mInfoPageIndex)];
    // The mode is read again here, not taken from the page, so showing the same page after a
    // change of mode gives the text for the new mode.
    const bool checking = PanelMenuIntegrityMode() != 0;
    mpLblChecksum->SetText(checking ? "MD5: " + page.md5 : "MD5: Integrity check disabled!", 0);
    mpLblChecksumState->SetText(checking ? (page.checksumOk ? "Checksum OK" : "Checksum FAILED") : "", 0);
    // With the check off the colour is set too, but the label is empty and hidden by the next
    // line.
    mpLblChecksumState->SetColor(page.checksumOk ? gcn::Color(0, 200, 0) : gcn::Color(220, 0, 0));
    mpLblChecksumState->setVisible(checking);
}

// Returns what the label holds since the last ShowInfoPage, whereas GetChecksumText reads the
// parameters at the time of the call; the two can differ until the page is shown again.
std::string TPanelMenu::GetShownChecksum() const { return mpLblChecksum->getCaption(); }

std::string TPanelMenu::GetShownChecksumState() const { return mpLblChecksumState->getCaption(); }
