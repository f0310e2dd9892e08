// Construction of the PALVIN player screen, in the order its widgets are made (later widgets are
// drawn over earlier ones).
#include "layouts/palvin/TBottomPanelPALVIN.h"
#include "layouts/common/CashOutPanel.h"
#include "layouts/common/SkinCut.h"

#include "app/ParamMasks.h"
#include "db/TDBApplication.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TCanvas.h"
#include "game/bets/TBetStake.h"
#include "game/client/TRaravizeClient.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TImage.h"
#include "lang/TLangMessages.h"
#include "layouts/palvin/PalvinRules.h"
#include "layouts/palvin/TBoardGraphicsPALVIN.h"
#include "layouts/palvin/TStatisticsFrame_PALVIN.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleLights.h"
#include "screen/widgets/TStyleLightsButton.h"
#include "screen/widgets/TStyleNumberBar.h"
#include "gui/comp/TStyleCyphers2.h"

#include <SDL_surface.h>
#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>
#include <guichan/widgets/container.hpp>

#include <cstdio>
#include <cstdlib>

namespace {

const gcn::Color kPvWhite(255, 255, 255, 255);
const gcn::Color kPvBlack(0, 0, 0, 255);


} // namespace

int64_t TBottomPanelPALVIN::Param(const char* key, const char* def, const char* caption, const char* description,
                                  bool logChanges)
{
    wsfwk_sdl2::TAppParam* p = gApplication != nullptr
                                   ? gApplication->GetOrSet(key, def, caption, description, station::kReadAllWriteGroup,
                                                            !logChanges)
                                   : nullptr;
    return p != nullptr ? p->AsInt(std::atol(def)) : std::atol(def);
}

gcn::Image* TBottomPanelPALVIN::Picture(const std::string& name)
{
    gcn::TImage* image = gcn::TImage::LoadCached(name, true, 1);
    if (image != nullptr)
        mHeldImages.push_back(image);   // the widgets take references of their own
    return image;
}

gcn::Image* TBottomPanelPALVIN::CutSkin(ISkinSource::Look look, const SDL_Rect& area)
{
    gcn::SDLTexture* cut = layoutskin::CutSkin(ISkinSource::View::Board, look, area, 1);
    if (cut == nullptr)
        return nullptr;
    mCutImages.emplace_back(cut);
    return cut;
}

gcn::SDLTrueTypeFont* TBottomPanelPALVIN::GetFont(int index) const
{
    return index >= 0 && index < kFontCount ? mFonts[static_cast<size_t>(index)].get() : nullptr;
}

