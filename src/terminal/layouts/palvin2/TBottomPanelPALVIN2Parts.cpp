// The PALVIN2 player screen's widget groups: buttons, lights, video and promo, win pictures, the
// jackpot area, chips, meters, kiosk pieces, labels and the number history.
#include "layouts/palvin2/TBottomPanelPALVIN2.h"

#include "db/TDBApplication.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "game/bets/TBetStake.h"
#include "game/client/TRaravizeClient.h"
#include "game/master/TRNGManager.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/gcn/TImage.h"
#include "jackpot/TJackpotClient.h"
#include "layouts/palvin2/Palvin2Rules.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TKioskEndPanel.h"
#include "screen/panels/TKioskTicketsPanel.h"
#include "screen/panels/TLastGames.h"
#include "screen/panels/TRNGMenuPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/widgets/TStyleLights2.h"
#include "screen/widgets/TStyleNumberBar2.h"

#include <guichan/graphics.hpp>
#include <guichan/widgets/container.hpp>

#include <cstdio>
#include <fstream>
#include <locale>

namespace {

// Works out to 15 + 64 = 79, the number in the name. Most of the settings read here pass it as
// their last argument.
constexpr int kP2PartsMask79 = 15 | (4 << 4);
// Works out to 3 + 32 = 35; the touch bet mode setting uses it in place of 79.
constexpr int kP2Mask35 = 3 | (2 << 4);

// Takes a colour packed as 0xRRGGBB and makes it fully opaque. 0xD6C292, the credit caption's
// colour, gives red 214, green 194 and blue 146. Bits above the lowest 24 are masked off, so an
// alpha value packed there has no effect.
gcn::Color P2Rgb(uint32_t rgb)
{
    return gcn::Color(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                      static_cast<int>(rgb & 0xFF), 255);
}

// Tests by opening the file for reading, so a file that exists but cannot be read counts as
// absent. An empty file still counts as present, because nothing is read from it.
bool P2FileExists(const std::string& path) { return std::ifstream(path).good(); }

// Leaves a button that still has its place and its caption but draws no picture in the four states
// cleared here. The racetrack areas and the jackpot history button use it to lie over artwork that
// is already on the screen.
void P2RemoveImages(TStyleButton2* button)
{
    button->SetImageNormal(nullptr);
    button->SetImageHighlight(nullptr);
    button->SetImagePressed(nullptr);
    button->SetImageDisabled(nullptr);
}

void P2Silent(TStyleButton2* button) { button->mClickSound.clear(); }

} // namespace

// The common way to make a button for this panel or for the board. The caller picks the container
// with on and the factory with track. A caption marked whole stays on one line, otherwise
// SplitCaption divides it in two. A negative font number passes a null font instead of looking one
// up. The container must already exist, because it is dereferenced here.
TStyleButton2* TBottomPanelPALVIN2::ScreenButton(TPanelBase* on, bool track, const char* id, const std::string& caption,
                                                 bool whole, int x, int y, int w, int h, int font, uint32_t colour,
                                                 int shiftY)
{
    // Both branches must yield the same pair type, which is why the undivided caption is paired
    // with an explicit empty second line.
    auto [line1, line2] = whole ? std::make_pair(caption, std::string()) : palvin2::SplitCaption(caption);
    gcn::Font* f = font >= 0 ? GetFont(font) : nullptr;
    TStyleButton2* button = track ? on->AddTrackButton(id, line1, x, y, w, h, line2, f, 0, shiftY, P2Rgb(colour), 1)
                                  : on->AddScreenButton(id, line1, x, y, w, h, line2, f, 0, shiftY, P2Rgb(colour), 1);
    // Buttons made on this panel skip the block: they are neither given a second listener nor
    // entered in mBoardControls.
    if (on != this) {
        // The board panel's buttons report to it; the panel hears them too.
        button->addActionListener(this);
        mBoardControls.push_back(button);
    }
    return button;
}

