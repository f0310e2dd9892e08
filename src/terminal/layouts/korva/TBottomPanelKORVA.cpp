#include "layouts/korva/TBottomPanelKORVA.h"

#include "db/TDBApplication.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/util/ImageCache.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/gcn/TImage.h"
#include "game/master/TRNGManager.h"
#include "jackpot/TJackpotClient.h"
#include "lang/TLangMessages.h"
#include "layouts/korva/KorvaCaptions.h"
#include "layouts/korva/TPresetsPanelKORVA.h"
#include "screen/panels/TKioskEndPanel.h"
#include "screen/panels/TKioskTicketsPanel.h"
#include "screen/panels/TLastGames.h"
#include "screen/panels/TLastGamesPanel.h"
#include "screen/panels/TRNGMenuPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"

#include <guichan/actionevent.hpp>
#include <guichan/widgets/container.hpp>

#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int kReadAllWriteGroup = 15 | (4 << 4);
constexpr int kReadAllCreateGlobal = 47;
const gcn::Color kWhite(255, 255, 255, 255);

// The stand-in's places for the layout's two extra buttons (the stand-in's strip keeps its own
// widgets where the reference layout has others).
constexpr int kPresetsButtonX = 1330, kPresetsButtonY = 960, kPresetsButtonW = 123, kPresetsButtonH = 103;
constexpr int kTicketButtonX = 8, kTicketButtonY = 4, kTicketButtonW = 501, kTicketButtonH = 100;
// The stand-in's cash-out button, under the win amount (the reference layout cashes out through its
// own pop-ups).
constexpr int kCashOutButtonX = 1700, kCashOutButtonY = 990, kCashOutButtonW = 200, kCashOutButtonH = 80;
// The stand-in's button of the last games' viewer, beside the presets button.
constexpr int kLastGameButtonX = 1460, kLastGameButtonY = 960, kLastGameButtonW = 123, kLastGameButtonH = 103;
// The wheel video and the wheel choice button over it (1920 x 1080 screen).
constexpr int kVideoX = 682, kVideoY = 9, kVideoW = 556, kVideoH = 251;
constexpr int kSetRNGX = 682, kSetRNGY = 35, kSetRNGW = 556, kSetRNGH = 220;

TLastGames* LastGames()
{
    return gApplication != nullptr ? dynamic_cast<TLastGames*>(gApplication->FindModule("LastGames1")) : nullptr;
}

TRNGManager* Wheels()
{
    return gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
}

int64_t GetOrSetInt(const char* key, const char* def, const char* caption, const char* description, int mask)
{
    wsfwk_sdl2::TAppParam* p =
        gApplication != nullptr ? gApplication->GetOrSet(key, def, caption, description, mask, true) : nullptr;
    return p != nullptr ? p->AsInt(std::atoll(def)) : std::atoll(def);
}

// Splits the text at the blank in the middle: w words, the first line ends before blank w / 2.
std::pair<std::string, std::string> SplitInTheMiddle(const std::string& text)
{
    std::vector<size_t> blanks;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == ' ')
            blanks.push_back(i);
    const size_t words = blanks.size() + 1;
    if (words == 1)
        return {text, std::string()};
    const size_t at = blanks[words / 2 - 1];
    return {text.substr(0, at), MyUtils::TrimCopy(text.substr(at + 1)) + " "};
}

} // namespace

