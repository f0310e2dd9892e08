// The bottom panel's jackpot win show, its sound handling (mute button, attendant key, player
// volume, spoken winning number) and the follow-up of a wheel change (winning-number pictures and
// live video).
//
// Threads: "JackpotWon", the wheel change and the video reload run on the draw thread; the jackpot's
// timed tasks and the sound handlers on the main thread (queue 0). The two take turns on the GUI
// lock, so the members need no lock of their own.
#include "screen/panel/TBottomPanel.h"

#include "app/ParamMasks.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleCyphers2.h"
#include "screen/panels/TJackpotHistoryPanel.h"
#include "fwk/util/ImageCache.h"
#include "game/client/TAnyGameClient.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/TImage.h"
#include "jackpot/TJackpotClient.h"
#include "lang/TLangDescriptor.h"
#include "lang/TLangMessages.h"
#include "screen/panel/TBottomPanelPrivate.h"
#include "screen/panels/TJackpotFrame.h"
#include "screen/panels/TPlayerPanels.h"

#include <guichan/widgets/label.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

using bottompanel::ValueOf;
using station::kReadAll;
using station::kReadAllWriteGroup;

namespace {

constexpr int kCacheDomain = 1;

// Counted from OnJackpotWon. The message box stands for kJackpotMessageMs, which is the same 6000,
// so the show opens as the message runs out; change one and the other has to follow to keep that
// join.
constexpr uint32_t kJackpotShowDelayMs = 6000;
// Counted from the start of the show, not from the win, because OnJackpotWinShow queues the hide
// itself: a win at 0 s shows at 6 s and hides at 28.5 s.
constexpr uint32_t kJackpotShowMs = 22500;
constexpr int32_t kJackpotMessageMs = 6000;
constexpr uint32_t kVideoReloadMs = 500;
// The hide stops the sound by this name, so the play and the stop must go on using the same
// constant.
const char* const kJackpotSound = "jackpot_win.wav";

// Null without an application, without the wheel module or without a current wheel; callers test
// the result before they use it.
RNGDataPtr CurrentWheel(wsfwk_sdl2::TApplication* app)
{
    auto* wheels = app != nullptr ? dynamic_cast<TRNGManager*>(app->FindModule("RNGManager1")) : nullptr;
    return wheels != nullptr ? wheels->GetCurrentInstance() : nullptr;
}

// "JACKPOT_MASTER_AUDIO_DELAY" as it stands now: -1 master only, -2 station only, -3 none, 0 and
// more the master after that many milliseconds and the station with the show.
int64_t JackpotAudioDelay(wsfwk_sdl2::TApplication* app)
{
    // Looked up afresh on each call: the win reads it for the master's sound and the show, 6 s
    // later, reads it again for the station's, so a change in between affects the second alone. A
    // missing parameter counts as -1.
    wsfwk_sdl2::TAppParam* delay = app != nullptr ? app->GetParam("JACKPOT_MASTER_AUDIO_DELAY", 1 | 2) : nullptr;
    return delay != nullptr ? delay->AsInt(-1) : -1;
}

// One argument for a POSIX shell: single-quoted, a quote inside written as '\''.
std::string ShellWord(const std::string& text)
{
    // Between single quotes a shell expands nothing, so spaces, $ and backslashes in a path pass
    // through as they are, and the quote itself is the one character that needs care. For example,
    // a'b becomes 'a'\''b'.
    std::string quoted = "'";
    for (char c : text) {
        // A single-quoted word cannot contain a quote: the word is closed, an escaped quote is
        // added and a new quoted part is opened, which the shell joins into one argument.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Accepts null, as a layout need not have made the widget. Since it also raises the widget, the
// order of the calls decides the stacking: the sibling shown last lies uppermost.
void ShowWidget(gcn::Widget* widget)
{
    if (widget == nullptr)
        return;
    widget->setVisible(true);
    widget->requestMoveToTop();
}

// Changes the visibility alone; a widget raised by ShowWidget keeps its place on top, which is why
// the jackpot panel is put back separately in OnJackpotWinHide.
void HideWidget(gcn::Widget* widget)
{
    if (widget != nullptr)
        widget->setVisible(false);
}

} // namespace

// ---- names ---------------------------------------------------------------------------------------------

TBottomPanel::WinNumberPictures TBottomPanel::WinNumberPictureNames(int layoutVariant, bool doubleZero,
                                                                   const std::string& type)
{
    // The position in the list is the winning number itself, so names must be added in number
    // order without gaps.
    WinNumberPictures pictures;
    // These two variants get all 38 names whatever doubleZero says, 37 is named "37.png" rather
    // than "00.png", and no empty picture is named: type "A" gives "/WinNumber/A/0.png" to
    // "/WinNumber/A/37.png".
    if (layoutVariant == 7 || layoutVariant == 9) {
        for (int k = 0; k <= 37; ++k)
            pictures.numbers.push_back("/WinNumber/" + type + "/" + std::to_string(k) + ".png");
        return pictures;
    }
    // With doubleZero and type "A" the names run from "/00_WinNumbers/A/LastWin0.png" to
    // "LastWin36.png" in the same folder, then "LastWin00.png" at position 37, and the empty
    // picture is "LastWinNone.png".
    const std::string dir = (doubleZero ? "/00_WinNumbers/" : "/WinNumbers/") + type + "/LastWin";
    for (int k = 0; k <= 36; ++k)
        pictures.numbers.push_back(dir + std::to_string(k) + ".png");
    // Must come after the loop: the double zero is number 37 and has to land at position 37.
    if (doubleZero)
        pictures.numbers.push_back(dir + "00.png");
    pictures.empty = dir + "None.png";
    return pictures;
}

std::string TBottomPanel::WinNumberSoundName(const std::string& languageCaption, int number)
{
    if (number < 0 || number > 37)
        return {};
    // Counts bytes, not letters; a caption shorter than three is taken whole. "English" with 17
    // gives "win_numbers/ENG17.wav", and with 37 "win_numbers/ENG/00.wav".
    std::string prefix = languageCaption.substr(0, 3);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // the bytes of a non-ASCII caption can be where char is signed.
    for (char& c : prefix)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // 37 lies in the language's own folder as "00"; the installation's sound files follow this.
    if (number == 37)
        return "win_numbers/" + prefix + "/00.wav";
    return "win_numbers/" + prefix + std::to_string(number) + ".wav";
}

bool TBottomPanel::IsPlainFileNamePart(const std::string& text)
{
    // Refuses two dots anywhere, so "a..b" fails as well as "../a". An empty text passes, so a
    // caller that needs a name must test for empty itself, as OnRNGChange does.
    return text.find('/') == std::string::npos && text.find("..") == std::string::npos;
}

std::string TBottomPanel::JackpotAudioCommand(const std::string& resourcePath, int32_t volume)
{
    // The path is joined without a separator, so resourcePath has to end in a slash: "/res/" gives
    // '/res/../AUDIO/jackpot_win.wav'. The volume is an integer and needs no quoting.
    return "/WheelHost/audio_play_file.sh " + ShellWord(resourcePath + "../AUDIO/jackpot_win.wav") + " 100 " +
           std::to_string(volume);
}

// ---- jackpot ------------------------------------------------------------------------------------------

std::string TBottomPanel::JackpotAmountText(int64_t hundredths) const
{
    // The jackpot amount comes in hundredths of the currency unit, so 1250 is 12.50. Credits are
    // worked out from that money value by the game client; without a client the text is money even
    // when the meters show credits.
    const double money = static_cast<double>(hundredths) / 100.0;
    if (mShowInCredits && mpGameClient != nullptr)
        return MyUtils::IntToStr(mpGameClient->MoneyToCredits(money)) + " " +
               MyUtils::ToLower(Message(1011, "Credit"));
    wsfwk_sdl2::TAppParam* places = mpApp != nullptr ? mpApp->GetParam("SYSTEM_CURRENCY_DECIMAL_PLACES", kReadAll)
                                                     : nullptr;
    const int decimals = static_cast<int>(places != nullptr ? places->AsInt(2) : 2);
    return GetCurrency() + " " + MyUtils::FloatToStr(decimals, true, money);
}

// Starts a chain of timed tasks: the amount is written into the widgets at once, OnJackpotWinShow
// brings them up after kJackpotShowDelayMs, and that queues OnJackpotWinHide. A layout that
// overrides one step has to keep the next one being queued.
void TBottomPanel::OnJackpotWon(const std::string& /*name*/, void* value)
{
    // The pointer is never dereferenced; it carries the amount itself. Zero is dropped silently, a
    // negative amount with a warning, and neither starts a show.
    const int64_t amount = ValueOf(value);
    if (amount == 0)
        return;
    if (amount < 0) {
        Logf(LOG_WARN, 0, "Jackpot win of %lld hundredths ignored: not an amount", static_cast<long long>(amount));
        return;
    }
    // Set at the win and not at the show, so the waiting time before the show already counts as
    // running; the hide clears it.
    mJackpotShowRunning = true;
    const std::string text = JackpotAmountText(amount);
    // The layout may have made the amount label of either class, and each takes its text through a
    // different call; a label of another kind, or none, is passed over.
    if (auto* styled = dynamic_cast<TStyleLabel*>(mpJackpotAmountLabel))
        styled->SetText(text, 0);
    else if (auto* label = dynamic_cast<gcn::Label*>(mpJackpotAmountLabel))
        label->setCaption(text);
    if (auto* frame = dynamic_cast<TJackpotFrame*>(mpJackpotFrame))
        frame->SetWinValue(text);
    if (auto* video = dynamic_cast<TVideoPanel*>(mpJackpotVideo)) {
        video->OpenSource("");
        video->StopVideo();
    }
    if (mpMessageBox != nullptr)
        mpMessageBox->ShowMessage("********* JACKPOT *********", "YOU WIN!", text, kJackpotMessageMs);
    if (mpApp == nullptr)
        return;
    const int64_t delay = JackpotAudioDelay(mpApp);
    // Lets -1 and everything from 0 up through to the master, while -2 and -3 queue nothing. -1
    // plays at 0 ms; 3000 plays 3 s after the win, which is 3 s before the station's sound, and
    // 6000 brings both to the same moment.
    if (delay >= -1) {
        // The task keeps a bare pointer to this panel, so ReleaseShowParts must remove it before
        // the panel goes. The member is virtual, so a layout's override is the one that runs.
        mpApp->AddTask(new wsfwk_sdl2::TtthMember<TBottomPanel>(this, &TBottomPanel::OnJackpotPlayAudio,
                                                                static_cast<uint32_t>(delay < 0 ? 0 : delay),
                                                                wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                                                                "TBottomPanelQUENDO::OnJackpotPlayAudio, 3000"),
                       0);
    }
    // A second win during a show gets a show and a hide of its own; the first hide ends both.
    mpApp->AddTask(new wsfwk_sdl2::TtthMember<TBottomPanel>(this, &TBottomPanel::OnJackpotWinShow, kJackpotShowDelayMs,
                                                            wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                                                            "TBottomPanel::OnJackpotWinShow, 3000"),
                   0);
}

void TBottomPanel::OnJackpotPlayAudio()
{
    Logf(LOG_INFO, 0, "########## Playing jackpot audio on master! ##########");
    auto* wheels = mpApp != nullptr ? dynamic_cast<TRNGManager*>(mpApp->FindModule("RNGManager1")) : nullptr;
    MasterLinkPtr link = wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
    // The result is logged and nothing else: the show on the station is a task of its own and runs
    // whether or not the master took the command.
    const int result =
        whclient_RunScriptDetach(link.get(), JackpotAudioCommand(MyUtils::GetResourcePath(), mMasterPlaybackVolume));
    if (result != 0)
        Logf(LOG_WARN, 0, "Jackpot audio not queued for the master (%d).", result);
}

void TBottomPanel::OnJackpotWinShow()
{
    // Paired with "ShowLadyWindow" in OnJackpotWinHide; a layout with a show of its own has to
    // keep the two in balance.
    if (mpApp != nullptr)
        mpApp->PostAction("HideLadyWindow", nullptr, wsfwk_sdl2::AHT_ANY);
    // Raised first, so that the film, the panel and the labels raised after it come to lie over it
    // where they are its siblings.
    if (auto* frame = dynamic_cast<TJackpotFrame*>(mpJackpotFrame)) {
        frame->Show();
        frame->requestMoveToTop();
    }
    // The film's panel shows its control with itself (a bare widget show would leave the film unseen).
    if (auto* film = dynamic_cast<TVideoPanel*>(mpJackpotVideo))
        film->SetVisible(true);
    ShowWidget(mpJackpotVideo);
    // A layout's jackpot panel may be the jackpot box's own background, with the pots and the
    // history's touch area lying over it as its siblings (PALVIN2): raised for the show and hidden
    // after it, the box's picture stayed over them, or the box was gone. The hide gives the panel
    // back as the show found it: its place and whether it was shown.
    if (mpJackpotPanel != nullptr && !mJackpotPanelRaised) {
        // Recorded once per raise. A second show before the hide would otherwise save the panel as
        // visible and on top, and its real place would be lost.
        mJackpotPanelRaised = true;
        mJackpotPanelWasVisible = mpJackpotPanel->isVisible();
        // The widget list runs from bottom to top, so the next entry is the one lying directly
        // over the panel. In {A, P, B} with P as the panel, B is remembered; in {A, B, P} it is
        // null.
        const auto at = std::find(mWidgets.begin(), mWidgets.end(), mpJackpotPanel);
        mpJackpotPanelBelow = at != mWidgets.end() && std::next(at) != mWidgets.end() ? *std::next(at) : nullptr;
    }
    // The labels are raised after the panel, or the panel would cover them.
    ShowWidget(mpJackpotPanel);
    ShowWidget(mpJackpotWinLabel);
    ShowWidget(mpJackpotAmountLabel);
    // The station plays for 0 and more and for -2, always with the show; the milliseconds delay
    // the master alone.
    const int64_t delay = JackpotAudioDelay(mpApp);
    if (mpApp != nullptr && (delay >= 0 || delay == -2) && mpApp->PlaySound(kJackpotSound, 0) == 1)
        mJackpotSoundChannel = 0;   // started: the hide halts the channels the sound plays on
    mJackpotShowStart = static_cast<int32_t>(MyUtils::GetTicks());
    if (mpApp != nullptr)
        mpApp->AddTask(new wsfwk_sdl2::TtthMember<TBottomPanel>(this, &TBottomPanel::OnJackpotWinHide, kJackpotShowMs,
                                                                wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                                                                "TBottomPanel::OnJackpotWinHide, 20000"),
                       0);
}

// Undoes the show and has to bear running twice. With wins at 0 s and 10 s the shows come at 6 s
// and 16 s and the hides at 28.5 s and 38.5 s: the first hide clears everything, and the second
// finds the raise flag and the sound mark already reset and skips those parts.
void TBottomPanel::OnJackpotWinHide()
{
    if (mpApp != nullptr)
        mpApp->PostAction("ShowLadyWindow", nullptr, wsfwk_sdl2::AHT_ANY);
    if (auto* frame = dynamic_cast<TJackpotFrame*>(mpJackpotFrame))
        frame->Hide();   // fades out and resets itself
    if (auto* film = dynamic_cast<TVideoPanel*>(mpJackpotVideo))
        film->SetVisible(false);
    HideWidget(mpJackpotVideo);
    HideWidget(mpJackpotAmountLabel);
    HideWidget(mpJackpotWinLabel);
    // Only what the show raised goes back (a layout's own show may leave the panel alone).
    if (mJackpotPanelRaised && mpJackpotPanel != nullptr) {
        mpJackpotPanel->setVisible(mJackpotPanelWasVisible);
        // Both places are looked up again because the order may have changed during the show, and
        // the remembered neighbour may be gone: its pointer is compared here, never dereferenced.
        const auto below = std::find(mWidgets.begin(), mWidgets.end(), mpJackpotPanelBelow);
        const auto panel = std::find(mWidgets.begin(), mWidgets.end(), mpJackpotPanel);
        // Splice moves the panel's entry to just before the neighbour, which puts it directly
        // beneath: {A, B, P} with B remembered becomes {A, P, B}. With no neighbour remembered the
        // panel stays on top, where it was found.
        if (mpJackpotPanelBelow != nullptr && below != mWidgets.end() && panel != mWidgets.end())
            mWidgets.splice(below, mWidgets, panel);
    }
    // Cleared even if nothing was moved, so that the next show records the panel's state afresh.
    mJackpotPanelRaised = false;
    mpJackpotPanelBelow = nullptr;
    // Serves as a mark, not as a real channel number: 0 when the show's sound started, -1 when
    // there is nothing to stop.
    if (mJackpotSoundChannel >= 0) {
        // The sound machine tells only whether a sound started; the channels it plays on are the
        // effect's, halted in order after the play.
        if (mpApp != nullptr)
            mpApp->StopSound(kJackpotSound);
        mJackpotSoundChannel = -1;
    }
    mJackpotShowRunning = false;
    mJackpotShowStart = -1;
    // Comes last, when the show's flags are already down. Each hide calls it, also the second one
    // of two overlapping wins.
    if (auto* jackpot = mpApp != nullptr ? dynamic_cast<TJackpotClient*>(mpApp->FindModule("JackpotClient1")) : nullptr)
        jackpot->JackpotAutomaticReset();
}

// ---- sound ----------------------------------------------------------------------------------------------

void TBottomPanel::SetMuteUserValue(int value)
{
    // The pictures below are exchanged, not chosen by value, so a repeated call with the same
    // value would turn the button to the wrong picture. This test is what lets callers set the
    // state without looking first.
    if (mMuteState == value)
        return;
    // Kept before the button is looked at, so GetMuteUserValue is right even where the mute button
    // is not a TStyleButton2.
    mMuteState = value;
    auto* button = dynamic_cast<TStyleButton2*>(mpMuteButton);
    if (button == nullptr)
        return;
    button->mUserState = value;
    // The normal and the disabled pictures change places; the first keeps a reference meanwhile.
    gcn::Image* normal = button->GetImageNormal();
    stylecomp::AddImageRef(normal);
    button->SetImageNormal(button->GetImageDisabled());
    button->SetImageDisabled(normal);
    stylecomp::ReleaseImage(normal);
}

void TBottomPanel::ToggleMute()
{
    if (mpMuteButton == nullptr || mpApp == nullptr)
        return;
    // The application's own state decides, not mMuteState, so the toggle stays right after a mute
    // that did not go through the button.
    if (mpApp->IsMuted()) {
        mpApp->Unmute();
        // Played after Unmute, or it would fall into the silence; muting plays no click.
        if (auto* button = dynamic_cast<TStyleButton2*>(mpMuteButton); button != nullptr && !button->mClickSound.empty())
            mpApp->PlaySound(button->mClickSound, 0);
        SetMuteUserValue(1);
    } else {
        mpApp->Mute();
        SetMuteUserValue(0);
    }
}

void TBottomPanel::Unmute()
{
    if (mpApp == nullptr || !mpApp->IsMuted())
        return;
    // Variant 8 is unmuted without regard to a mute button and leaves mMuteState as it is. Other
    // variants need the button: without one the sound stays muted.
    if (LayoutVariant == 8) {
        mpApp->Unmute();
        mpApp->SetVolume(100, -1);
    } else if (mpMuteButton != nullptr) {
        mpApp->Unmute();
        SetMuteUserValue(1);
    }
}

void TBottomPanel::OnSoundMute()
{
    // Mirror of Unmute with the same split by variant; when the sound is already muted nothing is
    // touched, the volume included.
    if (mpApp == nullptr || mpApp->IsMuted())
        return;
    if (LayoutVariant == 8) {
        mpApp->Mute();
        mpApp->SetVolume(100, -1);
    } else if (mpMuteButton != nullptr) {
        mpApp->Mute();
        SetMuteUserValue(0);
    }
}

void TBottomPanel::OnAdminKeyIn()
{
    // Has to be read before Unmute below, which would leave nothing but "not muted" to remember.
    if (mpMuteButton != nullptr && mpApp != nullptr)
        mMutedAtKeyIn = mpApp->IsMuted();
    Unmute();
}

void TBottomPanel::OnAdminKeyOut()
{
    // Mutes again when the sound was muted at key-in, and otherwise leaves it on. The flag is
    // cleared next, so a second key-out without a key-in does nothing.
    if (mpMuteButton == nullptr || mpApp == nullptr || !mMutedAtKeyIn)
        return;
    mMutedAtKeyIn = false;
    mpApp->Mute();
    SetMuteUserValue(0);
}

void TBottomPanel::OnAudioLevelChange(const std::string& /*name*/, void* value)
{
    // The level travels in the pointer itself. 0 and anything above 100 are dropped, so the stored
    // volume can't be set to silence this way; this handler stores the value and sets no volume
    // itself.
    const int64_t level = ValueOf(value);
    if (mpApp == nullptr || level < 1 || level > 100)
        return;
    mpApp->CreateParam("USER_PLAYBACK_VOLUME", std::to_string(level), kCacheDomain, "", "");
}

void TBottomPanel::AnnounceWinNumber(const std::string& /*name*/, void* value)
{
    if (mpApp == nullptr)
        return;
    // A missing parameter counts as 0, so the announcement is off unless it is switched on.
    wsfwk_sdl2::TAppParam* announce = mpApp->GetParam("AUDIO_ANNOUNCE_ON_TERMINAL", kReadAll);
    if (announce == nullptr || announce->AsInt(0) == 0)
        return;
    const int64_t number = ValueOf(value);
    if (number < 0 || number > 37)
        return;
    auto* languages = dynamic_cast<TLangMessages*>(mpApp->FindModule("LangMessages1"));
    TLangDescriptor* language = languages != nullptr ? languages->GetDescriptor(languages->GetCurrentLanguage())
                                                     : nullptr;
    if (language == nullptr)
        return;
    // The caption becomes part of a file name. The whole text is tested, though WinNumberSoundName
    // uses just its first three bytes.
    if (!IsPlainFileNamePart(language->mCaption)) {
        Logf(LOG_WARN, 0, "Winning number announcement: language caption refused as a file name");
        return;
    }
    mpApp->PlaySound(WinNumberSoundName(language->mCaption, static_cast<int>(number)), 0);
}

// ---- wheel change ----------------------------------------------------------------------------------------

void TBottomPanel::OnRNGChange()
{
    if (auto* list = dynamic_cast<TStyleImageList*>(mpWinNumberImages)) {
        // The order matters: the list drops its pictures and its pointer to the empty one before
        // our reference is released, so it is never left pointing at a freed picture.
        list->ClearImages();
        list->mpImage = nullptr;
        stylecomp::ReleaseImage(mpEmptyPicture);
        mpEmptyPicture = nullptr;
        const RNGDataPtr wheel = CurrentWheel(mpApp);
        const std::string type = wheel ? wheel->GetType() : std::string();
        if (!wheel) {
            // No wheel: no pictures.
        } else if (type.empty() || !IsPlainFileNamePart(type)) {
            Logf(LOG_WARN, 0, "Winning-number pictures: wheel type \"%s\" refused as a folder name; none loaded",
                 type.c_str());
        } else {
            const WinNumberPictures names = WinNumberPictureNames(LayoutVariant, mDoubleZero, type);
            for (const std::string& name : names.numbers) {
                gcn::TImage* picture = gcn::TImage::LoadCached(name);
                if (picture == nullptr) {
                    // A gap would shift every later number onto another's picture: show none.
                    Logf(LOG_ERROR, 0, "Winning-number picture %s missing; the picture list stays empty",
                         name.c_str());
                    // Takes out the pictures added so far; the count of 0 then also keeps the
                    // empty picture below from being loaded.
                    list->ClearImages();
                    break;
                }
                list->AddImage(picture);
                // Balances the LoadCached above, so the loop keeps no reference of its own.
                gcn::TImage::Release(picture);
            }
            if (!names.empty.empty() && list->GetImageCount() > 0) {
                // This reference is kept until the next wheel change or ReleaseShowParts, because
                // the list is given a plain pointer. If the load fails both stay null.
                mpEmptyPicture = gcn::TImage::LoadCached(names.empty);
                list->mpImage = mpEmptyPicture;
            }
        }
        // Goes to queue 1, unlike the jackpot tasks on queue 0, as the video is handled on the
        // draw thread. Quick changes queue a task each, but each reads the wheel when it runs, so
        // the last one leaves the current wheel's video.
        if (mpApp != nullptr)
            mpApp->AddTask(new wsfwk_sdl2::TtthMember<TBottomPanel>(this, &TBottomPanel::OnReloadVideo, kVideoReloadMs,
                                                                    wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                                                                    "TBottomPanel::OnReloadVideo, 500"),
                           1);
    }
    // Outside the test for the picture list: the results belong to the wheel, so layouts without
    // pictures need the reload too.
    RefreshWinNumberHistory(true, true);
}

void TBottomPanel::OnReloadVideo()
{
    if (mpVideoPanel != nullptr) {
        // Hidden first, so the former wheel's video is gone in every case. It comes back only
        // after a successful open; with an empty URL it stays hidden and the picture list is left
        // as it is.
        mpVideoPanel->setVisible(false);
        const RNGDataPtr wheel = CurrentWheel(mpApp);
        const std::string url = wheel ? wheel->GetInstance().VIDEO_URL : std::string();
        if (!url.empty()) {
            if (mpVideoPanel->OpenSource(url) < 0) {
                if (auto* list = dynamic_cast<TStyleImageList*>(mpWinNumberImages))
                    list->SetShown(true);   // fades in when it was faded out
                if (mpWinNumberImages != nullptr)
                    mpWinNumberImages->setVisible(true);
            } else {
                // Created with "0" when it does not exist yet, so the automatic zoom is off until
                // someone sets it.
                wsfwk_sdl2::TAppParam* zoom =
                    mpApp != nullptr
                        ? mpApp->GetOrSet("VIDEO_AUTO_ZOOM", "0", "Video auto zoom",
                                          "Video auto zoom: 1 = video se avtomatsko povecuje/pomanjsuje glede na "
                                          "fazo igre, 0 = izklopljena ta funkcija.",
                                          kReadAllWriteGroup)
                        : nullptr;
                mpVideoPanel->SetAutoZoom(zoom != nullptr && zoom->AsInt(0) != 0);
                // The video is shown paused; nothing in this method lets it run.
                mpVideoPanel->SetPaused(true);
                mpVideoPanel->setVisible(true);
            }
        }
    }
    // Must follow the video and the picture list, so that the button ends up on top; it is raised
    // whether or not a video was opened.
    if (mpWheelChoiceButton != nullptr)
        mpWheelChoiceButton->requestMoveToTop();
    if (LayoutVariant == 3 && mpHelpButton != nullptr)
        mpHelpButton->requestMoveToTop();
}

// ---- end of the panel ----------------------------------------------------------------------------------

void TBottomPanel::ReleaseShowParts()
{
    // The timed tasks hold a bare pointer to this panel, so none may still be due when it is
    // destroyed.
    if (mpApp != nullptr) {
        // Stopped tasks are not found again, so this ends; their queues delete them.
        while (wsfwk_sdl2::TTimedTaskHandler* task = mpApp->FindTask(this))
            mpApp->RemoveTask(task, true);
    }
    // The layout has freed its widgets by now, the picture list with them.
    stylecomp::ReleaseImage(mpEmptyPicture);
    mpEmptyPicture = nullptr;
}

bool TBottomPanel::PressTakenByLockOrPopUp(const gcn::ActionEvent& event, TPanelBase* payout, TPanelBase* chooser)
{
    if (LockLevel() != 0) {
        // Under a lock the chooser is not consulted at all: the press goes to an open payout
        // pop-up, or passes to the layout if it is "btnPay", or ends here.
        if (!LockKeepsCashOut())
            return true;
        if (payout != nullptr && payout->isVisible()) {
            payout->action(event);
            return true;
        }
        return event.getId() != "btnPay";
    }
    // Payout comes before the chooser: with both open the payout alone gets the press. Either may
    // be null where the layout has no such pop-up.
    for (TPanelBase* popUp : {payout, chooser}) {
        if (popUp != nullptr && popUp->isVisible()) {
            popUp->action(event);
            return true;
        }
    }
    return false;
}

void TBottomPanel::OpenJackpotHistory(const std::vector<TStyleCyphers2*>& pots)
{
    bool rolling = false;
    // All pots are gone through without stopping at the first, so one press settles every rolling
    // pot. A pot showing 120 on its way to 150 jumps to 150, and the history opens with the next
    // press.
    for (TStyleCyphers2* pot : pots)
        if (pot != nullptr && pot->GetDisplayedValue() != pot->GetValue()) {
            // The unscaled value is handed back, not GetValue, so the pot's scaling is not applied
            // twice.
            pot->SetValue(pot->GetUnscaledValue(), true);
            rolling = true;
        }
    if (!rolling && mpJackpotHistoryPanel != nullptr) {
        // Set before Show, so the history opens in the right unit from the start.
        mpJackpotHistoryPanel->SetShowCredits(mShowInCredits);
        mpJackpotHistoryPanel->requestMoveToTop();
        mpJackpotHistoryPanel->Show();
    }
}