// Makes the buttons that the screen has on both single and double zero wheels. The board must have
// been created first, since the repeat, neighbour, view and lateral buttons are placed on it.
// Several buttons start with an empty caption or a hidden state and are completed further down or
// by other methods.
void TBottomPanelPALVIN2::MakeScreenButtons()
{
    mpBtnLock = ScreenButton(this, false, "btnLock", Message(676, "Lock"), true, 513, 268, 97, 42, AppFont18, 0xCDCDCD, 0);
    // The setting is only stored here. The lock button is made whatever its value, so the code
    // that reacts to the button has to look at the flag.
    mLockButtonDisabled = Setting("LOCK_BUTTON_DISABLED", "0", "Is Lock Button(inPlayerGUI) Disabled",
                                  "Can the player lock the playstation.", kP2PartsMask79);
    mpBtnStatistics =
        ScreenButton(this, false, "btnStatistics", Message(624, "Info"), true, 617, 268, 97, 42, AppFont16, 0xCDCDCD, 0);
    mpBtnStatistics->setVisible(true);
    mpBtnPay = ScreenButton(this, false, "btnPay", Message(717, "Cash Out"), true, 721, 268, 97, 42, AppFont18, 0xCDCDCD, 0);
    // Made without a caption; WriteDenominationButtons fills it in below and can rewrite it later.
    mpBtnDenomi = ScreenButton(this, false, "btnDenomi", "", true, 216, 225, 200, 42, AppFont16, 0x000000, 0);
    P2Silent(mpBtnDenomi);
    // Shares the id btnDenomi with the button to its right, so code that goes by the id sees the
    // two as one. Telling them apart takes the member pointers.
    mpBtnBetLimits = ScreenButton(this, false, "btnDenomi", "", true, 16, 226, 200, 40, AppFont14, 0x000000, 0);
    P2Silent(mpBtnBetLimits);
    // Both lines of the limits always (the factory draws a second line only with a player keyboard,
    // which left "Max Bet" unseen).
    mpBtnBetLimits->mTwoLines = true;
    // Must come after both buttons exist: WriteDenominationButtons passes over a null button, so
    // an earlier call would leave the captions empty.
    WriteDenominationButtons();
    mpBtnLang = ScreenButton(this, false, "btnLang", "", true, 865, 21, 338, 30, AppFont14, 0x000000, 0);
    // The button is given the menu language first, then its fixed heading and the place of the
    // caption picture inside the button.
    mpBtnLang->mLanguage = GetMenuLanguage();
    mpBtnLang->SetCaption("SELECT LANGUAGE", 3);
    mpBtnLang->mCaptionImageX = 180;
    mpBtnLang->mCaptionImageY = 4;
    // A language name written as text stands where its picture would, between the game number and
    // the player: in the button's middle it ran into the game number ("Game: 1.034English").
    mpBtnLang->SetCaptionOffset(kLanguageTextOffsetX, mpBtnLang->GetCaptionOffsetY());

    mpBtnStart = ScreenButton(this, false, "btnStart", "", true, 1203, 0, 77, 58, AppFont18, 0xCDCDCD, 0);
    // Schedules BtnStartBlink to repeat for as long as the application runs its tasks, with an
    // interval of 500. The task calls back through this pointer, so the panel has to stay alive
    // while the task is scheduled. Without an application object the button is still made but does
    // not blink.
    if (mpApp != nullptr)
        mpApp->AddTask(new wsfwk_sdl2::TtthMemberLarge<TBottomPanelPALVIN2>(
                           this, &TBottomPanelPALVIN2::BtnStartBlink, 500, wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                           nullptr, "TBottomPanelPALVIN2::BtnStartBlink, 500"),
                       0);
    // Highlighted and pressed share one picture, so switching the highlight on and off makes the
    // button look pressed and released.
    mpBtnStart->SetImageHighlight(mpBtnStart->GetImagePressed());
    mpBtnStart->SetSelected(false);
    mpBtnStart->SetActive(false);
    mpBtnStart->setVisible(true);
    mpBtnStart->SetCaptionLine2Colour(mpBtnStart->GetCaptionColour());
    // A second pointer to the same button, not a copy. The help, mute and last game buttons below
    // get such a twin too, so code that replaces one of these buttons must update both members.
    mpStartButton = mpBtnStart;

    mpBtnHelp = ScreenButton(this, false, "btnHelp", "", true, -3, -3, 87, 64, AppFont18, 0xCDCDCD, 0);
    mpBtnHelp->SetImageNormal(Picture("helpButtonN.png"));
    mpBtnHelp->SetImageHighlight(Picture("helpButtonH.png"));
    mpBtnHelp->SetImageDisabled(Picture("helpButtonD.png"));
    mpBtnHelp->SetImagePressed(Picture("helpButtonH.png"));
    mpHelpButton = mpBtnHelp;

    mpBtnMute = ScreenButton(this, false, "btnMute", "", true, 17, 268, 100, 42, Bold14, 0xFFFFFF, 0);
    mpBtnMute->mUserState = 1;   // sound on
    mpBtnMute->SetActive(true);
    mpBtnMute->setVisible(true);
    mpBtnMute->SetCaptionLine2Colour(mpBtnMute->GetCaptionColour());
    mpBtnMute->mPressShiftX = 0;
    mpBtnMute->mPressShiftY = 0;
    mpMuteButton = mpBtnMute;

    mpBtnLastGame =
        ScreenButton(this, false, "btnLastGame", Up(1741, "Last Game"), true, 118, 268, 100, 42, AppFont14, 0x000000, 0);
    // Visible but inactive from the start; other code has to activate it before the player can use
    // it.
    mpBtnLastGame->SetActive(false);
    mpBtnLastGame->setVisible(true);
    mpBtnLastGame->SetCaptionLine2Colour(mpBtnLastGame->GetCaptionColour());
    mpBtnLastGame->mPressShiftX = 0;
    mpBtnLastGame->mPressShiftY = 0;
    mpLastGameButton = mpBtnLastGame;

    // The repeat and neighbour buttons stay in both views (view tag 2), the rest by view.
    TBoardPanel* board = mpBoard.get();
    // Placed on the board and not on this panel, so ScreenButton also registers this panel as a
    // listener. The undo button just below the repeat button stays on this panel.
    mpBtnRepeat = ScreenButton(board, false, "btnRepeat", Up(696, "Repeat"), false, 1183, 725, 89, 89, AppFont14,
                               0xCDCDCD, 18);
    // Highlighted, the button shows the disabled look, cut from the track view's skin at the
    // button's own rectangle. Disabled, it shows the normal look. The two looks are thus exchanged
    // on purpose of state, and a new skin must keep the same position and size of 89 by 89 for the
    // cut to fit.
    mpBtnRepeat->SetImageHighlight(
        CutSkin(ISkinSource::View::Track, ISkinSource::Look::Disabled, 1183, 725, 89, 89, 1));
    mpBtnRepeat->SetImageDisabled(mpBtnRepeat->GetImageNormal());
    // Sets a long press time on this button; no other button made here is given one.
    mpBtnRepeat->mLongPressTime = 500;
    mpBtnRepeat->SetViewTag(2);

    mpBtnUndo = ScreenButton(this, false, "btnUndo", Up(1714, "Undo"), false, 1183, 818, 89, 89, AppFont14, 0xCDCDCD, 18);
    mpBtnNeighb = ScreenButton(board, false, "btnNeighb", Up(694, "Neighbour Bet"), false, 9, 724, 89, 89, AppFont14,
                               0xCDCDCD, 17);
    mpBtnNeighb->SetViewTag(2);
    // This button and the table view button below lie on the same rectangle at 8, 817 and carry
    // the same id, so one of them at most should be visible. The screen starts with the button
    // that offers the track layout; its counterpart is hidden and tagged for view 1.
    mpBtnTrack = ScreenButton(board, false, "btnTrack", Up(697, "Track Layout"), false, 8, 817, 89, 89, AppFont14,
                              0xCDCDCD, 22);
    mpBtnTableView = ScreenButton(board, true, "btnTrack", Up(698, "Table Layout"), false, 8, 817, 89, 89, AppFont14,
                                  0xCDCDCD, 22);
    mpBtnTableView->setVisible(false);
    mpBtnTableView->SetViewTag(1);
    // One row for each lateral button. The member is held as a pointer to a pointer so that the
    // loop can store the new button in the class member itself.
    struct Lateral {
        TStyleButton2** member;
        const char* id;
        int message;
        const char* text;
        int x, y;
    };
    // The left pair stands at x 8 and 9, the right pair at 1182. On both sides black is at y 445
    // and red at 536, which leaves one pixel between two buttons of height 90.
    const Lateral laterals[] = {
        {&mpBtnAdditionalRedLeft, "btnAdditionalRedLeft", 1722, "Left Reds", 8, 536},
        {&mpBtnAdditionalBlackLeft, "btnAdditionalBlackLeft", 1723, "Left Blacks", 9, 445},
        {&mpBtnAdditionalRedRight, "btnAdditionalRedRight", 1724, "Right Reds", 1182, 536},
        {&mpBtnAdditionalBlackRight, "btnAdditionalBlackRight", 1725, "Right Blacks", 1182, 445},
    };
    for (const Lateral& l : laterals) {
        // The second line in 12 points under a first line in 14.
        TStyleButton2* b =
            ScreenButton(board, true, l.id, Up(l.message, l.text), false, l.x, l.y, 90, 90, AppFont12, 0xCDCDCD, 0);
        b->RefreshFont();
        b->setFont(GetFont(AppFont14));
        P2Silent(b);
        // Hidden at first because tag 1 belongs to the racetrack view, and the screen opens with
        // the table.
        b->setVisible(false);
        b->SetViewTag(1);
        *l.member = b;
    }
}

