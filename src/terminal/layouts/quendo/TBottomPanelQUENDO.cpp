// Construction of the QUENDO player screen, in the order its groups are made, each closed by its
// log line; the fonts, the chooser and payout pop-ups, the board module and the board panel.
#include "layouts/quendo/TBottomPanelQUENDO.h"
#include "layouts/common/CashOutPanel.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/client/TAnyGameClient.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/gcn/TImage.h"
#include "layouts/quendo/QuendoParams.h"
#include "layouts/quendo/QuendoRules.h"
#include "layouts/quendo/TBoardGraphicsQUENDO.h"
#include "layouts/quendo/TStatisticsFrame_QUENDO.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/widgets/TStyleNumberBar2.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/comp/TStyleLabel.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TJackpotFrame.h"
#include "screen/panels/TLastGames.h"
#include "screen/panels/TRNGMenuPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/panels/VideoDecoder.h"
#include "screen/widgets/TStyleLights2.h"

#include <guichan/exception.hpp>

#include <cstdio>

using quendo::Param;
using quendo::kMask35;
using quendo::kMask47;
using quendo::kMask79;

// Builds the screen in a fixed order on the draw thread: fonts and settings, the pop-ups, the
// board module with its panel, and then the widget groups. MakeBoard comes before the table
// buttons because these sit on the board panel it creates. The two early returns, for no parent
// and for a refused board, leave later members null, so methods and the destructor must test them.
// The destructor undoes the work in stages: listeners and tasks, the shared video control, the
// base's pointers, the pop-ups, and finally the owned widgets and held pictures.
TBottomPanelQUENDO::TBottomPanelQUENDO(gcn::Container* parent, int x, int y, int width, int height)
    : TBottomPanel(parent, x, y, width, height)
{
    mEraserCaption.clear();
    if (parent == nullptr) {
        std::printf("I need a parent!\n");
        return;
    }
    Logf(LOG_SILENT, 0, "BottomPanel start OK!");
    // Set after the parent test but before MakeBoard: a panel without a parent never becomes the
    // current one, while a panel whose board is refused does, with its later members null.
    sCurrent = this;
    mpStatisticsFrame = nullptr;
    mpHotColdPanel = nullptr;
    mLastBetCredit = 0;
    mLastWinCredit = 0;
    mLastPhaseCode = 0;

    MakeFonts();
    // The play board reads the racetrack game mode for itself; this panel always places plain chips.
    mTrackGamesCheval = Param("TRACK_GAMES_PLAIN_CHEVAL", "1", "TrackView Games Plain/Cheval",
                              "Ali naj bodo igre v tracku kot polni zetoni ali kot kavali. 0-plain, 1-cheval", kMask35);
    // Replaces the value just read, so GetTrackGamesCheval() gives 0 after construction whatever
    // is stored.
    mTrackGamesCheval = 0;
    // Must be read before MakeChooserAndPayout, which hands it to the chooser and may then set it
    // to 0.
    mAllowDenominationSelect =
        Param("ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", "1", "AllowDenominationSelectWhilePlaying",
              "Can player change  denomination(vitual credit coefficient) in the game (0=false, 1=true).", kMask79);
    MakeChooserAndPayout(parent, x, y, width, height);

    // The results of this call and the next are not kept in members; code that needs either value
    // has to ask for the parameter again.
    Param("FONT_SZ_CHIP", "22", "ChipSelect FontSize", "Velikost pisave [5..100]", kMask79);
    Param("JACKPOT_MASTER_AUDIO_DELAY", "-1", "Jackpot Master Audio Delay",
          "Jackpot Master Audio Delay (ms). Special values: -1 = master only audio, -2 = terminal only audio, -3 = no "
          "audio",
          kMask47);

    if (!MakeBoard(x, y))
        return;   // a refused board module: the panel stays without board and widgets
    Logf(LOG_SILENT, 0, "BoardPanel OK!");
    if (mpApp != nullptr) {
        using Panel = TBottomPanelQUENDO;
        // Credit polling stops while wins are settled and resumes when the interface is done. Both
        // handlers are added as a pair on the draw queue and name this panel as their target, so
        // the destructor has to remove them before the panel goes.
        mpApp->AddActionListener("SACalculateWinsCreate", new wsfwk_sdl2::TahMember<Panel>(this, &Panel::OnCreditPollOff),
                                 wsfwk_sdl2::AHT_DRAW);
        mpApp->AddActionListener("SAWaitGUIDoneExit", new wsfwk_sdl2::TahMember<Panel>(this, &Panel::OnCreditPollOn),
                                 wsfwk_sdl2::AHT_DRAW);
    }

    MakeTableButtons();
    Logf(LOG_SILENT, 0, "BoardSquareButtons OK!");
    MakeCashOut();
    MakeLimitLabels();
    Logf(LOG_SILENT, 0, "Min/max label OK!");
    MakeVideo(width, height);
    MakeMiniTrack();
    Logf(LOG_SILENT, 0, "MiniTrackLights OK!");
    MakeWheelChoice(width, height);
    Logf(LOG_SILENT, 0, "RNGButtons OK!");
    MakeJackpot(width, height);
    Logf(LOG_SILENT, 0, "Jackpot OK!");
    MakeChips();
    Logf(LOG_SILENT, 0, "BtnChips OK!");
    MakeMainButtons();
    Logf(LOG_SILENT, 0, "Main Buttons OK!");
    MakeMeters();
    Logf(LOG_SILENT, 0, "Credit values OK!");
    MakeStatusLabels(parent);
    Logf(LOG_SILENT, 0, "Registration/Malfunction/Bill/Ticket/Coin labels OK!");
    MakeNumberBar();
    Logf(LOG_SILENT, 0, "WinNumbers OK!");
    MakeStatistics(width, height);
    // Comes after MakeNumberBar and MakeStatistics so that both displays exist when the win
    // history is refreshed.
    RefreshWinNumberHistory(true, true);
    Logf(LOG_SILENT, 0, "Statistics OK!");
    FinishConstruction(parent, width, height);
}

