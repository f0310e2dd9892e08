#pragma once
// A simpler help overlay for "Help1": the same help pictures as THelpSystem2, paged through one
// scrolling image per language ("HelpLangImage_<id>", loaded at the first opening in that
// language and kept), turned by the poll every 10 s until the player turns a page, without
// lady-window actions or swipes. The station registers THelpSystem2 as "Help1"; this one is built
// for layouts that want it and registers no poll task of its own (its owner polls it).
//
// While shown it swallows pointer, touch and player-key input, as THelpSystem2 does.
//
// Threads: loaded, drawn and opened on the draw thread (handlers on queue 1, pictures need the
// renderer); Ioctl on the main thread; the two take turns on the GUI lock.
#include "fwk/app/TAppModule.h"
#include "gui/TGuiComponent.h"

#include <cstdint>
#include <string>

class TLangMessages;
class TScrollingImage;

class THelpSystem : public TGuiComponent, public wsfwk_sdl2::TAppModule {
public:
    static constexpr uint32_t kAutoInterval = 10000;     // ms between automatic page turns
    static constexpr uint32_t kPlayerInterval = 999999999;

    THelpSystem(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name);
    ~THelpSystem() override;

    void OnShow() override;
    void OnHide() override;
    int Load() override { return 0; }

    // Registers "ShowHelp" and "OnAdminKeyIn" and closes the overlay; 0.
    int32_t Load(void* startData) override;
    int32_t Unload() override;
    // While shown: closes an overlay without picture, else turns the page when the interval ran out.
    int32_t Poll() override;
    // AIOCTL_HANDLE_SDL_EVENT: 1 when the event is consumed.
    int32_t Ioctl(uint32_t code, uint64_t data) override;

    // "ShowHelp": opens the overlay; an opening that finds no picture closes again at once.
    void ShowHelp();
    // Closes it; the next opening continues at the page shown ("OnAdminKeyIn").
    virtual void HideHelp();
    // Closes it as the player does; the next opening starts at the first page.
    void CloseHelp();

    // 0, or -1 when no picture of the language can be shown.
    int32_t ShowLanguage(int32_t language);
    // Loads the language's picture as a child; 0, or -1 when no file loads.
    int32_t LoadHelpImage(int32_t language);
    // LoadHelpImage for the current language, when there is a localisation module.
    void ReloadImage();
    // 0, or -1 without a current picture.
    int32_t FirstPage();
    int32_t NextPage();
    int32_t PrevPage();

    TScrollingImage* GetImage() const { return mpImage; }
    bool GetRestart() const { return mRestart; }
    uint32_t GetInterval() const { return mInterval; }

protected:
    virtual void PlayEffect(const char* name);

private:
    int32_t CurrentLanguage() const;
    int32_t TurnPage(void (TScrollingImage::*step)());

    bool mRestart = true;
    uint32_t mInterval = kAutoInterval;
    uint32_t mLastStep = 0;
    TScrollingImage* mpImage = nullptr;   // a child, owned by the component
    TLangMessages* mpLang = nullptr;
};