TBottomPanelKORVA::TBottomPanelKORVA(gcn::Container* parent, int x, int y, int width, int height)
    : TStandInBottomPanel(parent, x, y, width, height, LayoutVariant == 9 ? 9 : 7)
{
    mpButtonFont = stylecomp::OpenFont("AppFontBold.ttf", 20);
    mpMiddleFont = stylecomp::OpenFont("AppFontBold.ttf", 16);
    mpSmallButtonFont = stylecomp::OpenFont("AppFontBold.ttf", 14);

    // The chooser over the whole panel; the value keeps 1 only where there is a choice to make.
    const int64_t selectWhilePlaying = GetOrSetInt(
        "ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", "1", "AllowDenominationSelectWhilePlaying",
        "Can player change  denomination(vitual credit coefficient) in the game (0=false, 1=true).", kReadAllWriteGroup);
    mpCreditSelect = std::make_unique<TVirtualCreditSelect>(this, 0, 0, width, height, selectWhilePlaying != 0);
    mpCreditSelect->SetVisible(false);
    mpCreditSelect->setFocusable(false);
    mSelectWhilePlaying = selectWhilePlaying & (mpCreditSelect->mDenominationCount > 1 ? 1 : 0);
    mpCreditSelectPanel = mpCreditSelect.get();

    mpPresetsButton = AddButton("btnPresets", "PRESETS", kPresetsButtonX - x, kPresetsButtonY - y, kPresetsButtonW,
                                kPresetsButtonH, &GetSmallButtonImages(), "", kWhite);
    mpPresetsButton->SetStretchImages(true);
    if (mpButtonFont)
        mpPresetsButton->setFont(mpButtonFont.get());
    mpPresetsButton->setVisible(true);
    mpPresets = std::make_unique<TPresetsPanelKORVA>(this, 0, 381, 1920, 699);
    MakeWheelParts(x, y, width, height);

    mpCashOutButton = AddButton("btnCashOut", "CASH OUT", kCashOutButtonX - x, kCashOutButtonY - y, kCashOutButtonW,
                                kCashOutButtonH, &GetSmallButtonImages(), "", kWhite);
    mpCashOutButton->SetStretchImages(true);
    if (mpButtonFont)
        mpCashOutButton->setFont(mpButtonFont.get());
    mpCashOutButton->setVisible(true);

    mpLastGameButton = mpLastGamesButton = AddButton("btnLastGame", "LAST GAME", kLastGameButtonX - x,
                                                     kLastGameButtonY - y, kLastGameButtonW, kLastGameButtonH,
                                                     &GetSmallButtonImages(), "", kWhite);
    mpLastGamesButton->SetStretchImages(true);
    mpLastGamesButton->mTwoLines = true;
    if (mpButtonFont)
        mpLastGamesButton->setFont(mpButtonFont.get());
    mpLastGamesButton->setVisible(true);

    if (IsKioskMode()) {
        mKioskTicketMinPrice = GetOrSetInt("KIOSK_TICKET_MIN_PRICE", "1", "Kiosk ticket min price",
                                           "Min bet in credits for enabling kiosk ticket creation button.",
                                           kReadAllCreateGlobal);
        ButtonImageSet special;
        special.normal = gcn::TImage::LoadCached("specialButtonN.png", true, 1);
        special.disabled = gcn::TImage::LoadCached("specialButtonD.png", true, 1);
        special.pressed = gcn::TImage::LoadCached("specialButtonP.png", true, 1);
        mpTicketButton = AddButton("btnTicket", "", kTicketButtonX - x, kTicketButtonY - y, kTicketButtonW,
                                   kTicketButtonH, &special, "", kWhite);
        for (gcn::TImage* image : {special.normal, special.disabled, special.pressed})
            stylecomp::ReleaseImage(image);   // the button holds its own
        mpTicketButton->SetStretchImages(true);
        mpTicketButton->mTwoLines = true;
        if (mpButtonFont)
            mpTicketButton->setFont(mpButtonFont.get());
        gcn::Container* screen = parent != nullptr ? parent : this;
        mpKioskPanel = std::make_unique<TKioskTicketsPanel>(screen, width / 2 - 640, height / 2 - 512, 1280, 1024);
        if (gcn::TImage* background = gcn::TImage::LoadCached("KioskPanel.png", true, 1)) {
            mpKioskPanel->SetBackgroundImage(background);
            stylecomp::ReleaseImage(background);
        }
        mpKioskTicketsPanel = mpKioskPanel.get();
        mpKioskTicketsInnerPanel = mpKioskPanel->GetEndPanel();   // the summary takes the touches too
        RefreshTicketButton();
    }

    if (mpApp != nullptr) {
        using Panel = TBottomPanelKORVA;
        mpApp->AddTask(new wsfwk_sdl2::TtthMemberLarge<Panel>(this, &Panel::BtnStartBlink, 500,
                                                              wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER, nullptr,
                                                              "TBottomPanelKORVA::BtnStartBlink, 500"),
                       0);
        const std::pair<const char*, void (Panel::*)()> handlers[] = {{"OnKioskTicketDone", &Panel::OnScreenSaverShow},
                                                                       {"SACalculateWinsCreate", &Panel::OnCreditPollOff},
                                                                       {"SAWaitGUIDoneExit", &Panel::OnCreditPollOn}};
        for (const auto& [name, method] : handlers)
            mpApp->AddActionListener(name, new wsfwk_sdl2::TahMember<Panel>(this, method, 1), wsfwk_sdl2::AHT_MAIN);
    }
    SetCaptions();
}