// Makes the lower row's bet buttons. The series buttons and their racetrack areas are made for a
// double zero wheel only; with a single zero their six members are not assigned here, so code that
// uses them must reckon with that. Crown, memory and presets are made for both kinds of wheel.
void TBottomPanelPALVIN2::MakeSeriesButtons()
{
    if (IsDoubleZero()) {
        // The row advances by 105 pixels: x is 8, 113 and 218, and the crown button continues it
        // at 323. With a width of 101, four pixels remain between neighbours.
        auto series = [this](const char* id, int message, const char* text, int x, int shiftY) {
            TStyleButton2* b =
                ScreenButton(this, false, id, Up(message, text), false, x, 916, 101, 98, AppFont14, 0x373737, shiftY);
            P2Silent(b);
            return b;
        };
        mpBtnBigSeries = series("btnBigSeries", 1716, "Double Zero Game", 8, -12);
        mpBtnSeries58 = series("btnSeries58", 1715, "Single Zero Game", 113, -12);
        mpBtnOrphans = series("btnOrphans", 691, "Orphans", 218, -15);
        // Makes a clickable area on the board that repeats a series button's bet in the racetrack
        // view. The three areas cover y 557 to 615, 636 to 709 and 736 to 794, so they do not
        // overlap and a touch belongs to one of them at most.
        auto area = [this](const char* id, int message, const char* text, int x, int y, int w, int h) {
            // A text over the racetrack picture.
            TStyleButton2* b =
                ScreenButton(mpBoard.get(), true, id, Up(message, text), true, x, y, w, h, AppFont18, 0xFFFFFF, 0);
            b->mTwoLines = false;
            P2Silent(b);
            b->setVisible(false);
            b->SetViewTag(1);
            P2RemoveImages(b);
            return b;
        };
        mpBtnBigSeriesTrack = area("btnBigSeriesTrack", 1716, "Double Zero Game", 448, 736, 372, 58);
        mpBtnOrphansTrack = area("btnOrphansTrack", 691, "Orphans", 301, 636, 669, 73);
        mpBtnSeries58Track = area("btnSeries58Track", 1715, "Single Zero Game", 448, 557, 372, 58);
    }
    mpBtnMax = ScreenButton(this, false, "btnMax", Up(693, "Crown"), false, 323, 916, 101, 98, AppFont14, 0x373737, -15);
    P2Silent(mpBtnMax);
    mpBtnMem = ScreenButton(this, false, "btnMem", Up(687, "Memory"), false, 700, 917, 101, 98, AppFont14, 0x000000, 20);
    P2Silent(mpBtnMem);
    mpBtnPresets =
        ScreenButton(this, false, "btnPresets", Up(1720, "Presets"), false, 478, 917, 105, 98, AppFont14, 0xCDCDCD, 0);
}

// Makes the paint or drag switch and the four wide bet choices. The switch opens in the mode the
// setting names and tells the application about it; the wide bets open on +0 and stay hidden until
// the racetrack view needs them.
void TBottomPanelPALVIN2::MakeBetModeButtons()
{
    // A radio button alone in its group, used as a two-state switch. The first line names the
    // paint mode and the second the drag mode.
    mpBtnBetMode = AddScreenRadioButton("btnBetMode", Up(1707, "Paint") + "     ", "grpBetMode", 590, 916, 101, 98,
                                        GetFont(AppFont16), 0, 0, P2Rgb(0xFFFFFF), 1);
    mpBtnBetMode->mCaptionLine2 = Up(1706, "Drag&Drop");
    mpBtnBetMode->mTwoLines = true;
    mpBtnBetMode->mLineGap = 32;
    // Lets a second click release the button. There is no other button in the group whose
    // selection could release it.
    mpBtnBetMode->mDeselectOnClick = true;
    mpBtnBetMode->mSelectOnPress = false;
    mpBtnBetMode->SetImageBorder(20);
    mpBetModeButton = mpBtnBetMode;
    // Selected means drag and drop, so the setting is inverted for the button. The default 1 gives
    // paint, an unselected button and the action SetBetModePaint; 0 gives a selected button and
    // SetBetModeDragDrop.
    const bool paint = Setting("TOUCH_BET_MODE", "1", "Touch Bet Mode",
                               "Beting mode with touch screen. This is default state of the button. 0-dragdrop, 1-paint",
                               kP2Mask35) != 0;
    mpBtnBetMode->SetSelected(!paint);
    // Setting the button's look does not by itself announce the mode, so the matching action is
    // posted as well. Button state and action must be derived from the same flag or the two would
    // disagree.
    if (mpApp != nullptr)
        mpApp->PostAction(paint ? "SetBetModePaint" : "SetBetModeDragDrop", nullptr, wsfwk_sdl2::AHT_ANY);
    mpBtnBetMode->SetImageDisabled(nullptr);

    // The index is not the width: index 3 stands for +4, and there is no +3. The captions use
    // messages 1701 to 1704, counted by the index, so a new choice needs both a text and a message
    // in sequence.
    const char* ids[] = {"btnWideBet0", "btnWideBet1", "btnWideBet2", "btnWideBet4"};
    const char* texts[] = {"+0", "+1", "+2", "+4"};
    // The same places as the series row and the crown button, at y 916. That is why these start
    // hidden: the two sets take turns by view.
    const int xs[] = {8, 113, 218, 323};
    for (size_t i = 0; i < 4; ++i) {
        TStyleRadioButton* r =
            AddTrackRadioButton(ids[i], Up(1701 + static_cast<int>(i), texts[i]), "grpWideBets", xs[i], 916, 101, 98,
                                GetFont(AppFont18), 0, 0, P2Rgb(0x373737), 1);
        r->setVisible(false);
        r->addActionListener(this);
        r->SetViewTag(1);
        mpBtnWideBet[i] = r;
    }
    // One choice is selected from the start, so the group has a defined value before the player
    // touches it.
    mpBtnWideBet[0]->SetSelected(true);
}

// Builds the two small number displays, one shaped like the track and one like the table. A single
// zero wheel returns at once and leaves both members unassigned by this method.
void TBottomPanelPALVIN2::MakeMiniLights()
{
    if (!IsDoubleZero())
        return;
    auto make = [this](const std::string& dir) {
        auto lights = std::make_unique<TStyleLights2>(Picture(dir + "Background.png", 0), this, 417, 0, 439, 267);
        // Number 37 stands for the double zero. Here its picture is named by the plain number,
        // MiniLight-37.png, unlike the win pictures, where the same number is written 00.
        for (int n = 0; n <= 37; ++n)
            lights->SetLight(41, 45, n, nullptr, Picture(dir + "normal/MiniLight-" + std::to_string(n) + ".png"),
                             Picture(dir + "win/MiniLight-" + std::to_string(n) + ".png"), nullptr, 0xF80);
        return lights;
    };
    // Both displays occupy the same rectangle, so one is on while the other is off. Enabled and
    // visible are set together and should be changed together when the view changes.
    mpMiniTrackLights = make("00MiniTrack/");
    mpMiniTrackLights->setEnabled(true);
    mpMiniTrackLights->setVisible(true);
    mpMiniTableLights = make("00MiniTable/");
    mpMiniTableLights->setEnabled(false);
    mpMiniTableLights->setVisible(false);
}