TBottomPanelPALVIN::TBottomPanelPALVIN(gcn::Container* parent, int x, int y, int width, int height)
    : TBottomPanel(parent, x, y, width, height)
{
    if (parent == nullptr) {
        std::printf("I need a parent!\n");
        return;
    }
    sCurrent = this;
    mpStatisticsFrame = nullptr;
    mpHotColdPanel = nullptr;
    mpJackpotVideo = nullptr;
    mLastBetCredit = 0;
    mLastWonCredit = 0;

    Param("FONT_SZ_CHIP", "13", "ChipSelect FontSize", "Velikost pisave [5..100]", false);
    if (!MakeBoard())
        return;

    // Who may do what: a group-wide change of these leaves an audit line.
    mAllowDenominationSelectWhilePlaying =
        Param("ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", "1", "AllowDenominationSelectWhilePlaying",
              "Can player change  denomination(vitual credit coefficient) in the game (0=false, 1=true).", true);
    mLockButtonDisabled = Param("LOCK_BUTTON_DISABLED", "0", "Is Lock Button(inPlayerGUI) Disabled",
                                "Can the player lock the playstation.", true);
    mPayoutButtonMode = Param("PAYOUT_BUTTON_DISABLED", "0", "Is Payout(inPlayerGUI) Disabled",
                              "Is the payout button disabled. 0-ON with confirmation, 1-OFF, 2-ON without confirmation.",
                              true);
    mLateralBetMaxWidth = Param("LATERAL_BET_MAX_WIDTH", "4", "LateralBetMaxWidth",
                                "What is the maximum width allowed when pressing the Lateral key. Max = 10!", false);

    mpCreditSelect =
        // The chooser's box is widened about its centre: three buttons 148 wide (the chooser's
        // placing width) need 584 pixels to lie whole inside it. It keeps the chooser's own
        // picture, made at that width: the message box's picture (499 wide) left the third button
        // standing out of the box.
        std::make_unique<TVirtualCreditSelect>(this, 211, 435, 600, 100, mAllowDenominationSelectWhilePlaying != 0);
    mpCreditSelect->SetVisible(false);
    mpCreditSelect->setFocusable(false);
    mpCreditSelectPanel = mpCreditSelect.get();

    MakeFonts();

    mpPayout = layoutparts::MakeCashOutPanel(parent, 362, 100, 300, 500, "PALVIN");
    mpPayoutPanel = mpPayout.get();

    MakeFixedButtons();
    MakeSpecialBets();
    MakeWideBets();
    mpBtnDenomi = AddScreenButton("btnDenomi", "0.05", 390, 14, 88, 88, "", GetFont(FDEN), 0, 0, kPvBlack, 1);
    MakeWinNumberPictures();
    MakeJackpotDisplay();
    MakeChips();
    MakeStart();
    MakeLights();
    MakeTimeBarAndGameLine();

    // The credit toggle covers the meters; the chip captions in the base's form.
    if (mpCreditDisplayToggle != nullptr) {
        mpCreditDisplayToggle->setPosition(491, 12);
        mpCreditDisplayToggle->setSize(211, 198);
    }
    if (TBetStake* stake = CurrentStake()) {
        int64_t values[kChips] = {};
        for (int i = 0; i < kChips; ++i)
            values[i] = static_cast<int64_t>(stake->chipValues[static_cast<size_t>(i)]);
        SetChipButtonValues(values);
    }
    if (mpCreditDisplayToggle != nullptr)
        mpCreditDisplayToggle->requestMoveToTop();

    MakeMeters(parent);
    MakeStatusLines(parent);
    MakeNumberBar();

    mpStatistics = std::make_unique<TStatisticsFrame_PALVIN>(this, MyUtils::GetResourcePath(), 0, 107, 1019, 572, 200);
    mpStatisticsFrame = mpStatistics.get();
    RefreshWinNumberHistory(true, true);

    // An invisible touch area over the number bar.
    mpBtnStatistics = AddScreenButton("btnStatistics", "", 23, 15, 55, 258, "", nullptr, 0, 0, kPvWhite, 1);
    mpBtnStatistics->SetImageHighlight(nullptr);
    mpBtnStatistics->SetImagePressed(nullptr);
    mpBtnStatistics->SetImageNormal(nullptr);
    mpBtnStatistics->SetImageDisabled(nullptr);

    setOpaque(false);
    mLockPending = false;

    mpMessageBoxOwned = std::make_unique<TMessageBox>(parent, getWidth() / 2 - 250, 635, 499, 100, 1, 5, nullptr,
                                                             GetFont(FMSG), 0, 5);
    if (gcn::TImage* background = GetMsgPanelImage())
        mpMessageBoxOwned->SetBackgroundImage(background);
    mpMessageBox = mpMessageBoxOwned.get();

    mpLockPanel = std::make_unique<TStyleContainer>(nullptr, 300, 277, 400, 300, nullptr);
    mpLockPanel->setVisible(false);
    if (gcn::Image* lock = gcn::TImage::LoadCached("ClientLock.png", true, 1))
        mpLockPanel->SetBackgroundImage(lock);   // the overlay keeps this reference
    mpLockPanel->setFocusable(false);
    parent->add(mpLockPanel.get());
    mpLockOverlay = mpLockPanel.get();

    action(gcn::ActionEvent(nullptr, "btnChip2"));
}

TBottomPanelPALVIN* TBottomPanelPALVIN::sCurrent = nullptr;

TBottomPanelPALVIN::~TBottomPanelPALVIN()
{
    if (sCurrent == this)
        sCurrent = nullptr;
    // The widgets go before the pictures they draw.
    mpStatistics.reset();
    mpBar.reset();
    mpLights.reset();
    mpWinImages.reset();
    mpTimeBar.reset();
    mpJackpotCyphers.reset();
    mpJackpotCyphersDisabled.reset();
    mpJackpotBox.reset();
    mpJackpotBoxDisabled.reset();
    mpJackpotFilm.reset();
    mpMetersList.reset();
    mpMessageBoxOwned.reset();
    mpLockPanel.reset();
    mpPayout.reset();
    mpCreditSelect.reset();
    mpBoard.reset();
    for (gcn::Image* image : mHeldImages)
        stylecomp::ReleaseImage(image);
}

