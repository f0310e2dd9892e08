// The last stretch of the QUENDO panel's construction: show wins, the station number badge, the
// turned game id, the malfunction line and the device labels beside the panel, the bar of the last
// numbers, the statistics window and its button, the message box and the lock overlay, the
// handlers, the first chip pressed, the captions and the meters' decimals.
#include "layouts/quendo/TBottomPanelQUENDO.h"

#include "db/TDBApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TActionHandler.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/gcn/TImage.h"
#include "layouts/quendo/QuendoParams.h"
#include "layouts/quendo/QuendoRules.h"
#include "layouts/quendo/TStatisticsFrame_QUENDO.h"
#include "screen/widgets/TStyleNumberBar2.h"

#include <guichan/actionevent.hpp>

#include <cmath>

// Builds the panel's fixed texts. The badge, the game id and the malfunction line belong to this
// panel, while the master and device labels are added to the parent container, so hiding or
// disabling this panel does not by itself cover those four. The status labels are all created
// hidden with a default text, which leaves later code to change only text and visibility.
void TBottomPanelQUENDO::MakeStatusLabels(gcn::Container* parent)
{
    btnShowPossibleWins = TextImageButton(*this, "btnShowPossibleWins", 443, 154, 111, 42, 699, "Show Wins", true);
    btnShowPossibleWins->mTwoLines = true;
    btnShowPossibleWins->setVisible(true);
    btnShowPossibleWins->SetActive(true);

    mpPlayerNumberPanel = std::make_unique<TPanelBase>(this, 1794, 376, 88, 88);
    if (gcn::TImage* picture = Picture("Player.png"))
        mpPlayerNumberPanel->SetBackgroundImage(picture);
    mpPlayerNumberPanel->SetVisible(true);
    // The number stays 0 when the running application is not a TDBApplication, and the badge then
    // shows "0" instead of being left out.
    int station = 0;
    if (auto* db = dynamic_cast<TDBApplication*>(gApplication))
        station = db->GetOwnInstance().TYPE_NUMBER;
    pPlayboardNum = GlyphLabel(mpPlayerNumberPanel.get(), 1794, 376, 88, 88, std::to_string(station),
                               "/Fonts/HelveticaBold40px_InfoText", "pPlayboardNum");
    pPlayboardNum->SetAlignment(4);
    pPlayboardNum->setVisible(true);

    // With no other setting the default "1" shows the game id. The label below is created in
    // either case and the parameter decides only its visibility, so the pointer is set even when
    // the id is switched off.
    mShowGameId = quendo::Param("SHOW_GAME_ID_ON_PLAYER_SCREEN", "1", "Show Game Id",
                                "Show game id on the player screen?", quendo::kMask79);
    // The box is square, 160 by 160, so a quarter turn of the text needs no other size. Starting
    // at x -50, its centre lies at x 30, y 663, and its left part hangs over the panel's edge.
    plRegistrationInfo = GlyphLabel(this, -50, 583, 160, 160, MyUtils::ToUpper(Message(768, "Game") + ": 0"),
                                    "/Fonts/HelveticaBold15px_Malfunction", "plRegistrationInfo");
    plRegistrationInfo->SetAlignment(4);
    plRegistrationInfo->setVisible(mShowGameId != 0);
    plRegistrationInfo->SetAngle(270.0);   // standing along the left screen edge
    plMalfunctionLabel = GlyphLabel(this, 1224, 0, 628, 18, Message(765, "Malfunction voids all payments"),
                                    "Fonts/HelveticaBold15px_Malfunction", "plMalfunctionLabel");
    plMalfunctionLabel->SetAlignment(5);

    const gcn::Color grey(210, 210, 210, 255);
    plMasterStatus = AddLabel(parent, Message(767, "No master!"), 130, 749, 120, 20, grey, nullptr);
    plMasterStatus->setAlignment(gcn::Graphics::CENTER);
    plMasterStatus->setVisible(false);
    // Device labels differ only in text, x and width; row, height, colour and font are shared here
    // so that the three stay on one line. Capturing by reference is fine because the lambda is
    // used only inside this method.
    auto device = [&](const char* text, int x, int w) {
        TStyleLabel* label = AddLabel(parent, text, x, 757, w, 12, grey, mpFontApp11.get());
        label->setAlignment(gcn::Graphics::LEFT);
        label->setVisible(false);
        return label;
    };
    plBillStatus = device("Bill: Not ready", 530, 120);
    plTicketStatus = device("Ticket: Not ready", 650, 150);
    plCoinStatus = device("Coins: Not ready", 770, 150);
}