// Sets up the wheel's video in the upper left window. ClassifyVideoSource decides whether the
// wheel's address is usable at all, and the window shows only after a successful load. MakePromo
// asks for that visibility, so it has to run after this method.
void TBottomPanelPALVIN2::MakeVideo(int width, int height)
{
    TRNGManager* wheels = Wheels();
    const RNGDataPtr wheel = wheels != nullptr ? wheels->GetCurrentInstance() : nullptr;
    // The screen size comes from the application's parameters; the width and height passed in are
    // the fallback when there is no application or no such parameter.
    const int screenW = static_cast<int>(gApplication != nullptr && gApplication->GetParam("ScreenW", 15) != nullptr
                                             ? gApplication->GetParam("ScreenW", 15)->AsInt(width)
                                             : width);
    const int screenH = static_cast<int>(gApplication != nullptr && gApplication->GetParam("ScreenH", 15) != nullptr
                                             ? gApplication->GetParam("ScreenH", 15)->AsInt(height)
                                             : height);
    mpWheelVideo = std::make_unique<TVideoPanel>(this, 0, 0, screenW, screenH);
    const int autoZoom = static_cast<int>(Setting(
        "VIDEO_AUTO_ZOOM", "0", "Video auto zoom",
        "Video auto zoom: 1 = video se avtomatsko povecuje/pomanjsuje glede na fazo igre, 0 = izklopljena ta funkcija.",
        kP2PartsMask79));
    const std::string text = wheel ? wheel->GetInstance().VIDEO_URL : std::string();
    const palvin2::VideoSource source = palvin2::ClassifyVideoSource(text, MyUtils::GetResourcePath());
    // Stays at -1 unless LoadVideo is called, and 0 means the video opened. A missing or refused
    // source therefore ends up hidden in the same way as one that failed to open.
    int loaded = -1;
    switch (source.kind) {
    case palvin2::VideoSource::Kind::None:
        break;
    case palvin2::VideoSource::Kind::Refused:
        Logf(LOG_WARN, 0, "PALVIN2: the wheel's video is no stream and no file of the resources; the promo shows");
        break;
    case palvin2::VideoSource::Kind::Stream:
    case palvin2::VideoSource::Kind::File:
        // Source and kind are stored before the load is tried, so they are available even when it
        // fails.
        mVideoSource = source.source;
        mVideoIsStream = source.kind == palvin2::VideoSource::Kind::Stream;
        loaded = mpWheelVideo->LoadVideo(source.source, 17, 23, 398, 201);
        // The address goes to the log through AddressForLog and not in its raw form; keep it so in
        // new messages.
        if (loaded != 0)
            Logf(LOG_WARN, 0, "PALVIN2: the wheel's video %s did not open; the promo shows",
                 palvin2::AddressForLog(source.source).c_str());
        break;
    }
    // A file is stopped after loading and cannot be resized by the player, while a stream is
    // cropped instead. The choice depends on the kind of source alone, not on whether the load
    // succeeded.
    if (source.kind == palvin2::VideoSource::Kind::File) {
        mpWheelVideo->StopVideo();
        mpWheelVideo->DisableSizeToggle();
    } else if (source.kind == palvin2::VideoSource::Kind::Stream) {
        mpWheelVideo->SetCrop(23, 333, 17, 659);
    }
    mpWheelVideo->SetAutoZoom(autoZoom);
    // Starts paused for streams and files alike, so showing the window and running the video are
    // separate steps.
    mpWheelVideo->SetPaused(true);
    if (loaded == 0)
        mpWheelVideo->SetVisible(true);
    else
        mpWheelVideo->SetVisible(false);
    mpVideoPanel = mpWheelVideo.get();
    // The last games panel receives this video's control whether or not a video was loaded.
    // Without that module, or with one of another type, nothing is connected.
    if (auto* lastGames =
            gApplication != nullptr ? dynamic_cast<TLastGames*>(gApplication->FindModule("LastGames1")) : nullptr)
        lastGames->SetVideoControl(mpWheelVideo->GetVideoControl());
}

// Makes the wheel selection menu over the given area, hidden until it is called for. The unique
// pointer owns the panel and mpWheelChoicePanel only refers to it. If the background picture is
// not found, the panel goes without one.
void TBottomPanelPALVIN2::MakeWheelMenu(int width, int height)
{
    mpWheelChoice = std::make_unique<TRNGMenuPanel>(this, 0, 0, width, height);
    if (gcn::TImage* background = Picture("SemiTransBackground.png"))
        mpWheelChoice->SetBackgroundImage(background);
    mpWheelChoice->SetVisible(false);
    mpWheelChoicePanel = mpWheelChoice.get();
}

// Puts the animated promo into the video's window, at the same 17, 23 with 398 by 201, when no
// video is showing there. It must follow MakeVideo. With a visible video and a GUI present it
// returns before reading the setting, so neither the sprite nor the frame delay is set.
void TBottomPanelPALVIN2::MakePromo()
{
    const bool videoShown = mpWheelVideo && stylecomp::IsVisibleInAll(mpWheelVideo.get());
    if (mpGui != nullptr && videoShown)
        return;
    SDL_Renderer* renderer = GetGuiRenderer();
    const int64_t rate = Setting("SPRITE_PROMO_DELAY", "40", "Sprite promo delay",
                                 "Na koliko milisekund zamenjamo sliko za promo.", kP2PartsMask79);
    // The setting is a delay in milliseconds, while the sprite wants a frame rate, hence the
    // conversion. A value that cannot be used is replaced, and the warning below reports the one
    // that was read.
    const palvin2::SettingValue fps = palvin2::PromoFrameRate(rate);
    if (fps.usedDefault)
        Logf(LOG_WARN, 0, "PALVIN2: \"SPRITE_PROMO_DELAY\" of %lld counts as 40", static_cast<long long>(rate));
    // Stored before the renderer is tested, so the delay is known even when no sprite can be made.
    mPromoFrameDelay = palvin2::PromoFrameDelayMs(rate);
    if (renderer == nullptr)
        return;
    Logf(LOG_SILENT, 0, "Set up Promo-LeftUP");
    auto promo = std::make_unique<TStyleSprite>(this, renderer, 17, 23, 398, 201,
                                                MyUtils::GetResourcePath() + "/Promo-LeftUP.png", 1, "psPromo");
    promo->SetFrameRate(static_cast<float>(fps.value));
    // The bare pointer is taken before ownership moves into mOwned; after the move the local
    // pointer is empty.
    mpPromo = promo.get();
    mOwned.push_back(std::move(promo));
    Logf(LOG_SILENT, 0, "Set up Promo-LeftUP OK!");
}