bool TBottomPanelPALVIN::MakeBoard()
{
    if (mpApp == nullptr)
        return false;
    auto* module = new TBoardGraphicsPALVIN();
    static int loadNow = 1;
    mpBoardModule = module;
    if (module->Register(mpApp, "BoardGraphics1", &loadNow, -1) != 0) {
        // The application's module list holds it from here on.
        Logf(LOG_ERROR, 0, "Player screen: the board module \"BoardGraphics1\" was refused: the panel stays empty");
        return false;
    }
    const SDL_Rect area = module->GetBoardRect();
    mpBoard = std::make_unique<TBoardPanel>(this, area.x - getX(), area.y - getY(), area.w, area.h);
    mpBoard->SetVisible(true);
    mpBoard->setFocusable(false);
    mpBoardPanel = mpBoard.get();
    return true;
}

void TBottomPanelPALVIN::MakeFonts()
{
    auto sized = [](const char* key, const char* def, const char* caption) {
        const int64_t value = Param(key, def, caption, "Font size [5..100]", false);
        const palvin::FontSize size = palvin::ClampFontSize(value);
        if (size.clamped)
            Logf(LOG_WARN, 0, "Player screen: %s %lld is outside 5..100: the font is made at %d points", key,
                 static_cast<long long>(value), size.size);
        return size.size;
    };
    struct FontRow {
        const char* file;
        int size;
    };
    FontRow rows[kFontCount] = {{"AppFont.ttf", 100}, {"AppFont.ttf", 11}, {"AppFont.ttf", 0}, {"AppFont.ttf", 0},
                                {"AppFont.ttf", 15},  {"AppFont.ttf", 22}, {"AppFont.ttf", 0}, {"PlayChipFont.ttf", 23},
                                {"PlayChipFont.ttf", 21}, {"AppFontSlim.ttf", 11}};
    for (int i = 0; i < kFontCount; ++i) {
        if (i == FMSG)
            rows[i].size = sized("FONT_SZ_MSG_BOX", "16", "MessageBox FontSize");
        else if (i == FGAME)
            rows[i].size = sized("FONT_SZ_GAME_MESSAGE", "18", "GameMessage FontSize");
        else if (i == FBAL)
            rows[i].size = sized("FONT_SZ_BALANCE", "18", "GameMessage FontSize");
        mFontSizes[static_cast<size_t>(i)] = rows[i].size;
        mFonts[static_cast<size_t>(i)] = stylecomp::OpenFont(rows[i].file, rows[i].size);
    }
}

void TBottomPanelPALVIN::MakeFixedButtons()
{
    auto screen = [this](const char* id, int bx, int by, int bw, int bh) {
        return AddScreenButton(id, "", bx, by, bw, bh, "", nullptr, 0, 0, kPvWhite, 1);
    };
    mpBtnHelp = screen("btnHelp", 378, 175, 108, 36);
    mpBtnHelp->SetActive(true);
    mpBtnHelp->SetCaption(Message(677, "Help"), 677);
    mpBtnHelp->mCaptionImageY = 8;
    mpHelpButton = mpBtnHelp;
    mpBtnLock = screen("btnLock", 378, 142, 108, 31);
    mpBtnLock->SetCaption(Message(676, "Lock"), 676);
    mpBtnLock->mCaptionImageY = 8;
    mpBtnLang = screen("btnLang", 378, 103, 108, 30);
    if (TLangMessages* lang = stylecomp::FindLangMessages())
        mpBtnLang->mLanguage = lang->GetNextLanguageId();
    mpBtnLang->SetCaption(Message(3, "SELECT LANGUAGE"), 3);
    mpBtnLang->mCaptionImageY = 8;
    mpBtnRepeat = screen("btnRepeat", 946, 540, 71, 68);
    mpBtnRepeat->mClickSound.clear();
    mpBtnClear = screen("btnClear", 946, 608, 71, 68);
    mpBtnClear->mClickSound.clear();
    mpBtnNeighb = screen("btnNeighb", 7, 540, 71, 67);
    mpBtnNeighb->mClickSound.clear();
    mpBtnTrack = screen("btnTrack", 7, 607, 71, 68);
    mpBtnTrackRacetrack = AddTrackButton("btnTrack", "", 7, 607, 71, 68, "", nullptr, 0, 0, kPvWhite, 1);
    mpBtnTrackRacetrack->setVisible(false);
}