TBottomPanelKORVA::~TBottomPanelKORVA()
{
    if (mpApp != nullptr) {
        mpApp->RemoveOwnerListeners(static_cast<TBottomPanelKORVA*>(this), true);
        // Stopped tasks are not found again, so this ends; their queues delete them.
        while (wsfwk_sdl2::TTimedTaskHandler* task = mpApp->FindTask(static_cast<TBottomPanelKORVA*>(this)))
            mpApp->RemoveTask(task, true);
    }
    mpHideWinStatsTask = nullptr;
    mpCreditSelectPanel = nullptr;
    mpKioskTicketsPanel = nullptr;
    mpKioskTicketsInnerPanel = nullptr;
    if (auto* screen = mpKioskPanel ? dynamic_cast<gcn::Container*>(mpKioskPanel->getParent()) : nullptr)
        screen->remove(mpKioskPanel.get());
    mpKioskPanel.reset();
    if (TLastGames* lastGames = LastGames(); lastGames != nullptr && mpWheelVideo &&
                                             lastGames->GetVideoControl() == mpWheelVideo->GetVideoControl())
        lastGames->SetVideoControl(nullptr);
    mpVideoPanel = nullptr;
    mpJackpotVideo = nullptr;
    mpWheelChoicePanel = nullptr;
    mpWheelChoiceButton = nullptr;
    for (gcn::Widget* child : {static_cast<gcn::Widget*>(mpPresets.get()), static_cast<gcn::Widget*>(mpCreditSelect.get()),
                               static_cast<gcn::Widget*>(mpWheelVideo.get()), static_cast<gcn::Widget*>(mpWheelChoice.get()),
                               static_cast<gcn::Widget*>(mpJackpotFilm.get())})
        if (child != nullptr && child->getParent() == this)
            remove(child);
    mpJackpotFilm.reset();
    mpWheelChoice.reset();
    mpWheelVideo.reset();
    mpPresets.reset();
    mpCreditSelect.reset();
}

gcn::Widget* TBottomPanelKORVA::GetPresetsPanel() { return mpPresets.get(); }