// Loads one picture for each number so that the position in the list equals the number, with 37 as
// the double zero. Later code can then show a result by its number alone, which is why a gap in
// the list is never allowed.
void TBottomPanelPALVIN2::MakeWinNumberPictures()
{
    TRNGManager* wheels = Wheels();
    const RNGDataPtr wheel = wheels != nullptr ? wheels->GetCurrentInstance() : nullptr;
    std::string name = wheel ? wheel->GetInstance().TYPE : std::string("VOID");
    // The wheel's type becomes a folder name. An empty one, VOID, or one that is not a plain part
    // of a file name is replaced by WHEEL, so the path stays inside the win number folders.
    if (name == "VOID" || name.empty() || !IsPlainFileNamePart(name))
        name = "WHEEL";
    mpLastWinPicture = std::make_unique<TStyleImageList>(this, 521, 68, 237, 125);
    const bool dz = IsDoubleZero();
    // For a wheel of type WHEEL with a single zero, number 17 becomes
    // /WinNumbers/WHEEL/LastWin17.png. On a double zero wheel number 37 becomes
    // /00_WinNumbers/WHEEL/LastWin00.png.
    const std::string dir = (dz ? "/00_WinNumbers/" : "/WinNumbers/") + name + "/LastWin";
    // Loaded ahead of the numbers because the loop falls back on it for a picture that is missing.
    mpLastWinPicture->mpImage = Picture(dir + "None.png");
    if (mpLastWinPicture->mpImage == nullptr)
        std::printf("Error Loading WinNumbers LOGO for %s\n", name.c_str());
    for (int n = 0; n <= (dz ? 37 : 36); ++n) {
        gcn::TImage* image = Picture(dir + (n == 37 ? std::string("00") : std::to_string(n)) + ".png");
        if (image == nullptr) {
            if (n == 37)
                std::printf("Error Loading Error Loading 00_WinNumber/LastWin00.png for %s\n", name.c_str());
            else if (dz)
                std::printf("Error Loading 00_WinNumber/LastWin%d.png for %s\n", n, name.c_str());
            else
                std::printf("Error Loading Error Loading WinNumber/LastWin%d.png for %s\n", n, name.c_str());
            // The number keeps its place: a missing picture shows the no-number picture instead,
            // so that the next numbers do not move onto the wrong pictures.
            image = mpLastWinPicture->mpImage != nullptr ? static_cast<gcn::TImage*>(mpLastWinPicture->mpImage)
                                                         : nullptr;
        }
        if (image == nullptr || mpLastWinPicture->AddImage(image) < 0) {
            // Nothing to hold the place: no number shows rather than the wrong one.
            mpLastWinPicture->ClearImages();
            break;
        }
    }
    // No number is chosen at the start; -1 lies outside the list, whose positions begin at 0.
    mpLastWinPicture->ShowImage(-1);
    mpWinNumberImages = mpLastWinPicture.get();
}