// Creates the bar of the last numbers and gives it one picture per colour, size and state. The
// plain and the Pressed setters get the same "_click" pictures, while the Zero setters get the
// ones without that suffix. When a picture is replaced, both the plain and the Pressed line of
// that colour and size have to follow.
void TBottomPanelQUENDO::MakeNumberBar()
{
    mpNumberBarOwned = std::make_unique<TStyleNumberBar2>(34, 0, 0, 46, 46, 59, 59, 0, 0, false, this, 168, 298, 1582,
                                                          67, "Fonts/HelveticaMedBd32px_HistoryNumbers");
    TStyleNumberBar2& bar = *mpNumberBarOwned;
    bar.SetImageBlack(Picture("LastNumbers/LastNumberBlackSmall_click.png"));
    bar.SetImageRed(Picture("LastNumbers/LastNumberRedSmall_click.png"));
    bar.SetImageGreen(Picture("LastNumbers/LastNumberGreenSmall_click.png"));
    bar.SetImageBlackLarge(Picture("LastNumbers/LastNumberBlackBig_click.png"));
    bar.SetImageRedLarge(Picture("LastNumbers/LastNumberRedBig_click.png"));
    bar.SetImageGreenLarge(Picture("LastNumbers/LastNumberGreenBig_click.png"));
    bar.SetImageZeroBlack(Picture("LastNumbers/LastNumberBlackSmall.png"));
    bar.SetImageZeroRed(Picture("LastNumbers/LastNumberRedSmall.png"));
    bar.SetImageZeroGreen(Picture("LastNumbers/LastNumberGreenSmall.png"));
    bar.SetImageZeroBlackLarge(Picture("LastNumbers/LastNumberBlackBig.png"));
    bar.SetImageZeroRedLarge(Picture("LastNumbers/LastNumberRedBig.png"));
    bar.SetImageZeroGreenLarge(Picture("LastNumbers/LastNumberGreenBig.png"));
    bar.SetImagePressedBlack(Picture("LastNumbers/LastNumberBlackSmall_click.png"));
    bar.SetImagePressedRed(Picture("LastNumbers/LastNumberRedSmall_click.png"));
    bar.SetImagePressedGreen(Picture("LastNumbers/LastNumberGreenSmall_click.png"));
    bar.SetImagePressedBlackLarge(Picture("LastNumbers/LastNumberBlackBig_click.png"));
    bar.SetImagePressedRedLarge(Picture("LastNumbers/LastNumberRedBig_click.png"));
    bar.SetImagePressedGreenLarge(Picture("LastNumbers/LastNumberGreenBig_click.png"));
    bar.SetVertical(false);
    bar.SetColorOffset(5);
    // mpNumberBar is a plain alias of the bar that mpNumberBarOwned owns. If the owner is ever
    // reset or replaced, the alias must be set again, or it points to a deleted widget.
    mpNumberBar = mpNumberBarOwned.get();
}

// Creates the statistics window over the given width and height, and the round button for it. The
// window is owned by mpStatistics; mpStatisticsFrame is a second, non-owning pointer to the same
// object.
void TBottomPanelQUENDO::MakeStatistics(int width, int height)
{
    mpStatistics = std::make_unique<TStatisticsFrame_QUENDO>(this, MyUtils::GetResourcePath(), 0, 0, width, height, 200);
    mpStatisticsFrame = mpStatistics.get();
    btnStatistics = AddScreenButton("btnStatistics", "", 75, 291, 85, 80, "", nullptr, 0, 0,
                                    gcn::Color(255, 255, 255, 255), 1);
    btnStatistics->SetImageNormal(Picture("/ExtendedStatistic/Dot_normal.png"));
    btnStatistics->SetImagePressed(Picture("/ExtendedStatistic/Dot_click.png"));
    btnStatistics->SetImageDisabled(Picture("/ExtendedStatistic/Dot_disable.png"));
    // The highlight picture is read back from the button, so this line must come after
    // SetImageNormal; placed earlier, it would not pick up Dot_normal.png.
    btnStatistics->SetImageHighlight(btnStatistics->GetImageNormal());
    btnStatistics->mClickSound = "menu_select.wav";
    mButtons.push_back(btnStatistics);
}