void TBottomPanelKORVA::MakeWheelParts(int x, int y, int width, int height)
{
    // The stand-in scales the layout's places to its size.
    const double scale = static_cast<double>(width) / 1920.0;
    auto S = [scale](int v) { return static_cast<int>(v * scale + 0.5); };

    mpWheelVideo = std::make_unique<TVideoPanel>(this, 0, 0, width, height);
    mpWheelVideo->Mute();
    const RNGDataPtr wheel = Wheels() != nullptr ? Wheels()->GetCurrentInstance() : nullptr;
    const std::string url = wheel ? wheel->GetInstance().VIDEO_URL : std::string();
    const int loaded = url.empty() ? -1
                                   : mpWheelVideo->LoadVideo(url, S(kVideoX) - x, S(kVideoY) - y, S(kVideoW), S(kVideoH));
    mpWheelVideo->SetZoomRect(S(kVideoX) - x, S(kVideoY) - y, S(kVideoW), S(kVideoH));
    mpWheelVideo->SetAutoZoom(0);
    if (loaded >= 0) {
        auto crop = [](const char* key, const char* caption, const char* description) {
            return static_cast<int>(GetOrSetInt(key, "0", caption, description, 79));
        };
        mpWheelVideo->SetCrop(crop("VIDEO_CROP_TOP", "Video crop top", "Za koliko pikslov odrezemo video zgoraj."),
                              crop("VIDEO_CROP_BOTTOM", "Video crop bottom", "Za koliko pikslov odrezemo video spodaj."),
                              crop("VIDEO_CROP_LEFT", "Video crop left", "Za koliko pikslov odrezemo video levo."),
                              crop("VIDEO_CROP_RIGHT", "Video crop right", "Za koliko pikslov odrezemo video desno."));
    }
    mpWheelVideo->SetVisible(loaded >= 0);
    mpVideoPanel = mpWheelVideo.get();
    // The round pictures renew the camera's region from this control.
    if (TLastGames* lastGames = LastGames())
        lastGames->SetVideoControl(mpWheelVideo->GetVideoControl());

    // The jackpot film over the whole panel, with jackpot levels in use: loaded once, looping, hidden
    // until the base's jackpot show; a film that does not load leaves no panel.
    auto* jackpot = gApplication != nullptr ? dynamic_cast<TJackpotClient*>(gApplication->FindModule("JackpotClient1"))
                                            : nullptr;
    if (jackpot != nullptr && jackpot->GetEnabledLevels() > 0) {
        mpJackpotFilm = std::make_unique<TVideoPanel>(this, 0, 0, width, height);
        mpJackpotFilm->Mute();
        if (mpJackpotFilm->LoadVideo(MyUtils::GetResourcePath() + "JackpotWin.mp4", 0, 0, width, height) == 0) {
            mpJackpotFilm->SetLooping();
            mpJackpotFilm->SetAutoZoom(0);
            mpJackpotFilm->DisableSizeToggle();
            mpJackpotFilm->SetVisible(false);
            mpJackpotVideo = mpJackpotFilm.get();
        } else {
            remove(mpJackpotFilm.get());
            mpJackpotFilm.reset();
        }
    }

    mpSetRNGButton = AddButton("btnSetRNG", "", S(kSetRNGX) - x, S(kSetRNGY) - y, S(kSetRNGW), S(kSetRNGH), nullptr,
                               "", kWhite);
    mpSetRNGButton->SetActive(true);
    mpSetRNGButton->setVisible(Wheels() != nullptr && Wheels()->GetRNGCount() > 1);
    mpWheelChoiceButton = mpSetRNGButton;
    mpWheelChoice = std::make_unique<TRNGMenuPanel>(this, 0, 0, width, height);
    if (gcn::TImage* background = gcn::TImage::LoadCached("SemiTransBackground.png", true, 1)) {
        mpWheelChoice->SetBackgroundImage(background);
        stylecomp::ReleaseImage(background);
    }
    mpWheelChoice->SetVisible(false);
    mpWheelChoicePanel = mpWheelChoice.get();
    Logf(LOG_SILENT, 0, "RNGButtons OK!");
}