// Builds the jackpot area, the win display, the lucky number, the pots and the level markers.
// Without a jackpot client or available levels it returns first and mpJackpotArea is not made.
// MakeMeters reads that pointer to decide about the max win display, so this method has to run
// before it.
void TBottomPanelPALVIN2::MakeJackpot(int width, int height)
{
    TJackpotClient* jackpot = Jackpot();
    if (jackpot == nullptr || jackpot->GetAvailableLevels() <= 0)
        return;
    // Available and enabled levels are different things: the area is built as soon as levels are
    // available, but places and the minimum bet label follow the enabled ones.
    mEnabledLevels = jackpot->GetEnabledLevels();
    // The enabled and the disabled area share one rectangle and both start hidden, so whoever
    // shows one must hide the other.
    auto area = [this](const char* background) {
        auto panel = std::make_unique<TPanelBase>(this, kJackpotX, kJackpotY, kJackpotW, kJackpotH);
        if (gcn::TImage* image = Picture(background))
            panel->SetBackgroundImage(image);
        panel->SetVisible(false);
        return panel;
    };
    mpJackpotArea = area("JackpotBack.png");
    mpJackpotPanel = mpJackpotArea.get();
    mpJackpotAreaDisabled = area("JackpotBackDisabled.png");

    // The jackpot film over the whole screen, with its two texts when it loads; else the still.
    mpJackpotFilm = std::make_unique<TVideoPanel>(this, 0, 0, width, height);
    const gcn::Color white(255, 255, 255, 255);
    if (mpJackpotFilm->LoadVideo(MyUtils::GetResourcePath() + "JackpotWin.mp4", 0, 0, width, height) == 0) {
        mpJackpotFilm->StopVideo();
        mpJackpotFilm->SetAutoZoom(0);
        mpJackpotFilm->SetVisible(false);
        mpJackpotFilm->SetBlackBackground();
        // The two texts are children of this panel and not of the film, so they are hidden one by
        // one and must be shown together with it. They are made after the film because Guichan
        // draws later children above earlier ones.
        auto text = [&](const char* caption, int ty) {
            TStyleLabel* l = AddLabel(this, caption, 246, ty, 780, 126, white, GetFont(AppFont110));
            l->setAlignment(gcn::Graphics::CENTER);
            l->setVisible(false);
            l->SetShadow(true, 5, gcn::Color(64, 64, 64, 255));
            return l;
        };
        mpJackpotWinText = text("JACKPOT WIN", 350);
        mpJackpotValueText = text("INIT", 500);
        mpJackpotVideo = mpJackpotFilm.get();
    } else {
        // The film could not be loaded, so its panel is taken out of the container before it is
        // destroyed; the container is then left with no reference to it.
        if (auto* parent = mpJackpotFilm->getParent())
            if (auto* container = dynamic_cast<gcn::Container*>(parent))
                container->remove(mpJackpotFilm.get());
        mpJackpotFilm.reset();
        mpJackpotWinPanel = std::make_unique<TPanelBase>(this, 0, 0, getWidth(), getHeight());
        if (gcn::TImage* still = Picture("JackpotWin.png"))
            mpJackpotWinPanel->SetBackgroundImage(still);
        mpJackpotWinPanel->SetVisible(false);
        // The amount is a child of the still's panel and is hidden and shown with it, so it needs
        // no visibility of its own. This path makes no separate label for the win text.
        mpJackpotValueText = AddLabel(mpJackpotWinPanel.get(), "INIT", 311, 865, 655, 78, white, GetFont(AppFont64));
        mpJackpotValueText->setAlignment(gcn::Graphics::CENTER);
        mpJackpotFrame = mpJackpotWinPanel.get();
    }
    // The second names are set after both branches, because each branch makes its own amount
    // label.
    mpJackpotWinLabel = mpJackpotWinText;
    mpJackpotAmountLabel = mpJackpotValueText;

    // The lucky number's button in the area.
    mpBtnLuckyNumber = mpJackpotArea->AddScreenButton("", "", 1009, 242, 53, 53, "", nullptr, 0, 0, white, 1);
    mpBtnLuckyNumber->setAlignment(gcn::Graphics::CENTER);
    mpBtnLuckyNumber->setFont(GetFont(AppFont26));
    mpBtnLuckyNumber->SetActive(false);
    mpBtnLuckyNumber->mNormalWhenInactive = false;
    mpBtnLuckyNumber->SetCaptionLine2Colour(mpBtnLuckyNumber->GetCaptionColour());
    mpBtnLuckyNumber->SetImageHighlight(Picture("GrnNum_empty.png"));
    mpBtnLuckyNumber->SetImagePressed(Picture("RedNum_empty.png"));
    mpBtnLuckyNumber->SetImageNormal(Picture("BlkNum_empty.png"));
    mpBtnLuckyNumber->SetImageDisabled(Picture("GrnNum_empty.png"));
    mpLuckyNumberButton = mpBtnLuckyNumber;

    // The pots and the level markers for the enabled levels.
    const palvin2::JackpotPlaces places = palvin2::JackpotPlacesFor(mEnabledLevels, kJackpotX, kJackpotY);
    SDL_Renderer* renderer = GetGuiRenderer();
    const std::string res = MyUtils::GetResourcePath();
    // The separator every amount of the screen is written with (the station's setting; the C++
    // locale of the process reads a full stop, which put "20.00" beside meters reading "0,40").
    const bool commaDecimal = MyUtils::DecimalSeparator == ',';
    const std::string dot = res + "/JackpotCypherDot.png";
    const std::string comma = res + "/JackpotCypherComma.png";
    const char* names[] = {"PotCyphersGold", "PotCyphersSilver", "PotCyphersBronze"};
    for (size_t i = 0; i < places.pots.size(); ++i) {
        const palvin2::Box& b = places.pots[i];
        // The pots hang on this panel, not on the jackpot area, so hiding the area does not hide
        // them. The two separator pictures trade places with the setting: with a decimal comma
        // 1234.5 reads 1.234,50, otherwise 1,234.50, given two decimals.
        auto pot = std::make_unique<TStyleCyphers2>(this, renderer, b.x, b.y, b.w, b.h, 9,
                                                    res + "/JackpotCypherNumbers.png", commaDecimal ? dot : comma,
                                                    commaDecimal ? comma : dot, names[i]);
        // Takes the number of decimals stored in the panel, which must therefore be known before
        // the pots are made.
        pot->SetDecimals(mJackpotDecimalPlaces);
        pot->SetAlignment(5);
        // Never taller than its row: three levels' rows are 24 apart.
        pot->SetFitWidth(true);
        mpPots[i] = pot.get();
        mOwned.push_back(std::move(pot));
    }
    for (size_t i = 0; i < places.markers.size(); ++i) {
        const palvin2::Box& m = places.markers[i];
        // Unlike the pots, the markers are children of the area. They start hidden and have no
        // disabled picture.
        TStyleButton2* marker = mpJackpotArea->AddScreenButton("", "", m.x, m.y, m.w, m.h, "", nullptr, 0, 0, white, 1);
        marker->setAlignment(gcn::Graphics::CENTER);
        marker->SetImageNormal(Picture("JackpotSelector.png"));
        marker->SetImageDisabled(nullptr);
        marker->setVisible(false);
        mpLevelMarkers[i] = marker;
    }
    // On the area's top band, its letters a few pixels below the area's top border.
    mpJackpotMinBet =
        AddLabel(mpJackpotArea.get(), "Min bet: 100 credits", 153, 3, 258, 14, white, GetFont(AppFont12));
    mpJackpotMinBet->setAlignment(gcn::Graphics::CENTER);
    // Levels can be available while none is enabled; the minimum bet is then shown as disabled.
    mpJackpotMinBet->setEnabled(mEnabledLevels != 0);
    mJackpotQuestionMarkWhenHidden =
        Setting("JACKPOT_QUESTIONMARK_WHEN_HIDEN", "0", "Show questionmark when Lucky hidden",
                "Ali prikazujemo ? ko je skrt Lucky number - npr. ce je J_GOLD_LUCKY_WHILE_BETS_OPEN=false", kP2PartsMask79) != 0;
    // An invisible button over the area, starting 20 pixels below its top. The minimum bet label
    // ends at 3 + 14 = 17, so it stays clear of the button.
    mpBtnJackpotHistory = AddScreenButton("btnJackpotHistory", "", kJackpotX, kJackpotY + 20, kJackpotW, kJackpotH - 20,
                                          "", nullptr, 0, 0, white, 1);
    P2RemoveImages(mpBtnJackpotHistory);
}

// Makes the eraser and the five chips as one radio group, selects the first real chip and tells
// the game client its value. Position 0 is the eraser, and the chip values of the stake use the
// same index as the buttons.
void TBottomPanelPALVIN2::MakeChips()
{
    // Looked up once for the whole row. Without the file, or without a renderer, the chips are
    // made without glow and mpGlow is not set here.
    const bool glow = P2FileExists(MyUtils::GetResourcePath() + "glow.png");
    const int xs[] = {823, 918, 984, 1048, 1113, 1178};
    // The picture names and the button ids are one apart: the eraser chipX is btnChip1, and chip1
    // is btnChip2. Both arrays must have at least kChips entries.
    const char* files[] = {"chipX", "chip1", "chip2", "chip3", "chip4", "chip5"};
    SDL_Renderer* renderer = GetGuiRenderer();
    for (int i = 0; i < kChips; ++i) {
        ButtonImageSet images;
        // The _N picture serves as pressed and the _D picture as normal, so the selected chip
        // stands out from the others.
        images.pressed = Picture(std::string(files[i]) + "_N.png");
        images.normal = Picture(std::string(files[i]) + "_D.png");
        TStyleRadioButton* chip = AddRadioButtonAt("btnChip" + std::to_string(i + 1), "", "grpCHIPS", xs[i], 915, 96,
                                                   99, &images, nullptr, 0, 0, gcn::Color(0, 0, 0, 255));
        chip->mSelectOnPress = false;
        if (i == 0) {
            // The eraser's second line (never shown) in 11 points.
            chip->setFont(GetFont(AppFont11));
            chip->mTwoLines = false;
        } else {
            chip->SetImageBorder(30);
        }
        mpBtnChip[static_cast<size_t>(i)] = chip;
        mpChipButtons[i] = chip;
        if (glow && renderer != nullptr) {
            // The glow is larger than the chip and placed around it: 132 is 96 plus 18 on either
            // side, and in height 99 plus 16 above and 17 below. A change of the chip's size or
            // place must be carried over to these numbers.
            auto sprite = std::make_unique<TStyleSprite>(this, renderer, xs[i] - 18, 899, 132, 132,
                                                         MyUtils::GetResourcePath() + "glow.png", 2,
                                                         "pBtnChip[" + std::to_string(i) + "]::GlowAnimation");
            // The chip and mpGlow hold bare pointers; mOwned owns the sprite and has to outlive
            // their use of it.
            chip->SetSprite(sprite.get());
            mpGlow[static_cast<size_t>(i)] = sprite.get();
            mOwned.push_back(std::move(sprite));
        }
    }
    // Both index members and the selected button must agree on chip 1, and the client is given the
    // value at that same index. With no stake yet, the client is told nothing here.
    mChipIndex = 1;
    mSelectedChip = 1;
    mpBtnChip[1]->SetSelected(true);
    if (TRaravizeClient* client = RaravizeClient(); client != nullptr && CurrentStake() != nullptr)
        client->SetChipValue(static_cast<int64_t>(CurrentStake()->chipValues[1]));
    Logf(LOG_SILENT, 0, "Chips OK!");
}