TBottomPanelQUENDO* TBottomPanelQUENDO::sCurrent = nullptr;

// Null until a panel with a parent is built. If a second one is built, it replaces the first here.
TBottomPanelQUENDO* TBottomPanelQUENDO::Current() { return sCurrent; }

TBottomPanelQUENDO::~TBottomPanelQUENDO()
{
    // The test matters when panels overlap: if B is built before A is destroyed, the pointer
    // already names B and A's destructor must leave it alone.
    if (sCurrent == this)
        sCurrent = nullptr;
    if (mpApp != nullptr) {
        // Goes first, so that no event reaches a handler of this panel while its members are being
        // taken apart.
        mpApp->RemoveOwnerListeners(static_cast<TBottomPanelQUENDO*>(this), true);
        // No task of the panel outlives it; stopped tasks are not found again, their queues delete them.
        while (wsfwk_sdl2::TTimedTaskHandler* task = mpApp->FindTask(static_cast<TBottomPanelQUENDO*>(this)))
            mpApp->RemoveTask(task, true);
    }
    if (mpWheelVideo) {
        auto* lastGames =
            gApplication != nullptr ? dynamic_cast<TLastGames*>(gApplication->FindModule("LastGames1")) : nullptr;
        // Clears the viewer's video control only if it is this panel's own; a control set from
        // elsewhere stays. It has to happen here, because mpWheelVideo is freed after this body
        // ends.
        if (lastGames != nullptr && lastGames->GetVideoControl() == mpWheelVideo->GetVideoControl())
            lastGames->SetVideoControl(nullptr);
    }
    // The base only tests these; they go with the panel.
    mpMessageBox = nullptr;
    // The base destructor runs after this class's smart pointers have freed their widgets, so a
    // base pointer left set would dangle there.
    mpLockOverlay = nullptr;
    mpStatisticsFrame = nullptr;
    mpNumberBar = nullptr;
    mpCreditsPanel = nullptr;
    mpStartButton = nullptr;
    mpLastGameButton = nullptr;
    mpHelpButton = nullptr;
    mpMuteButton = nullptr;
    mpCreditsVisibilityButton = nullptr;
    mpMinBetLabel = nullptr;
    mpMaxBetLabel = nullptr;
    for (auto& chip : mpChipButtons)
        chip = nullptr;
    mpJackpotFrame = nullptr;
    mpVideoPanel = nullptr;
    mpBoardPanel = nullptr;
    mpWheelChoicePanel = nullptr;
    mpWheelChoiceButton = nullptr;
    mpCreditSelectPanel = nullptr;
    mpPayoutPanel = nullptr;
    mpLuckyNumberButton = nullptr;
    mpJackpotPanel = nullptr;
    // The pop-ups beside the panel leave the parent's tree before they go.
    for (gcn::Widget* beside : {static_cast<gcn::Widget*>(mpPayout.get()),
                                static_cast<gcn::Widget*>(mpMessageBoxOwned.get()),
                                static_cast<gcn::Widget*>(mpLockOverlayOwned.get())})
        if (beside != nullptr)
            if (auto* holder = dynamic_cast<gcn::Container*>(beside->getParent()))
                holder->remove(beside);
    mpPayout.reset();
    mpMessageBoxOwned.reset();
    mpLockOverlayOwned.reset();
    mOwned.clear();
    // One release per entry, matching the one entry Picture() adds per successful load. Widgets
    // still alive at this point, such as the board panel, rely on their own references.
    for (gcn::Image* image : mHeldImages)
        stylecomp::ReleaseImage(image);
    mHeldImages.clear();
}

// The caller must not release the result, since the destructor does. Loading the same name twice
// lists it twice, and a failed load returns null and lists nothing.
gcn::TImage* TBottomPanelQUENDO::Picture(const std::string& name)
{
    gcn::TImage* image = gcn::TImage::LoadCached(name, true, 1);
    if (image != nullptr)
        mHeldImages.push_back(image);   // the widgets take references of their own
    return image;
}