void TBottomPanelPALVIN::MakeSpecialBets()
{
    mpBtnZerroGame = nullptr;
    for (const palvin::SpecialBet& bet : palvin::SpecialBetRow(mDoubleZero)) {
        TStyleButton2* button = AddScreenButton(bet.id, "", bet.x, 686, 65, 66, "", nullptr, 0, 0, kPvWhite, 1);
        const std::string id = bet.id;
        // The pay button of a single-zero table keeps its click.
        if (!(id == "btnPay" && !mDoubleZero))
            button->mClickSound.clear();
        if (id == "btnMem")
            mpBtnMem = button;
        else if (id == "btnZerroGame")
            mpBtnZerroGame = button;
        else if (id == "btnBigSeries")
            mpBtnBigSeries = button;
        else if (id == "btnSeries58")
            mpBtnSeries58 = button;
        else if (id == "btnOrphans")
            mpBtnOrphans = button;
        else if (id == "btnPay")
            mpBtnPay = button;
        else if (id == "btnMax")
            mpBtnMax = button;
    }
    // A double-zero table has no zero game: its place and name go to the big series.
    if (mDoubleZero)
        mpBtnZerroGame = mpBtnBigSeries;
}

void TBottomPanelPALVIN::MakeWideBets()
{
    static const char* const kIds[kWideBets] = {"btnWideBet0", "btnWideBet1", "btnWideBet2", "btnWideBet4",
                                                "btnWideBet6"};
    static const int kXs[kWideBets] = {10, 82, 151, 221, 292};
    for (size_t i = 0; i < kWideBets; ++i) {
        TStyleRadioButton* radio =
            AddTrackRadioButton(kIds[i], "", "grpWideBets", kXs[i], 686, 65, 66, nullptr, 0, 0, kPvWhite, 1);
        radio->setVisible(false);
        mpWideBetButtons[i] = radio;
    }
    mpWideBetButtons[0]->setSelected(true);
}

void TBottomPanelPALVIN::MakeWinNumberPictures()
{
    mpWinImages = std::make_unique<TStyleImageList>(this, 85, 19, 283, 133);
    for (const std::string& name : palvin::WinNumberPictureNames(mDoubleZero)) {
        gcn::Image* image = Picture(name);
        if (mpWinImages->AddImage(image) < 0) {
            std::printf("Error Loading %s\n", (MyUtils::GetResourcePath() + name).c_str());
            // Its place stays, so that number n still shows picture n.
            mpWinImages->AddEmptyImage();
        }
    }
    mpWinImages->ShowImage(0);
    mpWinNumberImages = mpWinImages.get();
}

void TBottomPanelPALVIN::MakeChips()
{
    static const int kXs[kChips] = {505, 591, 677, 761, 846, 931};
    TBetStake* stake = CurrentStake();
    for (int i = 0; i < kChips; ++i) {
        TStyleRadioButton* chip =
            AddScreenRadioButton("btnChip" + std::to_string(i + 1), "", "grpCHIPS", kXs[i], 674, 85, 85, GetFont(FCHIP),
                                 i == 0 ? 4 : 3, 2, kPvBlack, 1);
        if (stake != nullptr)
            chip->SetCaption(palvin::ChipCaption(static_cast<int64_t>(stake->chipValues[static_cast<size_t>(i)])));
        // A chip is chosen on the completed click, not as the finger goes down.
        chip->mSelectOnPress = false;
        mpChips[static_cast<size_t>(i)] = chip;
        mpChipButtons[i] = chip;
    }
    mSelectedChip = 1;
    mpChips[1]->setSelected(true);
    if (TRaravizeClient* client = RaravizeClient(); client != nullptr && stake != nullptr)
        client->SetChipValue(static_cast<int64_t>(stake->chipValues[1]));
}

void TBottomPanelPALVIN::MakeStart()
{
    mpBtnStart = AddScreenButton("btnStart", "", 796, 73, 153, 153, "", nullptr, 0, 0, kPvWhite, 1);
    mpStartButton = mpBtnStart;
    if (mpApp != nullptr) {
        auto task = std::make_unique<wsfwk_sdl2::TtthMemberLarge<TBottomPanelPALVIN>>(
            this, &TBottomPanelPALVIN::BtnStartBlink, 500, wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER, nullptr,
            "TBottomPanelPALVIN::BtnStartBlink, 500");
        mpBlinkTask = mpApp->AddTask(task.get(), 0);
        if (mpBlinkTask != nullptr)
            task.release();   // the task manager's from here on
    }
    mpBtnStart->SetActive(false);
    mpBtnStart->setVisible(true);
}