// Builds the message line and the credit, bet, win and max win displays. It reads mpJackpotArea
// and refreshes the chip buttons, so it belongs after MakeJackpot and MakeChips.
void TBottomPanelPALVIN2::MakeMeters()
{
    mpGameMessageLabel = AddLabel(this, "", 0, 324, 1280, 30, gcn::Color(0, 0, 0, 255), GetFont(FontGameMessage));
    mpGameMessageLabel->setAlignment(gcn::Graphics::CENTER);
    mpGameMessageLabel->setForegroundColor(gcn::Color(0, 0, 0, 255));
    const bool jackpotArea = mpJackpotArea != nullptr;
    // The captions are right-aligned to a common edge: credit 852 + 93, bet 847 + 98 and win 815 +
    // 130 all end at x 945. Changing a width means moving x by the same amount.
    auto caption = [this](const std::string& text, int cx, int cy, int cw, int font, uint32_t colour) {
        TStyleLabel* l = AddLabel(this, text, cx, cy, cw, 24, P2Rgb(colour), GetFont(font));
        l->setAlignment(gcn::Graphics::RIGHT);
        return l;
    };
    // Makes one counter in the column at x 1004 and adds it to the panel. The panel only refers to
    // it; the returned unique pointer is the owner and has to be kept in a member.
    auto meter = [this](int my) {
        auto odo = std::make_unique<TStyleOdoValueLabel>("", 1004, my, 230, 38, gcn::Color(0, 0, 0, 255));
        odo->setAlignment(gcn::Graphics::RIGHT);
        odo->setFont(GetFont(FontBalance));
        odo->SetAnimation(1, 0, false, false);
        // Money to the cent: with the counter's one decimal a credit of 100.04 read 100.00.
        odo->SetDecimals(2);
        add(odo.get(), 1004, my);
        return odo;
    };
    mpCreditCaption = caption(Up(1011, "Credit"), 852, 78, 93, Bold25, 0xD6C292);
    mpCreditOdo = meter(71);
    mpBetCaption = caption(Up(1013, "BET"), 847, 124, 98, Bold22, 0xAEAD57);
    mpBetOdo = meter(117);
    mpWinCaption = caption(Up(1012, "WIN"), 815, 172, 130, Bold22, 0x929292);
    mpWinOdo = meter(165);
    mpMaxWinCaption = caption(Up(1016, "MAX WIN"), 799, 172, 190, Bold22, 0xCDCDCD);
    // The max win display gives way to the jackpot area. It is made in either case and only
    // hidden, so code that writes the value need not ask which layout is in use.
    mpMaxWinCaption->setVisible(!jackpotArea);
    mpMaxWinValue = AddLabel(this, "", 1014, 269, 236, 38, gcn::Color(0, 0, 0, 255), GetFont(FontBalance));
    mpMaxWinValue->setAlignment(gcn::Graphics::RIGHT);
    mpMaxWinValue->setVisible(!jackpotArea);
    mpLastWinLabel = AddLabel(this, Up(1010, "LAST WIN"), 520, 173, 237, 25, P2Rgb(0xCDCDCD), GetFont(Bold18));
    mpLastWinLabel->setAlignment(gcn::Graphics::CENTER);
    mpLastWinLabel->setVisible(false);

    // The toggle covers x 862 to 1264 and y 65 to 206. The counters run from y 71 to 165 + 38 =
    // 203, so a touch on any of the three lands on it.
    if (mpCreditDisplayToggle != nullptr) {
        mpCreditDisplayToggle->setPosition(862, 65);
        mpCreditDisplayToggle->setSize(402, 141);
    }
    RefreshChipButtons("", nullptr);
    // Raised last, after the captions and counters were added, so that they do not lie above it
    // and take its touches.
    if (mpCreditDisplayToggle != nullptr)
        mpCreditDisplayToggle->requestMoveToTop();
}

// Makes the ticket button on this panel and the ticket panel on the given parent. The panel is 480
// by 800 and centred by subtracting half of each: on a screen of 1280 by 1024 it stands at 400,
// 112.
void TBottomPanelPALVIN2::MakeKiosk(gcn::Container* parent, int width, int height)
{
    mpBtnTicket = ScreenButton(this, false, "btnTicket", Up(1748, "Put bets to create ticket"), true, 866, 70, 396, 40,
                               AppFont14, 0x000000, 0);
    mpBtnTicket->SetImageNormal(Picture("specialButtonN.png"));
    mpBtnTicket->SetImageDisabled(Picture("specialButtonD.png"));
    mpBtnTicket->SetImagePressed(Picture("specialButtonP.png"));
    P2Silent(mpBtnTicket);
    mpKioskPanel = std::make_unique<TKioskTicketsPanel>(parent, width / 2 - 240, height / 2 - 400, 480, 800);
    if (gcn::TImage* background = Picture("KioskPanel.png"))
        mpKioskPanel->SetBackgroundImage(background);
    mpKioskTicketsPanel = mpKioskPanel.get();
    // The inner panel comes from mpKioskPanel and is held as a bare pointer, so it must not be
    // used once the ticket panel is gone.
    mpKioskTicketsInnerPanel = mpKioskPanel->GetEndPanel();
    // A finished ticket is handled by OnScreenSaverShow, the same method as for the screen saver's
    // event, so a change there also affects what happens after a ticket.
    if (mpApp != nullptr)
        mpApp->AddActionListener("OnKioskTicketDone",
                                 new wsfwk_sdl2::TahMember<TBottomPanelPALVIN2>(this, &TBottomPanelPALVIN2::OnScreenSaverShow),
                                 wsfwk_sdl2::AHT_MAIN);
}