void TBottomPanelKORVA::action(const gcn::ActionEvent& event)
{
    if (mpCreditSelect && mpCreditSelect->isVisible()) {
        mpCreditSelect->action(event);
        return;
    }
    if (RouteToStatistics(event))
        return;
    const std::string& id = event.getId();
    if (id == "btnWinStatsButton") {
        // One pending hide: a new press starts the wait anew.
        if (mpApp != nullptr) {
            if (mpHideWinStatsTask != nullptr)
                mpApp->RemoveTask(mpHideWinStatsTask, true);
            mpHideWinStatsTask = new wsfwk_sdl2::TtthMember<TBottomPanelKORVA>(
                this, &TBottomPanelKORVA::OnHideWinStats, 10000, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                "TBottomPanelKORVA::OnHideWinStats, 10000");
            mpApp->AddTask(mpHideWinStatsTask, 0);
        }
        return;
    }
    if (id == "btnDenomi") {
        mpCreditSelect->SelectNext();
        return;
    }
    if (id == "btnPresets") {
        mpPresets->Open();
        return;
    }
    if (id == "btnCashOut") {
        CashOut();
        return;
    }
    if (id == "btnLastGame") {
        OpenLastGames();
        return;
    }
    if (id == "btnSetRNG") {
        if (mpSetRNGButton != nullptr && mpSetRNGButton->isVisible() && mpWheelChoice)
            mpWheelChoice->Show();
        return;
    }
    if (id == "btnTicket") {
        if (mpTicketButton != nullptr && mpTicketButton->IsActive() && mpKioskPanel)
            mpKioskPanel->Show();
        return;
    }
    TStandInBottomPanel::action(event);
}

void TBottomPanelKORVA::OpenLastGames()
{
    TLastGamesPanel* viewer = GetLastGamesPanel();
    if (viewer == nullptr)
        return;
    int number = 1;
    if (auto* db = dynamic_cast<TDBApplication*>(gApplication))
        number = db->GetOwnInstance().TYPE_NUMBER;
    viewer->SetStation(number, gApplication != nullptr ? gApplication->GetAppId() : std::string());
    viewer->requestMoveToTop();
    viewer->Show();
    if (viewer->HasPicture())
        Logf(LOG_INFO, 0, "Player screen: last games viewer: slot %d, game %lld", viewer->GetCurrentIndex(),
             static_cast<long long>(viewer->GetGameId()));
    else
        Logf(LOG_INFO, 0, "Player screen: last games viewer: no picture in slot %d", viewer->GetCurrentIndex());
}

int TBottomPanelKORVA::CashOut()
{
    auto* ledger = mpGameClient != nullptr
                       ? dynamic_cast<TStandaloneBalanceManager*>(mpGameClient->GetBalanceManager())
                       : nullptr;
    if (ledger == nullptr) {
        Logf(LOG_WARN, 0, "Player screen: CASH OUT pressed, but the station has no ledger that pays out");
        return -1;
    }
    Logf(LOG_INFO, 0, "Player screen: CASH OUT pressed");
    return ledger->StartPayout(-1);
}

void TBottomPanelKORVA::OnScreenSaverShow()
{
    SelectChip(1);
    if (!IsKioskMode())
        return;
    if (mpKioskPanel) {
        mpKioskPanel->Reset();
        mpKioskPanel->Hide();
    }
    if (mpGameClient != nullptr)
        mpGameClient->ClearAllBets();
}

void TBottomPanelKORVA::OnBetsOpen()
{
    TStandInBottomPanel::OnBetsOpen();
    mCreditHeld = false;
    if (mpApp == nullptr)
        return;
    using Panel = TBottomPanelKORVA;
    // The label's number is only text: the information stays 7000 ms.
    const std::tuple<void (Panel::*)(), uint32_t, const char*> once[] = {
        {&Panel::OnClearBetValueToDisplay, 5000, "TBottomPanelKORVA::OnClearBetValueToDisplay, 5000"},
        {&Panel::OnHideLastWinNumberInfo, 7000, "TBottomPanelKORVA::OnHideLastWinNumberInfo, 3000"}};
    for (const auto& [method, interval, label] : once)
        mpApp->AddTask(new wsfwk_sdl2::TtthMember<Panel>(this, method, interval,
                                                         wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED, label),
                       0);
}

void TBottomPanelKORVA::BtnStartBlink(wsfwk_sdl2::TTimedTaskHandler* /*task*/, void* /*data*/)
{
    mStartLit = IsBlinkDue() && !mStartLit;
    if (auto* start = dynamic_cast<TStyleButton2*>(mpStartButton))
        start->SetSelected(mStartLit);
}

void TBottomPanelKORVA::OnHideWinStats() { mpHideWinStatsTask = nullptr; }