// Finishes the panel once its widgets exist, so it has to run after the other Make methods: it
// raises buttons, presses a chip and sets up the meters, all of which are built elsewhere. The
// height argument is not used; the lock overlay takes the panel's own getHeight() instead.
void TBottomPanelQUENDO::FinishConstruction(gcn::Container* parent, int width, int /*height*/)
{
    if (btnSetRNG != nullptr)
        btnSetRNG->requestMoveToTop();
    if (btnCreditsVisibility != nullptr)
        btnCreditsVisibility->requestMoveToTop();
    setOpaque(false);
    mLockPending = false;

    // The box is 1021 wide, so starting 510 left of the middle centres it to within a pixel. With
    // a width of 1920 it starts at 960 - 510 = 450 and ends at 1471.
    mpMessageBoxOwned = std::make_unique<TMessageBox>(parent, width / 2 - 510, 833, 1021, 112, 1, 5, nullptr,
                                                             mpFontMsgBox.get(), 0, 5);
    if (gcn::TImage* background = GetMsgPanelImage())
        mpMessageBoxOwned->SetBackgroundImage(background);
    mpMessageBox = mpMessageBoxOwned.get();

    // A width outside what the lateral key may take is held to 0..10.
    bool clamped = false;
    // The value as stored is kept apart from the one in use so that the warning can show both.
    const int64_t stored = quendo::Param("LATERAL_BET_MAX_WIDTH", "4", "LateralBetMaxWidth",
                                         "What is the maximum width allowed when pressing the Lateral key. Max = 10!",
                                         quendo::kMask79);
    mLateralBetMaxWidth = quendo::LateralWidth(stored, &clamped);
    if (clamped)
        Logf(LOG_WARN, 0, "LATERAL_BET_MAX_WIDTH %lld is outside 0..10: %lld is used", static_cast<long long>(stored),
             static_cast<long long>(mLateralBetMaxWidth));
    // The client starts with a lateral width of 0, not with the maximum just read.
    // OnScreenSaverShow goes back to the same 0.
    if (TRaravizeClient* client = RaravizeClient())
        client->SetLateralWidth(0);

    using Panel = TBottomPanelQUENDO;
    if (mpApp != nullptr) {
        // Both events lead to the same clearing method. It is named through the base class, and a
        // pointer to a virtual member calls the override, so if the base declares it virtual, the
        // win credit kept by this class is cleared as well.
        mpApp->AddActionListener("OnPremioSelect_",
                                 new wsfwk_sdl2::TahMember<TBottomPanel>(this, &TBottomPanel::OnClearBetValueToDisplay),
                                 wsfwk_sdl2::AHT_MAIN);
        mpApp->AddActionListener("OnClearFichasToMoneyGamble",
                                 new wsfwk_sdl2::TahMember<TBottomPanel>(this, &TBottomPanel::OnClearBetValueToDisplay),
                                 wsfwk_sdl2::AHT_MAIN);
    }

    // The overlay is made without a parent, hidden and set up first, and added to the parent
    // afterwards. Guichan draws children in the order they were added, so it lies above what the
    // parent already holds. A guichan container does not delete its children, hence the separate
    // owning pointer.
    mpLockOverlayOwned = std::make_unique<TStyleContainer>(nullptr, 0, 0, width, getHeight(), nullptr);
    mpLockOverlayOwned->setVisible(false);
    if (gcn::TImage* lock = Picture("ClientLock.png"))
        mpLockOverlayOwned->SetBackgroundImage(lock);
    mpLockOverlayOwned->setFocusable(false);
    parent->add(mpLockOverlayOwned.get());
    mpLockOverlay = mpLockOverlayOwned.get();

    // Takes the same path as a real press of the button. The event has no source widget, so the
    // code behind action() has to go by the id and must not use the source.
    action(gcn::ActionEvent(nullptr, "btnChip2"));

    plHopperInfo = AddLabel(this, "", 168, 267, 1467, 11, gcn::Color(220, 220, 220, 255), mpFontApp11.get());
    plHopperInfo->setAlignment(gcn::Graphics::CENTER);
    plHopperInfo->setVisible(false);
    Logf(LOG_SILENT, 0, "BottomPanel Init OK!");

    if (mpApp != nullptr) {
        // Every handler has the panel as owner: the panel's destructor takes them all away.
        mpApp->AddActionListener("AfterGameStartPressed",
                                 new wsfwk_sdl2::TahMember<Panel>(this, &Panel::OnAfterGameStartPressed),
                                 wsfwk_sdl2::AHT_MAIN);
        // Three unrelated events share one handler, so a change to ResetMuteButton affects the
        // player leaving, the screen saver closing and the client lock alike.
        for (const char* name : {"OnPlayerGone", "OnScreenSaverHide", "OnClientLock"})
            mpApp->AddActionListener(name, new wsfwk_sdl2::TahMember<Panel>(this, &Panel::ResetMuteButton),
                                     wsfwk_sdl2::AHT_MAIN);
    }
    SetCaptions();

    // A credit worth a cent or less shows cents on the meters; counted on whole cents, so a
    // rounding error of the coefficients does not change the rule.
    if (mpGameClient != nullptr && mOdometers[0] != nullptr && mOdometers[1] != nullptr && mOdometers[2] != nullptr) {
        // A credit worth 0.01 may come out as 0.0099999; times 100 that is 0.99999, which rounds
        // to 1 cent, where cutting off the fraction would give 0. A credit worth 0.25 gives 25.
        const int64_t cents = std::llround(mpGameClient->CreditsToMoney(1) * 100.0);
        const int decimals = quendo::OdometerDecimals(cents);
        for (TStyleOdoValueGlyphLabel* odo : mOdometers)
            odo->SetDecimals(static_cast<int16_t>(decimals));
    }
}

// Turns the start button off once a start was pressed, so the same round is not started twice from
// it. OnBetsOpen turns it on again unless mStartButtonDisabled is set.
void TBottomPanelQUENDO::OnAfterGameStartPressed()
{
    if (btnStart != nullptr)
        btnStart->SetActive(false);
}