void TBottomPanelPALVIN::MakeLights()
{
    mpLights = std::make_unique<TStyleLights>(this, 727, 0, 289, 289);
    if (mDoubleZero) {
        mpLights->setEnabled(true);
        mpLights->setVisible(true);
        for (int light = 0; light < 38; ++light)
            for (int kind = 0; kind < 3; ++kind)
                mpLights->SetLightImage(light, kind, Picture(palvin::LightPictureName(light, kind)));
    } else {
        mpLights->setEnabled(false);
        mpLights->setVisible(false);
    }
    // Over the start button: a touch there lights the numbers while it starts the round.
    mpLightsStart = mpLights->AddButton("btnStart", "", 69, 73, 153, 153);
    if (mpLightsStart != nullptr) {
        mpLightsStart->SetLights(mpLights.get());
        mpLightsStart->addActionListener(this);
        mpLightsStart->setVisible(true);
    }
}

void TBottomPanelPALVIN::MakeTimeBarAndGameLine()
{
    mpTimeBar = std::make_unique<TStyleTimeBar>();
    mpTimeBar->setSize(620, 30);
    mpTimeBar->SetPercent(0, false);
    mpTimeBar->SetBackgroundImage(CutSkin(ISkinSource::Look::Hover, SDL_Rect{82, 250, 620, 30}));
    mpTimeBar->SetCoverImage(CutSkin(ISkinSource::Look::Normal, SDL_Rect{82, 250, 620, 30}));
    mpTimeBar->SetFillFromRight();
    add(mpTimeBar.get(), 82, 250);

    mpGameMessageLabel = AddLabel(this, "", 90, 224, 601, 37, kPvWhite, GetFont(FGAME));
    mpGameMessageLabel->setAlignment(gcn::Graphics::CENTER);
}

void TBottomPanelPALVIN::MakeMeters(gcn::Container* parent)
{
    mpMetersList = std::make_unique<TStyleListBox>(parent, 512, 8, 169, 192, 1, 6, 0, 3);
    mpMetersList->SetCellText(0, 0, Message(1011, "Credit"), 1011);
    mpMetersList->SetCellText(0, 2, Message(1013, "Bet"), 1013);
    mpMetersList->SetCellText(0, 4, Message(1010, "Last Win"), 1010);
    for (int row = 0; row < 6; ++row) {
        mpMetersList->SetCellAlignment(0, row, row % 2 == 0 ? gcn::Graphics::LEFT : gcn::Graphics::RIGHT);
        mpMetersList->SetCellFont(0, row, GetFont(FBAL));
    }
    // The meters lie over the credit toggle; a touch on them reaches the toggle.
    mpMetersList->setMouseHitMode(gcn::HIT_NOTHING);
    mpMetersList->Show();
}

void TBottomPanelPALVIN::MakeStatusLines(gcn::Container* parent)
{
    // The version on the malfunction notice's line, right of the notice: in the layout's place on the
    // bottom line (120 wide, between the screen's edge and the master's state) its text ran out to
    // both sides and only its middle showed. Between the notice and the first chip (505) it has 278
    // pixels: in the narrow face it keeps a readable height there (shrunk from the plain face's
    // 11 points it was 10 pixels high).
    const std::string version = gApplication != nullptr ? gApplication->GetVersion() : std::string();
    gcn::Font* narrow = GetFont(FSLIM) != nullptr ? GetFont(FSLIM) : GetFont(F11);
    TStyleLabel* versionLabel = AddLabel(parent, version, 226, 670, 278, 16, kPvWhite, narrow);
    versionLabel->setId("plVersion");
    versionLabel->setAlignment(gcn::Graphics::RIGHT);
    versionLabel->SetTextMode(TStyleLabel::SIZE_SHRINK);
    versionLabel->setVisible(true);

    mpNetworkErrorLabel = AddLabel(parent, Message(767, "No master!"), 130, 749, 120, 20, kPvWhite, GetFont(F15));
    mpNetworkErrorLabel->setAlignment(gcn::Graphics::CENTER);
    int station = 0;
    if (auto* db = dynamic_cast<TDBApplication*>(gApplication))
        station = db->GetOwnInstance().TYPE_NUMBER;
    mpBoardNumberLabel = AddLabel(parent, Message(715, "Playboard") + ": " + MyUtils::IntToStrBase(station, 10), 260,
                                  748, 160, 20, kPvWhite, GetFont(F15));
    mpGameIdLabel = AddLabel(this, Message(768, "Game") + ": 0", 420, 749, 100, 20, kPvWhite, GetFont(F15));
    mpGameIdLabel->setAlignment(gcn::Graphics::CENTER);
    // One English text for the malfunction line, here as at the language switch.
    mpMalfunctionLabel =
        AddLabel(parent, Message(765, "Malfunction voids all plays and pays"), 12, 671, 450, 16, kPvWhite, GetFont(F11));
    mpMalfunctionLabel->setAlignment(gcn::Graphics::LEFT);
    struct Line {
        TStyleLabel** member;
        const char* text;
        int y, w;
    };
    // The devices' states one under the other beside the time bar, below START: along the screen's
    // bottom edge (y 757, 12 high) the line was cut in half by the edge and lay under the chips.
    const Line lines[] = {{&mpBillStatusLabel, "Bill: Not ready", 229, 300},
                          {&mpTicketStatusLabel, "Ticket: Not ready", 246, 300},
                          {&mpCoinStatusLabel, "Coins: Not ready", 263, 300}};
    for (const Line& line : lines) {
        *line.member = AddLabel(parent, line.text, 714, line.y, line.w, 16, kPvWhite, GetFont(F11));
        (*line.member)->setAlignment(gcn::Graphics::LEFT);
    }
}

