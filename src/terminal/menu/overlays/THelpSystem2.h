#pragma once
// "Help1": the help pictures of the player's language over the whole player screen. One picture
// file holds several screen-sized pages side by side or one above the other; the player turns them
// with page areas of the picture, with player keys or by swiping, and closes the help with a close
// area or key. Opening the help asks for the lady window to be hidden ("HideLadyWindow"), a close
// by the player for it to be shown again ("ShowLadyWindow"); an attendant key, or the round's
// closing of bets or win calculation with bets on the table, close it without touching the lady
// window.
//
// While shown, the overlay swallows pointer, touch and player-key input, so nothing is bet under
// it (the system GUI offers events to the overlays before the play board).
//
// Threads: made, loaded and drawn on the draw thread, where its four action handlers run too (queue
// 1) and the page textures are made and destroyed; Ioctl runs on the main thread and changes only
// numbers. The two take turns on the GUI lock.
#include "fwk/app/TAppModule.h"
#include "gui/TGuiComponent.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;
struct SDL_Texture;
class TAnyGameClient;
class TLangMessages;
class TouchGesture;

class THelpSystem2 : public TGuiComponent, public wsfwk_sdl2::TAppModule {
public:
    THelpSystem2(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name);
    ~THelpSystem2() override;

    void Draw() override;
    void OnShow() override;
    void OnHide() override;
    int Load() override { return 0; }

    // Module part. Load registers the handlers, reads the screen size and builds the pages of the
    // current language, then closes the overlay (one "menu_back.wav", one "ShowLadyWindow"); -1
    // without "LangMessages1".
    int32_t Load(void* startData) override;
    int32_t Unload() override;
    // AIOCTL_HANDLE_SDL_EVENT: 1 when the event is consumed.
    int32_t Ioctl(uint32_t code, uint64_t data) override;

    // Opens the overlay and hides the lady window ("ShowHelp").
    virtual void ShowHelp();
    // Closes it without touching the lady window (attendant key, round events).
    virtual void HideHelp();
    // Closes it as the player does: shows the lady window again.
    void CloseHelp();
    // "SACloseBetsEnter", "SACalculateWinsCreate": closes it when the player has bets on the table.
    void OnRoundEvent();

    // Makes the pages of the language current; 0.
    int32_t SelectLanguage(int32_t language);
    // 0 when a picture with at least one whole page is loaded, else -1.
    int32_t LoadHelpImage(int32_t language, int32_t pageWidth, int32_t pageHeight);
    // Destroys the page textures and, unless skipBuild, makes them again; 0.
    int32_t RebuildPages(bool skipBuild);
    SDL_Texture* MakePageTexture(int32_t index);
    // The view's position (pixels) at the fraction (0..1) of the running page animation.
    double ScrollPosition(double fraction) const;
    // 0; NextPage and PrevPage: 1 when the view moved.
    int32_t FirstPage();
    int32_t NextPage();
    int32_t PrevPage();

    // The picture files tried for the language, in order, relative to the resource directory.
    std::vector<std::string> HelpFileNames(int32_t language) const;
    // The file the pages come from ("" none).
    const std::string& GetLoadedFile() const { return mLoadedFile; }

    int32_t GetLanguageId() const { return mLanguageId; }
    int32_t GetPageCount() const { return mPageCount; }
    int32_t GetOffset() const { return mOffset; }
    int32_t GetAnchor() const { return mAnchor; }
    bool IsAnimating() const { return mAnimationStart != 0; }
    uint32_t GetAnimationTime() const { return mAnimationTime; }
    double GetVelocity() const { return mVelocity; }
    double GetCurve() const { return mCurve; }

protected:
    // The sound machine (any free channel) and the action bus (every queue); tests listen here.
    virtual void PlayEffect(const char* name);
    virtual void Post(const char* action);

private:
    SDL_Renderer* Renderer() const;
    int32_t Width() const;
    int32_t LastPageOffset() const;
    void FreePages();
    void DestroyPageList();
    bool OnRelease(int x, int y);
    void OnKey(int32_t first, int32_t second);
    void OnGesture(const TouchGesture& gesture);

    SDL_Renderer* mpOwnRenderer;             // the one given at construction, when no GUI module draws
    int32_t mLanguageId = -1;
    SDL_Surface* mpImage = nullptr;          // owned
    std::string mLoadedFile;
    std::vector<SDL_Texture*> mPages;        // owned; one per page, empty while no picture yields pages
    int32_t mScreenWidth = 0;
    int32_t mScreenHeight = 0;
    int32_t mPageCount = 0;
    int32_t mPageWidth = 0;
    int32_t mPageHeight = 0;
    int32_t mOffset = 0;
    int32_t mAnchor = 0;
    uint32_t mAnimationStart = 0;            // ticks; 0 no animation
    double mVelocity = 0.0;                  // pixels per second; 0 a snap to the nearer page
    uint32_t mAnimationTime = 0;             // ms
    double mCurve = 0.0;
    TLangMessages* mpLang = nullptr;
    TAnyGameClient* mpGameClient = nullptr;
};