// The returned pointer is only borrowed: mOwned keeps the label until the destructor clears it.
TStyleGlyphLabel* TBottomPanelQUENDO::GlyphLabel(gcn::Container* parent, int x, int y, int w, int h,
                                                 const std::string& text, const std::string& font,
                                                 const std::string& name)
{
    auto label = std::make_unique<TStyleGlyphLabel>(parent, GetGuiRenderer(), x, y, w, h, text, font, name);
    TStyleGlyphLabel* raw = label.get();
    mOwned.push_back(std::move(label));
    return raw;
}

TStyleButton2* TBottomPanelQUENDO::FindButton(const std::string& id, int nth) const
{
    // The count drops only when the id matches, because && stops at the first false test. With ids
    // A, B, A and nth 1, the first A lowers nth to 0, B is skipped and the second A is returned.
    for (TStyleButton2* button : mButtons)
        if (button != nullptr && button->GetOwnActionId() == id && nth-- == 0)
            return button;
    return nullptr;
}

std::string TBottomPanelQUENDO::LoggedVideoAddress(const std::string& address)
{
    return VideoDecoder::RedactAddress(address);
}

std::string TBottomPanelQUENDO::MoneyOfStake(int64_t virtualCredits) const { return StakeMoneyText(virtualCredits); }

void TBottomPanelQUENDO::MakeFonts()
{
    mpFontApp11 = stylecomp::OpenFont("AppFont.ttf", 11);
    // A size outside what the font accepts would stop the screen's construction: the default
    // stands in for it.
    const std::string stored = quendo::ParamText("FONT_SZ_MSG_BOX", "16", "MessageBox FontSize", "Font size [5..100]",
                                                 kMask79);
    bool usedDefault = false;
    // The setting is read as text so that an unusable entry can be quoted in the warning. A stored
    // "120" lies outside 5..100, so the size becomes 16 and usedDefault is set.
    mMessageBoxFontSize = quendo::MessageBoxFontSize(stored, kMessageBoxFontDefault, &usedDefault);
    if (usedDefault)
        Logf(LOG_WARN, 0, "FONT_SZ_MSG_BOX \"%s\" is no size in 5..100: the message box uses %d", stored.c_str(),
             kMessageBoxFontDefault);
    mpFontMsgBox = stylecomp::OpenFont("AppFont.ttf", mMessageBoxFontSize);
}

// Creates both pop-ups and gives the base plain pointers to them. On a 1920 x 1080 panel the
// payout pop-up starts at 960 - 240 = 720 across and 540 - 400 = 140 down.
void TBottomPanelQUENDO::MakeChooserAndPayout(gcn::Container* parent, int x, int y, int width, int height)
{
    mpDenominationSelect =
        std::make_unique<TVirtualCreditSelect>(this, x, y, width, height, mAllowDenominationSelect != 0);
    mpDenominationSelect->SetVisible(false);
    mpDenominationSelect->setFocusable(false);
    // The count is known only once the chooser exists. With one denomination or none there is
    // nothing to choose, so the panel's flag goes to 0 whatever the setting says; the chooser
    // itself was built with the value as read.
    if (mpDenominationSelect->mDenominationCount <= 1)
        mAllowDenominationSelect = 0;
    mpCreditSelectPanel = mpDenominationSelect.get();

    // The pop-up lies on the panel's parent, centred on the panel. Without its font the screen runs
    // on without it (the cash-out button then opens nothing).
    mpPayout = layoutparts::MakeCashOutPanel(parent, (width >> 1) - kPayoutW / 2, (height >> 1) - kPayoutH / 2, kPayoutW,
                                             kPayoutH, "QUENDO");
    // Null when the pop-up could not be made, so users of the base's pointer must test it.
    mpPayoutPanel = mpPayout.get();
    Logf(LOG_SILENT, 0, "PlayerPayout OK!");
}

// Registers the board module first, because the panel's rectangle comes from it. The module
// belongs to the application once listed, which is why the destructor never deletes it.
bool TBottomPanelQUENDO::MakeBoard(int x, int y)
{
    if (mpApp == nullptr)
        return false;
    auto* module = new TBoardGraphicsQUENDO();
    // Static because Register receives its address, which then stays valid after this function
    // returns.
    static int loadNow = 1;
    if (module->Register(mpApp, "BoardGraphics1", &loadNow, -1) != 0) {
        // The application took the module only when it listed it.
        if (mpApp->FindModule("BoardGraphics1") == module)
            mpBoardModule = module;
        else
            delete module;
        // mpBoardModule may be set even on this path, when the module was listed but its
        // registration failed; a non-null module therefore does not prove that a board panel
        // exists.
        return false;
    }
    mpBoardModule = module;
    Logf(LOG_SILENT, 0, "BoardGraphics OK!");
    const SDL_Rect area = module->GetBoardRect();
    // The rectangle is in screen coordinates and the child needs panel coordinates, hence the
    // subtraction: a board at y 370 stays at 370 in a panel at y 0, but would be at 270 in a panel
    // at y 100.
    mpBoard = std::make_unique<TBoardPanel>(this, area.x - x, area.y - y, area.w, area.h);
    mpBoard->SetVisible(true);
    mpBoard->setFocusable(false);
    mpBoardPanel = mpBoard.get();
    return true;
}
