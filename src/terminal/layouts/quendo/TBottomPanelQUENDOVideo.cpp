// The QUENDO panel's limit labels along the right edge, the wheel video in its camera frame, the
// mini racetrack's number lights and the wheel choice.
#include "layouts/quendo/TBottomPanelQUENDO.h"

#include "fwk/base/TLogManager.h"
#include "game/bets/TBetStake.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/gcn/TImage.h"
#include "gui/gcn/TWidgetExtra.h"
#include "layouts/quendo/QuendoParams.h"
#include "layouts/quendo/QuendoRules.h"
#include "screen/panels/TLastGames.h"
#include "screen/panels/TRNGMenuPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/widgets/TStyleLights2.h"

namespace {

TRNGManager* QuendoWheels()
{
    return gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
}

} // namespace

void TBottomPanelQUENDO::MakeLimitLabels()
{
    // The straight-up limits of the stake current now; the stake-change handler writes them again.
    const TBetStake* stake = CurrentStake();
    const int64_t maximal = stake != nullptr ? stake->GetLimit(1) : 0;
    // A square box: the text, centred in it and turned about its middle, stays on the box's middle
    // column whatever its length.
    auto limit = [this](int x, int y, int side, const std::string& text, const char* name) {
        TStyleGlyphLabel* label =
            GlyphLabel(this, x, y, side, side, text, "/Fonts/HelveticaBold15px_Malfunction", name);
        label->SetAlignment(4);
        label->SetAngle(270.0);   // read upward along the screen's right edge
        // Only the turned line shows of the box; a touch anywhere else in it is the board's.
        label->setMouseHitMode(gcn::HIT_NOTHING);
        label->setVisible(true);
        return label;
    };
    // The minimums of the other bet types follow the straight-up one: the minimum's line reaches up
    // the free edge above the maximum's box (on the same middle column), and a longer one shrinks
    // into it rather than run into the maximum or off the screen.
    plMinBet = limit(kMinBetX, kMinBetY, kMinBetSide, MinBetText(stake), "plMinBet");
    plMinBet->SetFitToSize(true);
    plMaxBet = limit(1770, 646, 251, quendo::LimitText(Message(1527, "Max Bet"), MoneyOfStake(maximal), GetCurrency()),
                     "plMaxBet");
    mpMinBetLabel = plMinBet;
    mpMaxBetLabel = plMaxBet;
}

void TBottomPanelQUENDO::MakeVideo(int width, int height)
{
    mpWheelVideo = std::make_unique<TVideoPanel>(this, 0, 0, width, height);
    mpVideoPanel = mpWheelVideo.get();
    TRNGManager* wheels = QuendoWheels();
    const RNGDataPtr wheel = wheels != nullptr ? wheels->GetCurrentInstance() : nullptr;
    const std::string address = wheel ? wheel->GetInstance().VIDEO_URL : std::string();
    // Camera addresses often carry a user and password: the log names the address without them.
    Logf(LOG_PLAIN, 0, "Loading video from: %s", LoggedVideoAddress(address).c_str());
    // The video panel refuses what it may not open (its schemes and whitelist); nothing to open is
    // a failed load as well.
    const int loaded = address.empty() ? -1 : mpWheelVideo->LoadVideo(address, kVideoX, kVideoY, kVideoW, kVideoH);
    mpWheelVideo->SetZoomRect(kVideoX, kVideoY, kVideoW, kVideoH);   // the video never changes size here
    mpWheelVideo->SetAutoZoom(0);
    mpWheelVideo->SetPaused(true);
    if (loaded < 0) {
        mpWheelVideo->SetVisible(false);
        return;
    }
    auto crop = [](const char* key, const char* caption, const char* description) {
        return static_cast<int>(quendo::Param(key, "0", caption, description, quendo::kMask79));
    };
    const int top = crop("VIDEO_CROP_TOP", "Video crop top", "Za koliko pikslov odrezemo video zgoraj.");
    const int bottom = crop("VIDEO_CROP_BOTTOM", "Video crop bottom", "Za koliko pikslov odrezemo video spodaj.");
    const int left = crop("VIDEO_CROP_LEFT", "Video crop left", "Za koliko pikslov odrezemo video levo.");
    const int right = crop("VIDEO_CROP_RIGHT", "Video crop right", "Za koliko pikslov odrezemo video desno.");
    mpWheelVideo->SetCropMargins(top, bottom, left, right);
    if (wsfwk_sdl2::TLogManager* log = wsfwk_sdl2::GetGlobalLogManager())
        log->LogString("VideoPanel OK and showing!");
    mpWheelVideo->SetVisible(true);
    if (auto* lastGames =
            gApplication != nullptr ? dynamic_cast<TLastGames*>(gApplication->FindModule("LastGames1")) : nullptr)
        lastGames->SetVideoControl(mpWheelVideo->GetVideoControl());
}

void TBottomPanelQUENDO::MakeMiniTrack()
{
    // The camera's frame: a picture that takes no touch.
    btnCameraFrame = AddButton("", "", 697, 0, 520, 191, nullptr, "", gcn::Color(255, 255, 255, 255));
    btnCameraFrame->SetImageNormal(Picture("/CameraFrame.png"));
    btnCameraFrame->SetImageDisabled(Picture("/CameraFrame.png"));
    btnCameraFrame->setVisible(true);
    btnCameraFrame->SetActive(false);
    mButtons.push_back(btnCameraFrame);

    const bool dz = IsDoubleZero();
    mpMiniTrackLights = std::make_unique<TStyleLights2>(Picture(quendo::MiniTrackFolder(dz) + "Background.png"), this,
                                                        699, 3, 187, 187);
    mpMiniTrackLights->setEnabled(true);
    mpMiniTrackLights->setVisible(true);
    const int last = dz ? 37 : 36;
    // Every light covers the whole widget: its number's place is part of its picture.
    for (int n = 0; n <= last; ++n)
        mpMiniTrackLights->SetLight(0, 0, n, nullptr, Picture(quendo::MiniTrackPicture(dz, "Normal", n)),
                                    Picture(quendo::MiniTrackPicture(dz, "Win", n)), nullptr, 3968);
}

void TBottomPanelQUENDO::MakeWheelChoice(int width, int height)
{
    TRNGManager* wheels = QuendoWheels();
    btnSetRNG = AddButton("btnSetRNG", "", 732, 36, 121, 121, nullptr, "", gcn::Color(255, 255, 255, 255));
    btnSetRNG->SetActive(true);
    btnSetRNG->setVisible(wheels != nullptr && wheels->GetRNGCount() > 1);
    mpWheelChoiceButton = btnSetRNG;
    mButtons.push_back(btnSetRNG);
    mpRNGMenu = std::make_unique<TRNGMenuPanel>(this, 0, 0, width, height);
    if (gcn::TImage* background = Picture("SemiTransBackground.png"))
        mpRNGMenu->SetBackgroundImage(background, 0, 0);
    mpWheelChoicePanel = mpRNGMenu.get();
}