// Makes the two display switches, the status labels and the device labels. The device labels go on
// the given parent, the rest on this panel.
void TBottomPanelPALVIN2::MakeLabels(gcn::Container* parent)
{
    mpBtnShowChipsTransparent = ScreenButton(this, false, "btnShowChipsTransparent", Up(1734, "Hide Chips"), true, 216,
                                             268, 100, 42, AppFont14, 0x000000, 0);
    mpBtnShowChipsTransparent->setVisible(true);
    mpBtnShowChipsTransparent->SetActive(true);
    mpBtnShowPossibleWins = ScreenButton(this, false, "btnShowPossibleWins", Up(699, "Show Wins"), true, 316, 267, 100,
                                         42, AppFont14, 0x000000, 0);
    mpBtnShowPossibleWins->setVisible(true);
    mpBtnShowPossibleWins->SetActive(true);

    const gcn::Color black(0, 0, 0, 255);
    mpNoMasterLabel = AddLabel(this, Message(767, "No master!"), 130, 749, 120, 20, black, nullptr);
    mpNoMasterLabel->setAlignment(gcn::Graphics::CENTER);
    mpNoMasterLabel->setVisible(false);
    mpPlayerLabel = AddLabel(this, Message(790, "Player"), 1105, 29, 70, 14, black, GetFont(AppFont14));
    mpPlayerLabel->setAlignment(gcn::Graphics::CENTER);
    // Station 1 is shown when the application is not a database application; the cast yields null
    // in that case and also when there is no application.
    int station = 1;
    if (auto* db = dynamic_cast<TDBApplication*>(gApplication))
        station = db->GetOwnInstance().TYPE_NUMBER;
    mpStationLabel = AddLabel(this, std::to_string(station), 1170, 29, 20, 14, black, GetFont(AppFont14));
    mpStationLabel->setAlignment(gcn::Graphics::CENTER);
    mShowGameId = Setting("SHOW_GAME_ID_ON_PLAYER_SCREEN", "1", "Show Game Id", "Show game id on the player screen?",
                          kP2PartsMask79) != 0;
    mpGameIdLabel = AddLabel(this, Message(768, "Game") + ": 0", 880, 29, 165, 14, black, GetFont(AppFont14));
    mpGameIdLabel->setAlignment(gcn::Graphics::CENTER);
    // The label is made even when the setting hides it, so code that writes the game number always
    // has a label to write to.
    mpGameIdLabel->setVisible(mShowGameId);
    mpDisclaimerLabel = AddLabel(this, Message(765, "Malfunction voids all plays and pays."), 510, 305, 312, 12,
                                 P2Rgb(0xCDCDCD), GetFont(AppFont12));
    mpDisclaimerLabel->setAlignment(gcn::Graphics::CENTER);
    mpDisclaimerLabel->setVisible(true);
    const char* devices[] = {"Bill: Not ready", "Ticket: Not ready", "Coins: Not ready"};
    for (size_t i = 0; i < 3; ++i) {
        // The labels start at x 530, 650 and 770, so a text wider than 120 pixels would run into
        // the next one.
        mpDeviceLabels[i] = AddLabel(parent, devices[i], 530 + 120 * static_cast<int>(i), 757, 0, 12,
                                     P2Rgb(0xD2D2D2), GetFont(AppFont12));
        mpDeviceLabels[i]->setAlignment(gcn::Graphics::LEFT);
    }
}

// Builds the history of past numbers and hands it the pictures for black, red and green in two
// sizes. The full pictures go to one setter each, the empty ones to two.
void TBottomPanelPALVIN2::MakeNumberBar()
{
    mpHistoryBar = std::make_unique<TStyleNumberBar2>(22, 4, 10, 53, 53, 0, 0, false, P2Rgb(0xCDCDCD), this, 10, 358,
                                                      1260, 62, GetFont(NumbersHistory26));
    TStyleNumberBar2& bar = *mpHistoryBar;
    bar.SetImageBlack(Picture("BlkNum_full.png"));
    bar.SetImageRed(Picture("RedNum_full.png"));
    bar.SetImageGreen(Picture("GrnNum_full.png"));
    bar.SetImageBlackLarge(Picture("BlkNumL_full.png"));
    bar.SetImageRedLarge(Picture("RedNumL_full.png"));
    bar.SetImageGreenLarge(Picture("GrnNumL_full.png"));
    // Pairs a picture file with the two setters that take it. Member pointers let one loop do the
    // work of twelve calls, and a new picture needs just another row.
    struct EmptyRow {
        const char* file;
        void (TStyleNumberBar2::*zero)(gcn::Image*);
        void (TStyleNumberBar2::*pressed)(gcn::Image*);
    };
    static const EmptyRow kEmpty[] = {
        {"BlkNum_empty.png", &TStyleNumberBar2::SetImageZeroBlack, &TStyleNumberBar2::SetImagePressedBlack},
        {"RedNum_empty.png", &TStyleNumberBar2::SetImageZeroRed, &TStyleNumberBar2::SetImagePressedRed},
        {"GrnNum_empty.png", &TStyleNumberBar2::SetImageZeroGreen, &TStyleNumberBar2::SetImagePressedGreen},
        {"BlkNumL_empty.png", &TStyleNumberBar2::SetImageZeroBlackLarge, &TStyleNumberBar2::SetImagePressedBlackLarge},
        {"RedNumL_empty.png", &TStyleNumberBar2::SetImageZeroRedLarge, &TStyleNumberBar2::SetImagePressedRedLarge},
        {"GrnNumL_empty.png", &TStyleNumberBar2::SetImageZeroGreenLarge, &TStyleNumberBar2::SetImagePressedGreenLarge}};
    for (const EmptyRow& row : kEmpty) {
        // Loaded once and passed to both setters, so the zero and the pressed look of a colour are
        // always the same picture.
        gcn::Image* image = Picture(row.file);
        (bar.*row.zero)(image);
        (bar.*row.pressed)(image);
    }
    mpNumberBar = mpHistoryBar.get();
}

// Writes the value of one credit and the bet limits onto their buttons. It does nothing without a
// game client and passes over a button that is not made yet, so it can be called again whenever
// the stake or currency changes.
void TBottomPanelPALVIN2::WriteDenominationButtons()
{
    if (mpGameClient == nullptr)
        return;
    const std::string currency = GetCurrency();
    if (mpBtnDenomi != nullptr)
        mpBtnDenomi->SetCaption(MyUtils::ToLower("1 " + Message(709, "Credit") + " = " + StakeMoneyText(1)) + " " +
                                    currency,
                                0);
    // The straight-up limits, then the bet types' higher minimums in turn (drawLogic turns the
    // pages): all of them on the first line shrank it to a size nobody reads.
    if (mpBtnBetLimits != nullptr)
        WriteLimitsButton(mpBtnBetLimits, CurrentStake());
}