void TBottomPanelKORVA::SetCaptions()
{
    if (mpKioskPanel)
        mpKioskPanel->SetCaptions();
    auto* lang = dynamic_cast<TLangMessages*>(mpLangMessages);
    const int language = lang != nullptr ? lang->GetCurrentLanguage() : 0;
    const bool doubleZero = IsDoubleZero();
    // Buttons sharing an id take that id's captions in the order they were made.
    std::map<std::string, int> seen;
    std::vector<std::pair<TStyleButton2*, int>> buttons;
    for (gcn::Widget* widget : mWidgets)
        if (auto* button = dynamic_cast<TStyleButton2*>(widget))
            buttons.emplace_back(button, seen[button->getActionEventId()]++);
    for (const korva::ButtonCaption& caption : korva::ButtonCaptions(doubleZero)) {
        for (auto& [button, variant] : buttons) {
            if (variant != caption.variant || button->getActionEventId() != caption.id)
                continue;
            const std::string text = Message(caption.message, korva::DefaultText(caption.message));
            const korva::CaptionLines lines = korva::MakeCaption(caption, text, doubleZero, language);
            if (gcn::SDLTrueTypeFont* font = CaptionFont(korva::CaptionFontFor(caption.id, MyUtils::ToUpper(text))))
                button->setFont(font);
            button->SetCaption(lines.line1, 0);
            if (caption.rule == korva::CaptionRule::Split)
                button->SetCaptionLine2(lines.line2);
            if (caption.secondLine)
                button->mTwoLines = true;
        }
    }
}

gcn::SDLTrueTypeFont* TBottomPanelKORVA::CaptionFont(int number) const
{
    switch (number) {
    case 1:
        return mpButtonFont.get();
    case 2:
        return mpMiddleFont.get();
    case 3:
        return mpSmallButtonFont.get();
    default:
        return nullptr;
    }
}

void TBottomPanelKORVA::RefreshTicketButton()
{
    if (mpTicketButton == nullptr)
        return;
    mpTicketButton->setVisible(IsKioskMode());
    const int64_t bet = mpGameClient != nullptr ? mpGameClient->GetBetCredit() : 0;
    const int combinations = mpKioskPanel ? mpKioskPanel->GetEntryCount() : 0;
    std::string line1, line2;
    bool active = true;
    if (combinations >= 1) {
        const std::string add = MyUtils::ToUpper(Message(1792, "Add combination"));
        if (!mpKioskPanel->isVisible())
            line1 = add + " " + std::to_string(combinations + 1);
        else if (combinations >= 2)
            line1 = add + " " + std::to_string(combinations);
        else
            line1 = MyUtils::ToUpper(Message(1749, "Create ticket"));
        line2 = bet == 0 ? MyUtils::ToUpper(Message(1922, "or Cancel")) : std::string();
    } else if (bet < mKioskTicketMinPrice) {
        active = false;
        std::tie(line1, line2) = SplitInTheMiddle(MyUtils::ToUpper(Message(1748, "Put bets to create ticket")));
    } else {
        line1 = MyUtils::ToUpper(Message(1749, "Create ticket"));
    }
    if (mpTicketButton->IsActive() != active)
        mpTicketButton->SetActive(active);
    if (mpTicketButton->GetCaption() != line1)
        mpTicketButton->SetCaption(line1, 0);
    if (mpTicketButton->GetCaptionLine2() != line2)
        mpTicketButton->SetCaptionLine2(line2);
}

void TBottomPanelKORVA::logic()
{
    RefreshTicketButton();
    // The wheel choice is offered while there are two wheels to choose from and no bets on the table.
    if (mpSetRNGButton != nullptr) {
        const bool offer = Wheels() != nullptr && Wheels()->GetRNGCount() > 1 &&
                           (mpGameClient == nullptr || mpGameClient->GetBetCredit() == 0);
        if (mpSetRNGButton->isVisible() != offer)
            mpSetRNGButton->setVisible(offer);
    }
    TStandInBottomPanel::logic();
}