void TBottomPanelPALVIN::MakeNumberBar()
{
    mpBar = std::make_unique<TStyleNumberBar>(this, 31, 25, 38, 241, GetFont(F15));
    auto small = [this](const char* name) -> gcn::Image* {
        gcn::Image* whole = Picture(name);
        gcn::TImage* cut = whole != nullptr ? CropTexture(whole, 3, 3, 21, 21, 1) : nullptr;
        if (cut == nullptr)
            return nullptr;
        mCutImages.emplace_back(cut);
        return cut;
    };
    mpBar->SetImageBlack(small("BlkNum.bmp"));
    mpBar->SetImageRed(small("RedNum.bmp"));
    mpBar->SetImageGreen(small("GrnNum.bmp"));
    mpBar->SetImageBlackLarge(Picture("BlkNumL.bmp"));
    mpBar->SetImageRedLarge(Picture("RedNumL.bmp"));
    mpBar->SetImageGreenLarge(Picture("GrnNumL.bmp"));
    mpBar->SetImageDefault(Picture("EmptyNum.bmp"));
    mpBar->SetGapAfterNewest(1);
    mpBar->SetGap(2);
    for (int i = 0; i < 11; ++i)
        mpBar->PushNumber(0, 0);
    mpBar->SetVertical(true);
    mpBar->SetShift(7);
    mpBar->SetCapacity(10);
    mpNumberBar = mpBar.get();
}

std::vector<gcn::Widget*> TBottomPanelPALVIN::AllControls() const
{
    std::vector<gcn::Widget*> all = {mpBtnHelp,   mpBtnLock,     mpBtnLang,   mpBtnRepeat, mpBtnClear,
                                     mpBtnNeighb, mpBtnTrack,    mpBtnTrackRacetrack, mpBtnMem,
                                     mpBtnBigSeries, mpBtnSeries58, mpBtnOrphans, mpBtnPay, mpBtnMax};
    if (mpBtnZerroGame != mpBtnBigSeries)
        all.push_back(mpBtnZerroGame);
    all.insert(all.end(), mpWideBetButtons.begin(), mpWideBetButtons.end());
    all.push_back(mpBtnDenomi);
    all.insert(all.end(), mpChips.begin(), mpChips.end());
    all.push_back(mpBtnStart);
    all.push_back(mpLightsStart);
    all.push_back(mpBtnStatistics);
    all.push_back(mpCreditDisplayToggle);
    std::vector<gcn::Widget*> made;
    for (gcn::Widget* widget : all)
        if (widget != nullptr)
            made.push_back(widget);
    return made;
}

gcn::Widget* TBottomPanelPALVIN::FindWidget(const std::string& id, int nth) const
{
    for (gcn::Widget* widget : AllControls()) {
        std::string own = widget->getActionEventId();
        if (auto* button = dynamic_cast<TStyleButton2*>(widget))
            own = button->GetOwnActionId();
        else if (auto* radio = dynamic_cast<TStyleRadioButton*>(widget))
            own = radio->GetOwnActionId();
        if (own == id && nth-- == 0)
            return widget;
    }
    return nullptr;
}

TStyleButton2* TBottomPanelPALVIN::FindButton(const std::string& id, int nth) const
{
    return dynamic_cast<TStyleButton2*>(FindWidget(id, nth));
}

TStyleRadioButton* TBottomPanelPALVIN::FindRadio(const std::string& id) const
{
    return dynamic_cast<TStyleRadioButton*>(FindWidget(id));
}
