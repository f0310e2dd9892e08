/*
 * Builds, runs and takes down the player's screen. Load opens the window with the loading screen
 * and console; LoadGUI then finds the modules, makes overlays, images, fonts, widgets and message
 * boxes, and registers the action listeners and a repeating Poll task. From then on listeners and
 * Poll write the message, popup and payout boxes, Ioctl feeds SDL events to the widgets, and Logic
 * and DrawWidgets drive them. Unload undoes it in an order that keeps fonts, images and the window
 * alive until their users are gone. The message history is guarded by mMessagesMutex, as more than
 * one thread shows messages.
 */
#include "app/TSystemGUI.h"

#include "app/ParamMasks.h"
#include "app/PlayerLayout.h"
#include "app/SkinSurfaces.h"
#include "app/TShowMessageAction.h"
#include "app/TTerminalLoader.h"
#include "drv/cabinet/TCabinetMoneyAcceptor.h"
#include "drv/cabinet/TCabinetSystemDevices.h"
#include "drv/console/TConsole.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TActionMan.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/util/ImageCache.h"
#include "fwk/util/ImagePreload.h"
#include "fwk/util/SysUtils.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterLink.h"
#include "game/master/MasterPhaseCode.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TPanelBase.h"
#include "gui/gcn/TImage.h"
#include "gui/comp/TStyleContainer.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TImage.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TMYSDLInput.h"
#include "gui/label/Tlabel.h"
#include "lang/TLangMessages.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <guichan/exception.hpp>
#include <guichan/focushandler.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

using wsfwk_sdl2::TCanvas;

// LoadSkins fills these, and Unload gives them back and sets them to null. The three track images
// stay null on layouts without racetrack skins, so readers have to allow for null.
gcn::Image* gScreenNormalImage = nullptr;
gcn::Image* gScreenHoverImage = nullptr;
gcn::Image* gScreenWinImage = nullptr;
gcn::Image* gTrackNormalImage = nullptr;
gcn::Image* gTrackHoverImage = nullptr;
gcn::Image* gTrackWinImage = nullptr;
std::string gStatusPadding;

using station::kReadAll;
using station::kReadAllWriteGroup;
using station::kReadCacheGlobalWriteGlobal;

namespace {

constexpr size_t kKeptMessages = 16;
// The values of SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN and SDL_MOUSEBUTTONUP. The wheel event is not
// among them, so Ioctl does not treat it as a touch.
constexpr uint32_t kSdlMouseMotion = 0x400, kSdlMouseDown = 0x401, kSdlMouseUp = 0x402;

wsfwk_sdl2::TApplication* App(const wsfwk_sdl2::TAppModule* module)
{
    return module->GetApplication() != nullptr ? module->GetApplication() : gApplication;
}

void PrintGuiException(const gcn::Exception& e)
{
    std::printf("F:%s, File:%s(ln:%d), Error: %s\n", e.getFunction().c_str(), e.getFilename().c_str(), e.getLine(),
                e.getMessage().c_str());
}

bool Visible(gcn::Widget* widget) { return widget != nullptr && widget->isVisible(); }

// The on-screen keyboard is parked below the screen (height 0) while no panel asks for it: it
// counts as shown only while some of it is on the screen.
bool OnScreen(gcn::Widget* widget, int screenH)
{
    return Visible(widget) && widget->getHeight() > 0 && widget->getY() < screenH;
}

// Takes the pointer by reference, so the member itself becomes null and a later null test sees
// that the object is gone. Deleting null does nothing, so Unload needs no test for parts that a
// broken-off build never made.
template <class T>
void DeleteAndNull(T*& object)
{
    delete object;
    object = nullptr;
}

gcn::Image* MakeImage(SDL_Renderer* renderer, SDL_Surface* surface, int w, int h, bool cut)
{
    // Without a renderer or a picture the caller still gets an image object, only with no texture
    // in it. The screen skin pointers are therefore non-null after LoadSkins even if a file was
    // missing, and LoadGUI tests the surface instead to learn whether there is a picture.
    if (renderer == nullptr || surface == nullptr)
        return new gcn::SDLTexture(nullptr, true);
    SDL_Texture* texture = cut ? wsfwk_sdl2::TAppGuiModule::TargetTextureFromSurface(surface, w, h)
                               : TCanvas::CreateTextureFromSurface(renderer, surface);
    // Blending is switched off: the skin's pixels replace what lies below instead of being mixed
    // with it by alpha.
    if (texture != nullptr)
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    return new gcn::SDLTexture(texture, true);
}

} // namespace

TSystemGUI::TSystemGUI() = default;

TSystemGUI::~TSystemGUI() = default;

int32_t TSystemGUI::Load(void* loadData)
{
    wsfwk_sdl2::TApplication* app = App(this);
    const int w = static_cast<int>(app->GetParam("ScreenW", kReadAll)->AsInt(0));
    const int h = static_cast<int>(app->GetParam("ScreenH", kReadAll)->AsInt(0));

    // The window comes first, because the loader screen and the console below are built on
    // mpRenderer. The result is kept in mWindowResult; anything but 0 ends Load with -1 before
    // either of them exists.
    mWindowResult = CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS, -1,
                                 SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (mWindowResult != 0) {
        std::printf("Unable to set %dx%d video: %s\n", w, h, SDL_GetError());
        return -1;
    }
    app->GetOrSet("SCREEN_DPI", "92", "Screen DPI", "Screen DPI", kReadAllWriteGroup, true);
    TAppGuiModule::Load(loadData);
    MyUtils::SetWindowState(SDL_GetWindowTitle(mpWindow), {"add,above"}, "");
    Logf(LOG_SILENT, 0, "CreateWindow OK!");
    mFpsTicks = 0;

    mpLoader = new TTerminalLoader(mpRenderer, 0, 0, w, h, "Terminal loader");
    mpLoader->SetFollowLog(1);
    SetLoadingComponent(mpLoader);

    mpConsole = new TConsole(mpRenderer, 0, 0, w, h, "GUIConsole1");
    static int loadNow = 1;
    // The module list owns the console whatever its load says; this module only draws it.
    mpConsole->Register(app, "GUIConsole1", &loadNow, -1);
    AddModuleComponent(mpConsole);
    return 0;
}

// For components that belong to a module of the application's list. They are noted in
// mModuleComponents so that Unload can take them out of mComponents before it deletes the rest;
// added with plain AddComponent, such a component would be deleted there although its module owns
// it. A component that AddComponent refuses is not noted.
void TSystemGUI::AddModuleComponent(TGuiComponent* component)
{
    if (component == nullptr || AddComponent(component) == nullptr)
        return;
    mModuleComponents.push_back(component);
}

void TSystemGUI::Redraw() { ComposeFrame(); }

// Joins the parts with no separator, so resourceDir has to end in a slash. For a double-zero
// wheel, kind "Screen", width "1920" and ending "_normal.png" the name is
// "00_Screen1920_normal.png" in that directory.
std::string TSystemGUI::SkinFile(const std::string& resourceDir, bool doubleZero, const std::string& kind,
                                 const std::string& width, const std::string& ending)
{
    return resourceDir + (doubleZero ? "00_" : "") + kind + width + ending;
}

// Layout, width and wheel type each lead to other pictures, so each combination keeps a list of
// its own: layout 8 at width 1920 with a double zero gives "PlayerScreenPictures_8_1920_00.txt".
std::string TSystemGUI::PictureListFile(const std::string& workingDir, int layout, int width, bool doubleZero)
{
    return workingDir + "/PlayerScreenPictures_" + std::to_string(layout) + "_" + std::to_string(width) +
           (doubleZero ? "_00" : "") + ".txt";
}

// ---- the build -----------------------------------------------------------------------------------

bool TSystemGUI::FindRequiredModules()
{
    wsfwk_sdl2::TApplication* app = App(this);
    mpGameClient = dynamic_cast<TAnyGameClient*>(app->FindModule("GameClient1"));
    // Present by name is enough; a module of another class than the station's own is used only
    // where it offers what is asked of it.
    wsfwk_sdl2::TAppModule* lang = app->FindModule("LangMessages1");
    wsfwk_sdl2::TAppModule* money = app->FindModule("MoneyAcceptor1");
    wsfwk_sdl2::TAppModule* devices = app->FindModule("SystemDevices1");
    mpLangMessages = dynamic_cast<TLangMessages*>(lang);
    mpDBManager = app->FindModule("DBManager1");
    mpMoneyAcceptor = dynamic_cast<TCabinetMoneyAcceptor*>(money);
    mpAdminKeySystem = app->FindModule("AdminKeySystem1");
    mpSystemDevices = dynamic_cast<TCabinetSystemDevices*>(devices);
    mpGameSA = app->FindModule("GameSA1");
    // mpGameClient is not part of the test: the build goes on without one, and the later users
    // check the pointer. The answer rests on the modules' names, so even after true
    // mpLangMessages, mpMoneyAcceptor and mpSystemDevices can be null when a module is of another
    // class.
    return lang != nullptr && mpDBManager != nullptr && money != nullptr && mpAdminKeySystem != nullptr &&
           devices != nullptr && mpGameSA != nullptr;
}

bool TSystemGUI::MakeOverlays(int w, int h)
{
    wsfwk_sdl2::TApplication* app = App(this);
    static int loadNow = 1;
    // The table points at the member to fill, so one loop can set mpHelp, mpLastGames and
    // mpScreenSaver. Entries run in order, and those marked front are raised above what was added
    // before them.
    struct Step {
        const char* name;
        TGuiComponent** member;
        bool front;
    };
    const Step steps[] = {{"Help1", &mpHelp, true}, {"LastGames1", &mpLastGames, false},
                          {"ScreenSaver1", &mpScreenSaver, true}};
    for (const Step& step : steps) {
        station::OverlayParts parts = station::MakeOverlay(step.name, mpRenderer, 0, 0, w, h);
        // A half-made pair is refused. Nothing owns the component before registration, so it is
        // deleted here; after Register a failure must not delete it.
        if (parts.component == nullptr || parts.module == nullptr) {
            Logf(LOG_ERROR, 0, "Player screen: no overlay \"%s\" in this build", step.name);
            delete parts.component;
            return false;
        }
        // The module list owns the overlay from its registration on, whatever its load says.
        if (parts.module->Register(app, step.name, &loadNow, -1) != 0)
            return false;
        app->AddEventListener(parts.module, false);
        *step.member = parts.component;
        AddModuleComponent(parts.component);
        if (step.front)
            BringToFront(parts.component);
        // The last-games module may also offer the round screenshots. If it does not,
        // mpScreenshots is null and OnWaitAfterGameDone can go on only in kiosk mode.
        if (std::string(step.name) == "LastGames1") {
            mpScreenshots = dynamic_cast<station::IRoundScreenshots*>(parts.module);
        } else if (std::string(step.name) == "ScreenSaver1") {
            Logf(LOG_SILENT, 0, "Help, LastGame, ScreenSaver OK!");
        }
        Redraw();
    }
    return true;
}

void TSystemGUI::MakeFpsLabels()
{
    const std::string resources = MyUtils::GetResourcePath();
    if (mpFpsFont == nullptr)
        mpFpsFont = TTF_OpenFont((resources + "/AppFont.ttf").c_str(), 34);
    // The labels are a developer's aid: without their font they stay empty, the build goes on.
    if (mpFpsFont == nullptr)
        Logf(LOG_WARN, 0, "Frame-rate labels: no font %s/AppFont.ttf: %s", resources.c_str(), TTF_GetError());
    const SDL_Color red{240, 15, 15, 255};
    // The labels go in through plain AddComponent, so Unload deletes them with the remaining
    // components and closes their font afterwards. They start hidden; OnShowFPS toggles them, and
    // DrawWidgets refreshes their text whether they are shown or not.
    mpFpsLabel = new Tlabel(mpRenderer, 10, 10, 30, 16, "", mpFpsFont, red, "plFPS");
    mpRealFpsLabel = new Tlabel(mpRenderer, 10, 50, 30, 16, "", mpFpsFont, red, "plRealFPS");
    AddComponent(mpFpsLabel);
    AddComponent(mpRealFpsLabel);
    mpFpsLabel->Hide();
    mpRealFpsLabel->Hide();
}

void TSystemGUI::LoadSkins(int w, int h)
{
    wsfwk_sdl2::TApplication* app = App(this);
    const std::string resources = MyUtils::GetResourcePath();
    const std::string width = app->GetParam("ScreenW", kReadAll)->AsString();
    std::printf("Loading images from \"%s\"\n", resources.c_str());
    auto load = [&](const std::string& kind, const std::string& ending) -> SDL_Surface* {
        const std::string path = SkinFile(resources, mDoubleZero, kind, width, ending);
        SDL_Surface* surface = LoadSurface(path);
        if (surface == nullptr)
            std::printf("Can not load image file %s\n", path.c_str());
        return surface;
    };
    // Two kinds of skin sets are possible. Where a "_disable_win" picture exists it serves as the
    // win picture and the disable surface is left untouched; otherwise both come from files of
    // their own. For a set of the second kind the first try prints a "Can not load" line, which is
    // expected.
    auto loadSet = [&](const std::string& kind, SDL_Surface*& normal, SDL_Surface*& hover, SDL_Surface*& win,
                       SDL_Surface*& disable) {
        normal = load(kind, "_normal.png");
        hover = load(kind, "_hover.png");
        win = load(kind, "_disable_win.png");
        if (win == nullptr) {
            win = load(kind, "_win.png");
            disable = load(kind, "_disable.png");
        }
    };
    loadSet("Screen", gScreenNormalSurface, gScreenHoverSurface, gScreenWinSurface, gScreenDisableSurface);
    const bool track = station::HasRacetrackSkins(LayoutVariant);
    if (track)
        loadSet("Track", gTrackNormalSurface, gTrackHoverSurface, gTrackWinSurface, gTrackDisableSurface);

    gScreenNormalImage = MakeImage(mpRenderer, gScreenNormalSurface, w, h, true);
    gScreenHoverImage = MakeImage(mpRenderer, gScreenHoverSurface, w, h, true);
    gScreenWinImage = MakeImage(mpRenderer, gScreenWinSurface, w, h, true);
    if (track) {
        gTrackNormalImage = MakeImage(mpRenderer, gTrackNormalSurface, w, h, false);
        gTrackHoverImage = MakeImage(mpRenderer, gTrackHoverSurface, w, h, false);
        gTrackWinImage = MakeImage(mpRenderer, gTrackWinSurface, w, h, false);
    }
    // The GUI holds a counted reference of each skin image: a widget that shows one takes a
    // reference of its own and gives it back, so neither side frees the image under the other.
    for (gcn::Image* image : {gScreenNormalImage, gScreenHoverImage, gScreenWinImage, gTrackNormalImage,
                              gTrackHoverImage, gTrackWinImage})
        if (auto* counted = dynamic_cast<gcn::TImage*>(image))
            gcn::TImage::AddRef(counted);
}

void TSystemGUI::MakeMessageBoxes(int w, int h)
{
    wsfwk_sdl2::TApplication* app = App(this);
    const std::string resources = MyUtils::GetResourcePath();
    // The font helper below brings any size into 5 to 100. With FONT_SZ_MSG_BOX at 8 the popup
    // asks for 3 points and gets 5.
    const int boxPoints = static_cast<int>(app->GetParam("FONT_SZ_MSG_BOX", kReadAll)->AsInt(0));
    const std::string appFont = resources + "AppFont.ttf";
    // Gives null after logging when the font cannot be opened. The box is then built without a
    // font and the build continues, unlike for the global font in LoadGUI, whose failure ends it.
    auto font = [&](int points) -> gcn::SDLTrueTypeFont* {
        try {
            return new gcn::SDLTrueTypeFont(appFont, std::clamp(points, 5, 100));
        } catch (const gcn::Exception& e) {
            Logf(LOG_ERROR, 0, "Message box font %s: %s", appFont.c_str(), e.getMessage().c_str());
            return nullptr;
        } catch (const std::exception& e) {
            Logf(LOG_ERROR, 0, "Message box font %s: %s", appFont.c_str(), e.what());
            return nullptr;
        }
    };
    // The existence test needs the full path, while LoadCached is given the bare file name.
    // Without the picture, or when loading throws a Guichan exception, the box keeps its plain
    // look.
    auto background = [&](TMessageBox* box, const std::string& file) {
        if (!MyUtils::FileExists(resources + file, true, false))
            return;
        try {
            // The box takes a reference of its own; the loader's goes back at once.
            gcn::TImage* image = gcn::TImage::LoadCached(file);
            box->SetBackgroundImage(image);
            box->SetStretchBackground(true);
            stylecomp::ReleaseImage(image);
        } catch (const gcn::Exception& e) {
            PrintGuiException(e);
        }
    };

    // The popup box, only where its picture exists.
    const std::string popupFile = resources + "PopupMsgPanel.png";
    if (MyUtils::FileExists(popupFile, true, false)) {
        mpPopupFont = font(boxPoints - 5);
        mpPopupBox = new TPopupMessageBox(mpContainer, 0, 0, 296, 40, 1, 5, nullptr, mpPopupFont, 0, 5);
        background(mpPopupBox, "PopupMsgPanel.png");
    }

    mpBoxFont = font(boxPoints);
    // Position and size of the message box, the offset of its first row, and whether the payout
    // box has a place of its own at hx, hy. Where hopper is false the payout box is put in the
    // message box's place.
    struct Geometry {
        int x, y, w, h, top;
        bool hopper;
        int hx, hy;
    };
    Geometry g{};
    // Layouts 2, 4, 5, 6 and 8 centre the box across the screen: at a width of 1280 layout 2
    // starts at 640 - 250 = 390 and its 499 pixels end at 889. Layouts 1 and 3 and the default use
    // fixed pixels.
    switch (LayoutVariant) {
    case 1:
    case 3: g = {278, 721, 724, 98, 0, true, 425, 451}; break;
    case 2: g = {w / 2 - 250, 535, 499, 100, 0, false, 0, 0}; break;
    case 4: g = {w / 2 - 429, 612, 858, 189, 10, false, 0, 0}; break;
    case 5: g = {w / 2 - 250, 438, 499, 100, 0, false, 0, 0}; break;
    case 6: g = {w / 2 - 250, 435, 499, 100, 0, false, 0, 0}; break;
    // QUENDO: over the outside bets' row of its board, as its own panel's box; a box over the whole
    // screen would hide the board for as long as a notice shows during betting.
    case 8: g = {w / 2 - 510, 833, 1021, 112, 0, true, 745, 448}; break;
    default: g = {449, 729, 1021, 112, 0, true, 425, 451}; break;   // KORVA, TOLVANE
    }
    mpMessageBox = new TMessageBox(mpContainer, g.x, g.y, g.w, g.h, 1, 5, nullptr, mpBoxFont, g.top, 5);
    background(mpMessageBox, "MsgPanel.png");
    // A line wider than the box (499 on the small screens: "The round was not played. Your bets were
    // given back:") shrinks to it and reads whole, where it was cut at both ends.
    for (int row = 0; row < 5; ++row)
        if (TLBCell* line = mpMessageBox->GetCell(0, row))
            line->SetTextMode(TStyleLabel::SIZE_SHRINK);
    if (g.hopper) {
        mpStatusFont = font(18);
        mpStatusBox = new TMessageBox(mpContainer, g.hx, g.hy, 430, 185, 1, 5, nullptr, mpStatusFont, 0, 8);
        background(mpStatusBox, "HopperPanel.png");
    } else {
        // The payout box in the message box's place uses all five rows (its title, a gap, three
        // amounts): each gets a line of the font, and the rows stand inside the box's margin, clear
        // of the border of its picture. In the message box's own height (100 on most layouts) the
        // first and last rows lay on that border; the box grows about its middle as far as it must.
        constexpr int kStatusRows = 5, kStatusMargin = 8, kBorder = 2;
        const int line = mpBoxFont != nullptr ? mpBoxFont->getHeight() : 0;
        // With a line height of 24 and a box of 100 this is max(100, 5 * 24 + 2 * 10) = 140, and
        // the top edge moves up by 20 so that the middle stays. The name hides the parameter h for
        // the rest of this branch. Without a font the line height is 0 and the height stays g.h.
        const int h = std::max(g.h, kStatusRows * line + 2 * (kStatusMargin + kBorder));
        mpStatusBox = new TMessageBox(mpContainer, g.x, g.y - (h - g.h) / 2, g.w, h, 1, kStatusRows, nullptr, mpBoxFont,
                                      g.top, kStatusMargin);
        background(mpStatusBox, "MsgPanel.png");
        // Each row gets an equal share of the height inside the margins, and its cell is centred
        // on that share: with h = 140 the pitch is 24.8 and row 0 has its centre at 8 + 12.4 =
        // 20.4. Computing in double keeps rounding from adding up over the rows.
        const double pitch = static_cast<double>(h - 2 * kStatusMargin) / kStatusRows;
        for (int row = 0; row < kStatusRows; ++row)
            mpStatusBox->SetCellY(0, row,
                                  static_cast<int>(kStatusMargin + pitch * (row + 0.5) -
                                                   mpStatusBox->GetCellHeight(0, row) / 2.0));
    }
    // The amounts stand right-aligned a padding's width short of the box's right edge.
    if (gcn::Font* statusFont = g.hopper ? mpStatusFont : mpBoxFont) {
        const int padding = statusFont->getWidth(std::string(21, ' '));
        // Rows 2 to 4 are the ones ShowPayoutLines fills with amounts; the title and the gap keep
        // their full width. The width never goes below 0, however wide the blanks are.
        for (int row = 2; row < 5; ++row)
            mpStatusBox->SetCellWidth(0, row, std::max(0, mpStatusBox->GetCellWidth(0, row) - padding));
    }
    gStatusPadding = std::string(21, ' ');
    mStatusPadding = gStatusPadding;
}

void TSystemGUI::RegisterActions()
{
    wsfwk_sdl2::TApplication* app = App(this);
    using wsfwk_sdl2::AHT_DRAW;
    using wsfwk_sdl2::AHT_MAIN;
    app->AddActionListener("SAGUIWaitAfterGameDone",
                           new wsfwk_sdl2::TahMember<TSystemGUI>(this, &TSystemGUI::OnWaitAfterGameDone), AHT_MAIN);
    wsfwk_sdl2::TAppParam* winsMs = app->GetOrSet(
        "SHOW_WINS_DIALOG_FOR_MS", "8000", "Show wins dialog time",
        "How much time we display a dialog showing credits earned at the end of each game. Value in milliseconds.",
        kReadAllWriteGroup, true);
    // Read once and fixed in the listener of SACalculateWinsExit, so a changed value takes effect
    // at the next build of the screen.
    const auto winsDialogMs = static_cast<int32_t>(winsMs != nullptr ? winsMs->AsInt(8000) : 8000);
    wsfwk_sdl2::TAppParam* closeDelay = app->GetOrSet(
        "ADMIN_AUTO_CLOSE_MENU_DELAY", "60000", "Auto Close Admin Menu After",
        "After how much time of inactivity should terminal close Admin Menu[miliseconds].", kReadAllWriteGroup, true);
    // A negative setting is raised to 0 before the conversion to unsigned, which would turn -1
    // into a delay of nearly 50 days. 0 switches the automatic closing off, see WatchOperatorMenu.
    mAdminMenuCloseDelay = static_cast<uint32_t>(std::max<int64_t>(0, closeDelay != nullptr ? closeDelay->AsInt(60000) : 60000));
    mLastInputTicks = 0;
    // Both actions share one handler: the non-null user pointer makes OnModalFocus count up, the
    // null one of the release action makes it count down.
    app->AddActionListener("requestGUICHAN_MODAL_FOCUS",
                           new wsfwk_sdl2::TahMemberLarge<TSystemGUI>(this, &TSystemGUI::OnModalFocus,
                                                                      reinterpret_cast<void*>(1)),
                           AHT_MAIN);
    app->AddActionListener("releaseGUICHAN_MODAL_FOCUS",
                           new wsfwk_sdl2::TahMemberLarge<TSystemGUI>(this, &TSystemGUI::OnModalFocus, nullptr),
                           AHT_MAIN);

    // The message records, in their order; some ids are asked once first so that their English
    // default is stored where the tables lack it.
    auto prime = [&](int32_t id, const char* text) {
        if (mpLangMessages != nullptr)
            mpLangMessages->GetMessage(id, text);
    };
    auto message = [&](const char* action, int32_t t, int32_t a, int32_t b, int32_t ms) {
        app->AddActionListener(action, new TShowMessageAction(t, a, b, ms, this), AHT_DRAW);
    };
    auto popup = [&](const char* action, int32_t t, int32_t a, int32_t b, int32_t ms) {
        app->AddActionListener(action, new TShowPopupMessageAction(t, a, b, ms, this), AHT_DRAW);
    };
    // Layout 4 tells of closed bets in the message box when SACloseBetsEnter comes. The other
    // layouts get a short popup on ClientBetsDeniedNoneGiven instead; the choice is made at the
    // end of the message list.
    const bool sivro = LayoutVariant == 4;
    prime(218, "Bets are limited");
    message("ClientBetsTableMINLimited", -1, 218, -1, 3500);
    prime(2361, "Stake raised to this bet's minimum:");
    message("ClientBetRaisedToMinimum", -1, 2361, -2, 3000);
    prime(2362, "The round was not played. Your bets were given back:");
    message("ClientBetsGivenBack", -1, 2362, -2, 6000);
    prime(2363, "Ticket refused:");
    message("TicketInRefused", -1, 2363, -2, 5000);
    prime(2364, "CASH OUT NOT POSSIBLE - your credit is kept:");
    message("CashOutRefused", -1, 2364, -2, 6000);
    message("TicketOwed", -1, -2, -1, 6000);
    // The pop-up of a bet laid too late (and of one refused at close) reads message 221 without a
    // default: stored here, else the box came up blank where the tables lack it.
    prime(221, "BETS ARE CLOSED");
    popup("ClientBetsTooLate", -1, 221, -1, 3500);
    prime(213, "Bets are limited");
    popup("ClientBetsLimited", -1, 213, -1, 2000);
    // Also the line the layouts' reminder to insert credit shows (their own text is its default).
    prime(206, "Not enough credit");
    popup("ClientNotEnoughCreditNoneGiven", -1, 206, -1, 3500);
    // The headings over a paid amount are read without a default of their own: stored here.
    prime(763, "You have received");
    message("OnPayInCompleted", 763, -2, 1540, LayoutVariant == 8 ? 1500 : 3500);
    prime(1539, "TRANSACTION ERROR !!!");
    prime(1540, "Failed for amount");
    message("OnErrorPayIN", 1539, 1540, -2, 4000);
    message("OnErrorPayOUT", 1539, 1540, -2, 4000);
    prime(764, "You have been paid");
    message("OnPayOutCompleted", 764, -2, 2, 3500);
    message("SACalculateWinsExit", 204, -2, 1011, winsDialogMs);
    prime(224, "Wrong bet");
    popup("ClientWrongBetTypeNoneGiven", -1, 224, -1, 1500);
    prime(223, "No access to the wheel: terminal locked");
    message("PlayboardLockOnNoneGiven", -1, 223, -1, 3000);
    prime(351, "Terminal locked");
    popup("ClientLockOnNoneGiven", -1, 351, -1, 500);
    // A second listener for the action just given a popup: the popup is meant for 500 ms, while
    // the message box keeps its own text for three seconds.
    message("ClientLockOnNoneGiven", -1, 207, -1, 3000);
    // The power and service states; their ids are the master's phase codes, so these texts are also
    // the status line of those phases.
    // The line under them (the panels that ask for it themselves give it the same text).
    prime(787, "Please wait...");
    prime(101, "The terminal is restarting");
    message("SAPowerRestartPlaystationEnter", -1, 101, 787, 30000);
    prime(100, "The wheel is restarting");
    message("SAPowerRestartRaravizeEnter", -1, 100, 787, 30000);
    prime(106, "The wheel is shutting down");
    message("SAPowerShutdownRaravizeEnter", -1, 106, 787, 30000);
    prime(794, "Money collection mode");
    message("SAOnMoneyCollect", 794, 787, -1, 2000);
    // The box of a suspended game: its heading and its call for the attendant, around the error's
    // own line (here and for the master's error phases); without a text of the tables both lines
    // stood empty round the error.
    prime(780, "--- GAME SUSPENDED ---");
    prime(788, "Please call the attendant.");
    prime(1532, "Online System Communication Error !!!");
    message("SAOnOnlineSystemCommunicationError", 780, 1532, 788, 2000);
    prime(1533, "Gaming Machine(RPC) Communication Error !!!");
    message("SAEnterErrorRPCError", 780, 1533, 788, 2000);
    prime(781, "Registration error");
    prime(782, "Error removing the registration");
    message("SAEnterErrorClientRegistration", 781, 788, -1, 4000);
    message("SAEnterErrorClientUnregister", 782, 788, -1, 4000);
    message("SAOnRegistrationError", 781, 788, -1, 2000);
    message("SAOnUnregisterError", 782, 788, -1, 2000);
    prime(783, "Game ID error: restoring the bets and calculating the wins");
    message("SAOnGameIDError", 783, 787, -1, 4000);
    prime(784, "Database error: trying to repair");
    message("SAOnRepairDBError", 784, 787, -1, 2000);
    prime(1512, "Win calculation error: is this a single zero wheel?");
    message("SAOnCalculateWinTilt", 1512, 788, -1, 2000);
    message("SAOnTransferWinTilt", 1512, 788, -1, 2000);
    prime(52, "Database error");
    message("DBSrvTransactionError", 804, 52, 803, 5000);
    prime(1524, "Please confirm the bill.");
    message("BillWaitingUserEscrowConfirm", -1, 1524, -1, 4000);
    if (sivro)
        message("SACloseBetsEnter", 0, -2, 0, 5000);
    else
        popup("ClientBetsDeniedNoneGiven", -1, 221, -1, 500);

    app->AddActionListener("ShowPopupMessage",
                           new wsfwk_sdl2::TahMemberLarge<TSystemGUI>(this, &TSystemGUI::OnShowPopupMessage, nullptr),
                           AHT_DRAW);
    // The listeners keep these pointers as their user data after this function has returned, hence
    // static storage. OnLadyWindow only reads the text, so the const_cast never leads to a write.
    static const char kShow[] = "show";
    static const char kHide[] = "hide";
    for (const char* action : {"ShowLadyWindow", "AttendantMenuOnClose", "OnScreenSaverHide"})
        app->AddActionListener(action,
                               new wsfwk_sdl2::TahMemberLarge<TSystemGUI>(this, &TSystemGUI::OnLadyWindow,
                                                                          const_cast<char*>(kShow)),
                               AHT_MAIN);
    // The mirror of the group above: the second screen is hidden when the attendant menu opens or
    // the screen saver comes up, and shown again when they go.
    for (const char* action : {"HideLadyWindow", "AttendantMenuOnOpen", "OnScreenSaverShow"})
        app->AddActionListener(action,
                               new wsfwk_sdl2::TahMemberLarge<TSystemGUI>(this, &TSystemGUI::OnLadyWindow,
                                                                          const_cast<char*>(kHide)),
                               AHT_MAIN);
    // Unload needs the pointer to take the task off the list; a Poll after it would work on
    // deleted widgets.
    mpPollTask = new wsfwk_sdl2::TtthMember<TSystemGUI, int32_t>(this, &TSystemGUI::Poll, kPollMs,
                                                                 wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                                                                 "TSystemGUI::Poll, 100");
    app->AddTask(mpPollTask, 1);
}

int32_t TSystemGUI::LoadGUI()
{
    // The steps build on one another, and a missing necessity returns -1 at once, leaving what was
    // made so far to Unload. A missing bottom panel or message box font is logged and the build
    // goes on. Payments and the PowerUP action come last, when the screen can already report what
    // they bring.
    wsfwk_sdl2::TApplication* app = App(this);
    Logf(LOG_SILENT, 0, "LoadGUI start");
    const std::string resources = MyUtils::GetResourcePath();
    if (!FindRequiredModules()) {
        Logf(LOG_SILENT, 0, "GUI Pointers missing!");
        return -1;
    }
    const int w = static_cast<int>(app->GetParam("ScreenW", kReadAll)->AsInt(0));
    const int h = static_cast<int>(app->GetParam("ScreenH", kReadAll)->AsInt(0));
    Logf(LOG_SILENT, 0, "Start loading Help, LastGame, ScreenSaver!");
    if (!MakeOverlays(w, h))
        return -1;
    wsfwk_sdl2::TAppParam* doubleZero = app->GetParam("IS_DOUBLE_ZERO", kReadAll);
    mDoubleZero = doubleZero != nullptr && doubleZero->AsInt(0) != 0;

    MakeFpsLabels();
    app->AddActionListener("ShowFPS", new wsfwk_sdl2::TahMember<TSystemGUI>(this, &TSystemGUI::OnShowFPS),
                           wsfwk_sdl2::AHT_MAIN);
    Logf(LOG_SILENT, 0, "FPS OK!");
    Redraw();

    auto* loader = new gcn::SDLTextureLoader();
    loader->SetRenderer(mpRenderer);
    mpImageLoader = loader;
    // Guichan has a single image loader for the whole process. It has to be set, with its
    // renderer, before any picture is loaded by name; Unload clears it only if it is still this
    // one.
    gcn::Image::setImageLoader(mpImageLoader);
    mpGraphics = new gcn::SDLTextureGraphics();
    mpGraphics->setTarget(mpRenderer, w, h);

    wsfwk_sdl2::TAppParam* fontSize =
        app->GetOrSet("FONT_SZ_GLOBAL", station::DefaultGlobalFontSize(LayoutVariant), "Global FontSize",
                      "Font size [5..100]", kReadCacheGlobalWriteGlobal, true);
    // The parameter's own range; a value outside it (or none) takes the layout's default.
    int points = static_cast<int>(fontSize != nullptr ? fontSize->AsInt(0) : 0);
    if (points < 5 || points > 100)
        points = std::atoi(station::DefaultGlobalFontSize(LayoutVariant));
    try {
        mpFont = new gcn::SDLTrueTypeFont(resources + "AppFont.ttf", points);
    } catch (const gcn::Exception& e) {
        // A font the station cannot open ends the build, not the program.
        Logf(LOG_ERROR, 0, "Player screen: global font %sAppFont.ttf: %s", resources.c_str(), e.getMessage().c_str());
        return -1;
    } catch (const std::exception& e) {
        Logf(LOG_ERROR, 0, "Player screen: global font %sAppFont.ttf: %s", resources.c_str(), e.what());
        return -1;
    }
    mpGraphics->setFont(mpFont);
    Redraw();

    mpInput = new gcn::TMYSDLInput();
    mModalFocusCount = 0;

    LoadSkins(w, h);
    TPanelBase::SetSkinSource(&station::SkinSource());
    Logf(LOG_SILENT, 0, "Main Textures OK!");
    Redraw();

    // The player's panels and boxes go into mpContainer, the operator menu later into
    // mpTopContainer. The menu is thus kept apart from everything the player sees, and the top
    // widget underneath carries the screen's background picture.
    mpTopContainer = new TStyleContainer(nullptr, 0, 0, w, h, nullptr);
    mpTopContainer->setVisible(true);
    mpTopContainer->setFocusable(false);
    // A skin that could not be loaded leaves the top widget without a picture.
    mpTopContainer->SetBackgroundImage(gScreenNormalSurface != nullptr ? gScreenNormalImage : nullptr);
    mpTopContainer->setPosition(0, 0);
    mpTopContainer->setSize(w, h);
    mpContainer = new TStyleContainer(mpTopContainer, 0, 0, w, h, nullptr);
    mpContainer->setVisible(true);
    mpContainer->setFocusable(false);
    mpContainer->setTabInEnabled(false);

    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        std::printf("TTF_Init: %s\n", SDL_GetError());
        return -1;
    }
    Redraw();
    gcn::Widget::setGlobalFont(mpFont);
    mpGui = new gcn::TGui();
    mpGui->setGraphics(mpGraphics);
    mpGui->setInput(mpInput);
    // Must come before the bottom panel asks for the focus below: in Guichan a widget gets its
    // focus handler through the tree under the top widget, and requestFocus without one throws.
    mpGui->setTop(mpTopContainer);
    Logf(LOG_SILENT, 0, "Player Interface OK!");
    Redraw();

    mBottomPanelClass = station::BottomPanelClassOf(LayoutVariant);
    mpBottomPanel = station::MakeBottomPanel(LayoutVariant, mpContainer, 0, 0, w, h);
    if (mpBottomPanel != nullptr) {
        mpBottomPanel->SetPanelVisible(true);
        if (gcn::Widget* panel = mpBottomPanel->GetPanelWidget())
            panel->requestFocus();
        Logf(LOG_SILENT, 0, "BottomPanel OK!");
    } else {
        Logf(LOG_ERROR, 0, "Player screen: no bottom panel \"%s\" in this build", mBottomPanelClass.c_str());
    }
    Redraw();

    mpBoardModule = app->FindModule("BoardGraphics1");
    // A board module of another class is accepted but leaves mpBoardGraphics null;
    // OnWaitAfterGameDone then never posts OnGUIAfterGameDone. A module that is absent altogether
    // ends the build.
    mpBoardGraphics = dynamic_cast<station::IPlayerBoard*>(mpBoardModule);
    if (mpBoardModule == nullptr)
        return -1;

    Redraw();
    MakeMessageBoxes(w, h);
    if (mpBottomPanel != nullptr)
        mpBottomPanel->SetLockMessageBox(mpMessageBox);
    Logf(LOG_SILENT, 0, "MessageBox OK!");
    Redraw();

    if (LoadMenu(mpTopContainer) != 0)
        return -1;
    Redraw();
    SDL_Delay(10);

    RegisterActions();

    // Seeds the counts that ShowPayoutBox carries from poll to poll with what the devices still
    // owe now. Devices are numbered from 1, the array from 0.
    if (mpMoneyAcceptor != nullptr)
        for (int device = 1; device <= 3; ++device)
            mUnableToPay[device - 1] = mpMoneyAcceptor->GetUnableToPay(device);
    mpKeyWarningTask = nullptr;

    if (wsfwk_sdl2::TAppModule* playboard = app->FindModule("Playboard1")) {
        playboard->Load(nullptr);
        playboard->Enable();
        app->AddEventListener(playboard, false);
    }

    if (mpLoader != nullptr) {
        mpLoader->SetText(mpLangMessages != nullptr ? mpLangMessages->GetMessage(1890, "Done. Starting application...")
                                                    : "Done. Starting application...");
        mpLoader->SetFollowLog(0);
    }
    // The pictures decoded ahead that the build did not ask for.
    MyUtils::FinishImagePreload();
    // What the build asked for is what the next start decodes ahead.
    const std::string pictureList =
        PictureListFile(app->GetParam("WorkingDir", kReadAll)->AsString(), LayoutVariant, w, mDoubleZero);
    if (!MyUtils::SavePreloadList(pictureList, resources, MyUtils::AskedDuringPreload()))
        Logf(LOG_WARN, 0, "Player screen: the list of its pictures could not be written to %s", pictureList.c_str());
    const MyUtils::ImagePreloadCounts preload = MyUtils::GetImagePreloadCounts();
    Logf(LOG_SILENT, 0, "Pictures decoded ahead: %llu, textures made ahead: %llu, taken: %llu, freed untaken: %llu",
         static_cast<unsigned long long>(preload.decoded), static_cast<unsigned long long>(preload.texturesMade),
         static_cast<unsigned long long>(preload.handedOut), static_cast<unsigned long long>(preload.freedUntaken));
    Redraw();
    app->PostAction("ShowLadyWindow", nullptr, wsfwk_sdl2::AHT_ANY);
    Logf(LOG_SILENT, 0, "LoadGUICompleted OK!");
    app->Unmute();
    app->PostAction("PowerUP", nullptr, wsfwk_sdl2::AHT_ANY);
    // Only a ledger of this class has its payments switched on here. It is done at the very end,
    // when the boxes and listeners that report a payment are in place.
    if (auto* ledger = dynamic_cast<TStandaloneBalanceManager*>(
            mpGameClient != nullptr ? mpGameClient->GetBalanceManager() : nullptr)) {
        ledger->EnablePayments();
        // From here on the ledger takes money: a back office may send its pay-ins now.
        Logf(LOG_INFO, 0, "Payments enabled.");
    }
    return 0;
}

int32_t TSystemGUI::Unload()
{
    // Taking away the listeners and tasks comes first, so that none of them meets a
    // half-dismantled screen. What follows goes from users to used: widgets, then fonts and
    // images, then components, and the window at the end. Because deleted members become null and
    // null ones are passed over, a build that broke off half-way can be taken down the same way.
    wsfwk_sdl2::TApplication* app = GetApplication();
    if (app != nullptr) {
        app->RemoveOwnerListeners(this, true);
        // The status task and a pending key warning: nothing of this module runs after it.
        for (wsfwk_sdl2::TTimedTaskHandler** task : {&mpPollTask, &mpKeyWarningTask}) {
            if (*task != nullptr)
                app->RemoveTask(*task, true);
            *task = nullptr;
        }
    }
    TMenuGUI::Unload();
    // The widgets go before the library objects they draw with; the bottom panel takes its
    // board, chips and handlers with it.
    if (mpGui != nullptr)
        mpGui->setTop(nullptr);
    if (mpBottomPanel != nullptr) {
        delete mpBottomPanel;
        mpBottomPanel = nullptr;
    }
    DeleteAndNull(mpPopupBox);
    DeleteAndNull(mpMessageBox);
    DeleteAndNull(mpStatusBox);
    DeleteAndNull(mpContainer);
    DeleteAndNull(mpTopContainer);
    DeleteAndNull(mpGui);
    DeleteAndNull(mpInput);
    // Widgets without a font of their own fall back to the global one, so it is cleared before
    // mpFont is deleted.
    gcn::Widget::setGlobalFont(nullptr);
    DeleteAndNull(mpPopupFont);
    DeleteAndNull(mpStatusFont);
    DeleteAndNull(mpBoxFont);
    DeleteAndNull(mpFont);
    DeleteAndNull(mpGraphics);
    if (gcn::Image::getImageLoader() == mpImageLoader)
        gcn::Image::setImageLoader(nullptr);
    DeleteAndNull(mpImageLoader);
    for (gcn::Image** image : {&gScreenNormalImage, &gScreenHoverImage, &gScreenWinImage, &gTrackNormalImage,
                               &gTrackHoverImage, &gTrackWinImage}) {
        // LoadSkins took a reference on counted images, which is given back here; a widget that
        // still holds one keeps the image alive. An image of another class has no count and is
        // deleted directly.
        if (auto* counted = dynamic_cast<gcn::TImage*>(*image)) {
            gcn::TImage::Release(counted);   // deleted with its last holder
            *image = nullptr;
        } else {
            DeleteAndNull(*image);
        }
    }
    station::FreeSkinSurfaces();

    // Modules of their own may already be gone: they leave the list by their address alone.
    for (TGuiComponent* component : mModuleComponents)
        mComponents.erase(std::remove(mComponents.begin(), mComponents.end(), component), mComponents.end());
    mModuleComponents.clear();
    mpConsole = nullptr;
    mpHelp = mpLastGames = mpScreenSaver = nullptr;
    mpScreenshots = nullptr;
    SetLoadingComponent(nullptr);
    delete mpLoader;
    mpLoader = nullptr;
    MyUtils::FreeImageCaches();
    for (TGuiComponent* component : mComponents)
        delete component;
    mComponents.clear();
    mpFpsLabel = mpRealFpsLabel = nullptr;
    if (mpFpsFont != nullptr) {
        TTF_CloseFont(mpFpsFont);
        mpFpsFont = nullptr;
    }
    // Last, since the textures freed above belong to the window's renderer.
    DestroyWindow();
    return 0;
}

// ---- messages ----------------------------------------------------------------------------------

void TSystemGUI::ShowMessage(const std::string& line1, const std::string& line2, const std::string& line3,
                             int32_t ms, int32_t id1, int32_t id2, int32_t id3, int32_t /*unused*/)
{
    Message shown{{line1, line2, line3}, ms};
    const int32_t ids[3] = {id1, id2, id3};
    for (int i = 0; i < 3; ++i)
        if (ids[i] > 0 && mpLangMessages != nullptr)
            shown.lines[i] = mpLangMessages->GetMessage(ids[i], shown.lines[i]);
    // What the player is told goes to the log once per change (the overlay rewrites the box every
    // poll); callers are the draw thread and the main thread.
    std::string news;
    {
        // The lock covers the history, the count and mLoggedMessage; the box and the log are
        // called after it is released.
        std::lock_guard<std::mutex> lock(mMessagesMutex);
        mMessages.push_back(shown);
        ++mShownCount;
        if (mMessages.size() > kKeptMessages)
            mMessages.erase(mMessages.begin());
        if (mpMessageBox != nullptr) {
            // The three lines are joined into one key. Repeating the same message on every poll
            // gives the same key and no log line; CoverStateLine clears mLoggedMessage once the
            // box is hidden, so the same message is logged again when it comes back.
            std::string text = shown.lines[0] + " | " + shown.lines[1] + " | " + shown.lines[2];
            if (text != mLoggedMessage)
                news = mLoggedMessage = std::move(text);
        }
    }
    if (mpMessageBox != nullptr) {
        mpMessageBox->ShowMessage(line1, line2, line3, ms, id1, id2, id3);
        if (!news.empty())
            Logf(LOG_INFO, 0, "Player screen: message box: %s", news.c_str());
    } else
        Logf(LOG_SILENT, 0, "Message: %s | %s | %s (%d ms)", shown.lines[0].c_str(), shown.lines[1].c_str(),
             shown.lines[2].c_str(), ms);
}

void TSystemGUI::ShowPopupMessage(const std::string& line1, const std::string& line2, const std::string& line3,
                                  int32_t ms, int32_t id1, int32_t id2, int32_t id3, int32_t /*unused*/)
{
    if (mpPopupBox == nullptr)
        return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    const int maxX = mpContainer != nullptr ? mpContainer->getWidth() - mpPopupBox->getWidth() : x;
    const int maxY = mpContainer != nullptr ? mpContainer->getHeight() - mpPopupBox->getHeight() : y;
    // Centres the popup above the pointer with a gap of 10 and keeps it inside the container. For
    // a 296 x 40 box and a touch at (100, 500) the raw place is (-48, 450), which becomes (0,
    // 450). The inner max keeps the upper bound from falling below 0 when the box is larger than
    // the container, which std::clamp does not allow.
    mpPopupBox->setPosition(std::clamp(x - mpPopupBox->getWidth() / 2, 0, std::max(0, maxX)),
                            std::clamp(y - mpPopupBox->getHeight() - 10, 0, std::max(0, maxY)));
    mpPopupBox->ShowMessage(line1, line2, line3, ms, id1, id2, id3);
}

std::vector<TSystemGUI::Message> TSystemGUI::GetShownMessages() const
{
    std::lock_guard<std::mutex> lock(mMessagesMutex);
    return mMessages;
}

uint64_t TSystemGUI::GetShownMessageCount() const
{
    // Counts every message shown so far, also those dropped from the history, so a reader can tell
    // that something new was shown even when the history stays at 16 entries.
    std::lock_guard<std::mutex> lock(mMessagesMutex);
    return mShownCount;
}

std::string TSystemGUI::AmountText(int64_t credits, TAnyGameClient* client) const
{
    wsfwk_sdl2::TApplication* app = App(this);
    wsfwk_sdl2::TAppParam* places = app->GetParam("SYSTEM_CURRENCY_DECIMAL_PLACES", kReadAll);
    const int decimals = static_cast<int>(places != nullptr ? places->AsInt(2) : 2);
    // Without a game client a credit counts as a hundredth: 1250 credits become 12.50 at two
    // decimals.
    const double money = client != nullptr ? client->CreditsToMoney(credits) : static_cast<double>(credits) / 100.0;
    return MyUtils::FloatToStr(decimals, true, money);
}

int64_t TSystemGUI::GetLastMoneyType() const
{
    auto* ledger = dynamic_cast<TStandaloneBalanceManager*>(mpGameClient != nullptr ? mpGameClient->GetBalanceManager()
                                                                                    : nullptr);
    return ledger != nullptr ? ledger->GetLastMoneyType() : -1;
}

std::string TSystemGUI::FindMessageText(int32_t id) const
{
    if (mpLangMessages == nullptr)
        return {};
    const std::string text = mpLangMessages->FindMessage(id);
    return text == "?" ? std::string() : text;
}

// ---- handlers ----------------------------------------------------------------------------------

void TSystemGUI::OnWaitAfterGameDone()
{
    // The next step is posted only when the bottom panel reports its after-game state as done, the
    // board shows the wins and the round's screenshot is saved. Kiosk mode waives the screenshot.
    // If a condition fails nothing is posted, and the check is made again only with another
    // SAGUIWaitAfterGameDone.
    if (mpBottomPanel == nullptr || !mpBottomPanel->IsAfterGameDone())
        return;
    if (mpBoardGraphics == nullptr || !mpBoardGraphics->AreWinsShown())
        return;
    wsfwk_sdl2::TApplication* app = App(this);
    wsfwk_sdl2::TAppParam* kiosk = app->GetParam("KIOSK_MODE", kReadAll);
    const bool kioskMode = kiosk != nullptr && kiosk->AsInt(0) != 0;
    const bool saved = mpScreenshots != nullptr && mpScreenshots->IsScreenshotSaved();
    if (!saved && !kioskMode)
        return;
    app->PostAction("OnGUIAfterGameDone", nullptr, wsfwk_sdl2::AHT_ANY);
}

void TSystemGUI::OnShowFPS()
{
    for (Tlabel* label : {mpFpsLabel, mpRealFpsLabel}) {
        if (label == nullptr)
            continue;
        if (label->IsShown())
            label->Hide();
        else
            static_cast<TGuiComponent*>(label)->Show();
    }
}

void TSystemGUI::OnModalFocus(const std::string& /*name*/, void* /*data*/, void* user)
{
    if (user != nullptr) {
        ++mModalFocusCount;
        std::printf("++GUICHAN_MODAL_FOCUS %d\n", mModalFocusCount);
    } else {
        // An unpaired release leaves the count at 0. Below 0 the next request would bring it only
        // to 0, and Ioctl, which tests for more than 0, would not answer for the open modal
        // widget.
        if (mModalFocusCount > 0)
            --mModalFocusCount;
        std::printf("--GUICHAN_MODAL_FOCUS %d\n", mModalFocusCount);
    }
}

void TSystemGUI::OnShowPopupMessage(const std::string& /*name*/, void* data, void* /*user*/)
{
    if (data == nullptr)
        return;
    const std::string text(static_cast<const char*>(data));
    ShowPopupMessage("", text, "", 3500, 0, 0, 0);
}

void TSystemGUI::OnLadyWindow(const std::string& /*name*/, void* /*data*/, void* user)
{
    const std::string which = user != nullptr ? static_cast<const char*>(user) : "";
    // A lock set and cleared again and again (a host's burst of lock requests) shows and hides the
    // second screen as often: only the latest wish waits, and the main loop never forks for it.
    MyUtils::SystemAsyncState("ladyWindow",
                              which == "show" ? "./scripts/OnShowLadyWindow.sh" : "./scripts/OnHideLadyWindow.sh");
}

// ---- the status overlay ------------------------------------------------------------------------------

void TSystemGUI::SplitLockMessage(const std::string& text, std::string& line2, std::string& line3)
{
    // Splits at the first full stop that a blank follows: "Door open. Call staff. Wait." gives
    // "Door open." and "Call staff. Wait.". The stop stays with line2, the blank is dropped. A
    // text without such a place goes into line2 whole.
    const size_t stop = text.find(". ");
    if (stop == std::string::npos) {
        line2 = text;
        line3.clear();
        return;
    }
    line2 = text.substr(0, stop + 1);
    line3 = text.substr(stop + 2);
}

std::string TSystemGUI::LockMessageText(int32_t messageId, const std::string& ownText, TLangMessages* lang)
{
    return lang != nullptr && messageId >= 0 ? lang->GetMessage(messageId, ownText) : ownText;
}

std::string TSystemGUI::OpenDoorsText(int32_t masterMask, int32_t stationDoors, bool trevix)
{
    // Collects names bit by bit from two masks, the master's first. With masterMask 0x2 and
    // stationDoors 0x4 the text names 'main-Big Door' and 'Logic Door', each in quotes and
    // followed by two blanks. An empty result tells DrawDoorStatus that no door is reported open.
    std::string text;
    auto add = [&](const char* name) { text += std::string("'") + name + "'  "; };
    if ((masterMask & 0x1) != 0)
        add(trevix ? "Shock Sensor" : "main-Cupola Door");
    if ((masterMask & 0x2) != 0)
        add("main-Big Door");
    if ((masterMask & 0x4) != 0)
        add("main-Small Door");
    if ((masterMask & 0x8) != 0)
        add("main-Logic Door");
    if ((masterMask & 0x10) != 0)
        add("Cupola Guard");
    if ((stationDoors & 0x1) != 0)
        add("Big Door");
    if ((stationDoors & 0x2) != 0)
        add("Deposit Box Door");
    if ((stationDoors & 0x4) != 0)
        add("Logic Door");
    if ((stationDoors & 0x8) != 0)
        add("Small Door");
    return text;
}

namespace {

MasterLinkPtr CurrentLink()
{
    // Null when the application, the RNGManager1 module or its current link is absent.
    // ShowStationStateBox treats that like a lost connection; DrawDoorStatus falls back to phase
    // -1 and no master doors.
    auto* wheels = gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1"))
                                           : nullptr;
    return wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
}

} // namespace

void TSystemGUI::ShowStationState()
{
    mStationStateShown.store(ShowStationStateBox());
}

bool TSystemGUI::ShowStationStateBox()
{
    // One notice at most, by rank: the top lock, then a missing connection to the master, then the
    // master's error phase. True says that one of these states holds. The times given to
    // ShowMessage are short because Poll renews the box for as long as the state lasts; once the
    // state ends, the box goes by itself.
    TLocks* locks = mpGameClient != nullptr ? &mpGameClient->GetLocks() : nullptr;
    const uint32_t top = locks != nullptr ? locks->GetTopLockId() : 0;
    if (top != 0) {
        const TLockEntry entry = locks->GetLockEntry(top);
        // An id of 0 means that the lock went away between the two calls; the master's state is
        // then looked at instead.
        if (entry.id != 0) {
            const std::string text = LockMessageText(entry.messageId, entry.message, mpLangMessages);
            std::string line2, line3;
            SplitLockMessage(text, line2, line3);
            // The overlay over the board first, then the lock's message over the overlay: where
            // the two meet, the message's title and what to do must be read, the overlay's picture
            // only repeats that the station is locked.
            if (mpBottomPanel != nullptr)
                if (gcn::Widget* overlay = mpBottomPanel->GetClientLockOverlay())
                    overlay->requestMoveToTop();
            ShowMessage("--- " + MyUtils::ToUpper(entry.description) + " ---", line2, line3, 1000);
            return true;
        }
    }
    MasterLinkPtr link = CurrentLink();
    if (!link || !whclient_IsConnected(link.get())) {
        ShowMessage("CRITICAL ERROR:", "Communication error with central computer.", "Please wait...", 500);
        return true;
    }
    // An error phase doubles as a message id. Phase 52 puts message 52, stored as "Database error"
    // in RegisterActions, between the heading 780 and the call for the attendant 788. Phase 81
    // goes to DrawDoorStatus instead, which names the open doors.
    const int phase = whclient_GetPhase(link.get());
    if (!IsErrorPhase(phase))
        return false;
    if (phase == MasterPhase::kPaused) {
        // The master paused the game: the player is told, with the phase's own text (message 0).
        const char* paused = "The game is paused. Please wait.";
        ShowMessage("--- GAME PAUSED ---", mpLangMessages != nullptr ? mpLangMessages->GetMessage(0, paused) : paused,
                    "", 1000);
    } else if (phase == 81)
        DrawDoorStatus();
    else if (phase >= 51 && phase <= 99)
        ShowMessage("", "", "", 1000, 780, phase, 788);
    return true;
}

bool TSystemGUI::IsErrorPhase(int phase)
{
    // The master's error phases: 0 (no round state) and 51 to 99.
    return phase == 0 || (phase >= 51 && phase <= 99);
}

void TSystemGUI::DrawDoorStatus()
{
    MasterLinkPtr link = CurrentLink();
    const int phase = link ? whclient_GetPhase(link.get()) : -1;
    // The link and the phase are read afresh, and the phase may have moved on since the caller
    // looked. Its detail is taken as a door mask only in phase 81, so elsewhere the mask is 0.
    const int mask = phase == 81 ? whclient_GetPhaseDetail(link.get()) : 0;
    const int stationDoors = mpSystemDevices != nullptr ? mpSystemDevices->GetDoorStatus(true) : 0;
    const std::string doors = OpenDoorsText(mask, stationDoors, LayoutVariant == 1);
    TLocks* locks = mpGameClient != nullptr ? &mpGameClient->GetLocks() : nullptr;
    const bool locked = locks != nullptr && locks->GetLockLevel() > 0;
    int32_t language = -1;
    // The button's name is looked up in the menu's language, because it has to match the button
    // the attendant finds in that menu.
    if (wsfwk_sdl2::TAppParam* menuLanguage = App(this)->GetParam("MENU_LANGUAGE", kReadAll))
        language = static_cast<int32_t>(menuLanguage->AsInt(-1));
    const std::string button = mpLangMessages == nullptr ? (locked ? "Unlock" : "Continue")
                               : locked ? mpLangMessages->GetMessage(759, "Unlock", language)
                                        : mpLangMessages->GetMessage(607, "Continue", language);
    if (!doors.empty())
        ShowMessage("--- DOOR OPENED LOCK ---", "Open doors:  " + doors,
                    "Press '" + button + "' from Attendant menu when closed.", 1000);
    else
        ShowMessage("--- DOOR OPENED LOCK ---", "", "Press '" + button + "' from Attendant menu.", 1000);
}

void TSystemGUI::ShowPayoutBox()
{
    // mUnableToPay still holds the counts of the previous poll here; they are renewed at the end.
    // The box appears only after something has been owed for kPayoutBoxDelayMs without a break,
    // because every poll with nothing to pay, or in test mode, moves the start time forward. Quick
    // payouts thus show no box.
    const bool testMode = mpMoneyAcceptor != nullptr && mpMoneyAcceptor->IsTestMode();
    const bool paying = mpStatusBox != nullptr && !testMode &&
                        (mUnableToPay[0] != 0 || mUnableToPay[1] != 0 || mUnableToPay[2] != 0);
    if (!paying) {
        mPayoutStartTicks = MyUtils::GetTicks();
    } else if (mpMoneyAcceptor != nullptr && MyUtils::TimeElapsed(mPayoutStartTicks, kPayoutBoxDelayMs, false)) {
        int32_t total = 0, pending = 0, paid = 0;
        bool stalled = false;
        for (int device = 1; device <= 3; ++device) {
            const auto unpaid = static_cast<int32_t>(mpMoneyAcceptor->GetUnableToPay(device));
            const auto paidOut = static_cast<int32_t>(mpMoneyAcceptor->GetPaidOut(device));
            const auto unit = static_cast<int32_t>(mpMoneyAcceptor->GetPayoutUnitValue(device));
            // Counts are turned into money by the device's unit value: 3 pieces unpaid and 2 paid
            // at 100 each add 500 to total, 300 to pending and 200 to paid. One stalled device is
            // enough to change the heading.
            total += (unpaid + paidOut) * unit;
            pending += unpaid * unit;
            paid += paidOut * unit;
            stalled = stalled || mpMoneyAcceptor->IsPayoutStalled(device);
        }
        ShowPayoutLines(stalled, total, pending, paid, 1300);
    }
    for (int device = 1; device <= 3; ++device)
        mUnableToPay[device - 1] = mpMoneyAcceptor != nullptr ? mpMoneyAcceptor->GetUnableToPay(device) : 0;
}

void TSystemGUI::ShowPayoutLines(bool stalled, int32_t total, int32_t pending, int32_t paid, int ms)
{
    if (mpStatusBox == nullptr)
        return;
    wsfwk_sdl2::TApplication* app = App(this);
    wsfwk_sdl2::TAppParam* places = app->GetParam("SYSTEM_CURRENCY_DECIMAL_PLACES", kReadAll);
    const int decimals = static_cast<int>(places != nullptr ? places->AsInt(2) : 2);
    wsfwk_sdl2::TAppParam* currency = app->GetParam("BILL_CURRENCY", kReadAll);
    const std::string sign = currency != nullptr ? currency->AsString() : "";
    // Amounts come in hundredths: 12345 is written as 123.45 at two decimals, followed by the
    // currency and the blanks of gStatusPadding.
    auto money = [&](int32_t cents) {
        return MyUtils::FloatToStr(decimals, true, static_cast<double>(cents) / 100.0) + " " + sign +
               gStatusPadding;
    };
    for (int row = 0; row < 5; ++row)
        mpStatusBox->SetLine(0, row, "", 0);
    mpStatusBox->SetLine(0, 0, stalled ? "PAYOUT EMPTY, please call attendant." : "PAYING, please take your money.",
                         stalled ? 1515 : 1514);
    const std::string labels[3] = {
        mpLangMessages != nullptr ? mpLangMessages->GetMessage(1561, "Total To Pay:  ") : "Total To Pay:  ",
        mpLangMessages != nullptr ? mpLangMessages->GetMessage(1562, "Pending To Pay:  ") : "Pending To Pay:  ",
        mpLangMessages != nullptr ? mpLangMessages->GetMessage(1563, "Already Paid:  ") : "Already Paid:  "};
    mpStatusBox->SetLine(0, 2, labels[0] + money(total), 0);
    mpStatusBox->SetCellAlignment(0, 2, gcn::Graphics::RIGHT);
    mpStatusBox->SetLine(0, 3, labels[1] + money(pending), 0);
    mpStatusBox->SetCellAlignment(0, 3, gcn::Graphics::RIGHT);
    mpStatusBox->SetLine(0, 4, labels[2] + money(paid), 0);
    mpStatusBox->SetCellAlignment(0, 4, gcn::Graphics::RIGHT);
    mpStatusBox->ShowFor(ms);
}

int32_t TSystemGUI::KeyNumber() const
{
    if (auto* keys = dynamic_cast<TAdminKeySystem*>(mpAdminKeySystem))
        return keys->GetKeyNumber();
    return -1;
}

void TSystemGUI::WatchOperatorMenu()
{
    if (mpPanelMenu == nullptr)
        return;
    wsfwk_sdl2::TApplication* app = App(this);
    const bool open = IsMenuOpen();
    // mLastInputTicks is the start of the idle time, 0 meaning that none is running. When the
    // delay has passed, an authenticated key starts a new idle time and keeps the menu open;
    // otherwise HideAdminMenu is posted.
    if (mLastInputTicks != 0 && mAdminMenuCloseDelay != 0 && open &&
        MyUtils::TimeElapsed(mLastInputTicks, mAdminMenuCloseDelay, false)) {
        auto* keys = dynamic_cast<TAdminKeySystem*>(mpAdminKeySystem);
        if (keys != nullptr && keys->IsAuthenticated(true)) {
            mLastInputTicks = MyUtils::GetTicks();
        } else {
            mLastInputTicks = 0;
            app->PostAction("HideAdminMenu", nullptr, wsfwk_sdl2::AHT_ANY);
            Logf(LOG_SILENT, 0, "Auto closing AdminMenu after %ds of inactivity...",
                 static_cast<int>(mAdminMenuCloseDelay / 1000));
        }
    }
    // open was read before the automatic closing, so right after it a new idle time begins here.
    // If the menu stays open for some more polls, HideAdminMenu is not posted again until a whole
    // delay has passed. Once the menu is closed, the next test sets the value back to 0.
    if (mLastInputTicks == 0 && open)
        mLastInputTicks = MyUtils::GetTicks();
    if (mLastInputTicks != 0 && !open)
        mLastInputTicks = 0;
    // The key is still in although the menu is closed. A non-null task pointer means that a
    // warning is already booked, which keeps the polls from adding one each.
    if (KeyNumber() != -1 && !open && mpKeyWarningTask == nullptr) {
        mpKeyWarningTask = new wsfwk_sdl2::TtthMember<TSystemGUI, int32_t>(
            this, &TSystemGUI::AttendandKeyRemoveWarning, kKeyWarningFirstMs,
            wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED, "TSystemGUI::AttendandKeyRemoveWarning, 3000");
        app->AddTask(mpKeyWarningTask, 1);
    }
}

int32_t TSystemGUI::AttendandKeyRemoveWarning()
{
    wsfwk_sdl2::TApplication* app = App(this);
    // Each warning books the next as a new task, so the message and the alarm repeat at
    // kKeyWarningRepeatMs until the key is out or the menu is open. Setting the pointer to null
    // then lets WatchOperatorMenu start over with the first delay.
    if (KeyNumber() != -1 && !IsMenuOpen()) {
        mpKeyWarningTask = new wsfwk_sdl2::TtthMember<TSystemGUI, int32_t>(
            this, &TSystemGUI::AttendandKeyRemoveWarning, kKeyWarningRepeatMs,
            wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED, "TSystemGUI::AttendandKeyRemoveWarning, 500");
        app->AddTask(mpKeyWarningTask, 1);
        ShowMessage("WARNING - -- - WARNING", "", "Please Remove Attendant Key.", 1100, 1537, 0, 1536);
        app->PlaySound("remove_card_alarm.wav", -1);
    } else {
        mpKeyWarningTask = nullptr;
    }
    return 0;
}

int32_t TSystemGUI::Poll()
{
    // The order decides what stays on the message box: the test mode notice is written after the
    // station's state and replaces it. CoverStateLine has to follow the updates of both boxes,
    // because it reads whether they are visible now.
    ShowStationState();
    if (mpMoneyAcceptor != nullptr && mpMoneyAcceptor->IsTestMode())
        ShowMessage("", "--- PERIPHERAL TEST MODE IN PROGRESS ---", "Please wait.", 1000);
    ShowPayoutBox();
    CoverStateLine();
    WatchOperatorMenu();
    return 0;
}

bool TSystemGUI::IsPlayerNoticeShown() const
{
    const auto shown = [](const gcn::Widget* w) { return w != nullptr && w->isVisible(); };
    if (shown(mpMessageBox) || shown(mpStatusBox))
        return true;
    return mpBottomPanel != nullptr &&
           (shown(mpBottomPanel->GetPlayerMessageBox()) || shown(mpBottomPanel->GetClientLockOverlay()));
}

void TSystemGUI::CoverStateLine()
{
    const bool message = mpMessageBox != nullptr && mpMessageBox->isVisible();
    if (!message) {
        std::lock_guard<std::mutex> lock(mMessagesMutex);
        mLoggedMessage.clear();   // the next message is news again
    }
    // The state line gives way while the message box or the payout box is up.
    if (mpBottomPanel != nullptr)
        mpBottomPanel->SetStateLineShown(!message && !(mpStatusBox != nullptr && mpStatusBox->isVisible()));
}

// ---- input, logic and drawing -----------------------------------------------------------------------

int32_t TSystemGUI::Ioctl(uint32_t code, uint64_t data)
{
    // data carries the address of an SDL_Event, which has to be valid during this call. The answer
    // 1 says that the player screen keeps the event, 0 that it may go on to others.
    if (code != wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT || data == 0 || !IsEnabled() || mpInput == nullptr)
        return 0;
    // Help and the screen saver lie over the widgets, so while one is shown no event is pushed to
    // them.
    if ((mpHelp != nullptr && mpHelp->IsShown()) || (mpScreenSaver != nullptr && mpScreenSaver->IsShown()))
        return 0;
    const SDL_Event& event = *reinterpret_cast<const SDL_Event*>(static_cast<uintptr_t>(data));
    // Pushed before any decision is made: the widgets get the event even when the answer is 0.
    mpInput->pushInput(event);
    const bool mouse = event.type == kSdlMouseMotion || event.type == kSdlMouseDown || event.type == kSdlMouseUp;
    if (mouse && OnScreen(GetKeyboardWidget(), mpContainer != nullptr ? mpContainer->getHeight() : 0))
        return 1;
    bool device = false;
    if (event.type == SDL_USEREVENT) {
        const uint32_t userCode = static_cast<uint32_t>(event.user.code);
        // The first two tests need both of their bits: 0x20001 passes, 0x20000 alone does not. The
        // third passes on bit 0x10000 by itself.
        device = (userCode & 0x20001) == 0x20001 || (userCode & 0x20002) == 0x20002 || (userCode & 0x10000) != 0;
    }
    if (!mouse && !device)
        return 0;
    if (IsMenuOpen() || Visible(GetPinDialogWidget())) {
        // Input while the menu or the PIN dialog is open restarts the idle time that
        // WatchOperatorMenu measures.
        mLastInputTicks = MyUtils::GetTicks();
        return 1;
    }
    if (mpBottomPanel != nullptr) {
        // Takes the focus back to the main panel while the statistics frame is closed; a layout
        // with no such frame leaves the focus alone.
        gcn::Widget* statistics = mpBottomPanel->GetStatisticsFrame();
        if (statistics != nullptr && !statistics->isVisible())
            if (gcn::Widget* panel = mpBottomPanel->GetPanelWidget())
                panel->requestFocus();
        for (gcn::Widget* panel : mpBottomPanel->GetTouchTakingPanels())
            if (Visible(panel))
                return 1;
        if (Visible(mpStatusBox))
            return 1;
    }
    return mModalFocusCount > 0 ? 1 : 0;
}

int32_t TSystemGUI::Logic()
{
    if (mpGui != nullptr) {
        // A Guichan exception from one widget is printed and costs only the rest of this pass; the
        // base class's logic still runs.
        try {
            mpGui->logic();
        } catch (const gcn::Exception& e) {
            PrintGuiException(e);
        }
    }
    return TAppGuiModule::Logic();
}

void TSystemGUI::DrawWidgets()
{
    if (mpGui != nullptr) {
        try {
            mpGui->draw();
        } catch (const gcn::Exception& e) {
            PrintGuiException(e);
        }
    }
    if (!MyUtils::TimeElapsed(mFpsTicks, 1000))
        return;
    try {
        wsfwk_sdl2::TApplication* app = App(this);
        if (mpFpsLabel != nullptr)
            mpFpsLabel->SetText("Loop freq.: " + std::to_string(app->GetLoopFrequency()));
        if (mpRealFpsLabel != nullptr) {
            float presented = 0.0f;
            const float fps = GetFps(&presented);
            char text[32];
            std::snprintf(text, sizeof text, "FPS: %03.1f (%03.1f)", static_cast<double>(fps),
                          static_cast<double>(presented));
            mpRealFpsLabel->SetText(text);
        }
    } catch (...) {
        // The labels are a developer's aid: a failure here never costs a frame.
    }
}

void TSystemGUI::SetScreenshotMode(bool on)
{
    wsfwk_sdl2::TApplication* app = App(this);
    if (app != nullptr && !app->IsDrawThread()) {
        // The renderer belongs to the draw thread: the screenshot's drawing is done there.
        app->DeferToDraw([this, on]() { DrawScreenshot(on); }, true);
        return;
    }
    DrawScreenshot(on);
}

void TSystemGUI::DrawScreenshot(bool on)
{
    // With on, the screen is drawn once as a picture of the round: menus, boxes and overlays are
    // hidden and the credits panel is shown, then each gets its former visibility back. With off,
    // nothing is hidden or restored and the widgets are just drawn again. The modules are looked
    // up by name here, and a missing one is passed over.
    wsfwk_sdl2::TApplication* app = App(this);
    auto* help = app != nullptr ? dynamic_cast<TGuiComponent*>(app->FindModule("Help1")) : nullptr;
    auto* saver = app != nullptr ? dynamic_cast<TGuiComponent*>(app->FindModule("ScreenSaver1")) : nullptr;
    auto* hid = app != nullptr ? dynamic_cast<TGuiComponent*>(app->FindModule("HID1")) : nullptr;
    struct Kept {
        gcn::Widget* widget;
        bool visible;
    };
    std::vector<Kept> widgets;
    // Records the visibility before changing it, so the restore can undo exactly what was done.
    // show is true for the credits panel, which is to appear in the picture.
    auto hide = [&](gcn::Widget* widget, bool show = false) {
        if (widget == nullptr)
            return;
        widgets.push_back({widget, widget->isVisible()});
        widget->setVisible(show);
    };
    gcn::Widget* menuFocus = nullptr;
    std::vector<std::pair<TGuiComponent*, bool>> components;
    if (on) {
        // Hiding a focused widget makes Guichan drop the focus, so the menu's focused widget is
        // remembered and gets it back afterwards, provided the menu is visible again.
        gcn::Widget* menu = GetMenuPanelWidget();
        if (menu != nullptr && menu->_getFocusHandler() != nullptr)
            menuFocus = menu->_getFocusHandler()->getFocused();
        hide(menu);
        // The menu's full-screen panels lie beside it, in its parent (the station overview among
        // them): the player's screen under them is the round's picture.
        if (station::IOperatorMenu* operatorMenu = GetPanelMenu())
            for (gcn::Widget* layer : operatorMenu->GetSideLayers())
                hide(layer);
        hide(GetPinDialogWidget());
        if (mpBottomPanel != nullptr) {
            for (gcn::Widget* panel : mpBottomPanel->GetScreenshotHiddenPanels())
                hide(panel);
        }
        hide(mpStatusBox);
        hide(mpMessageBox);
        if (mpBottomPanel != nullptr) {
            hide(mpBottomPanel->GetClientLockOverlay());
            hide(mpBottomPanel->GetStatisticsFrame());
            hide(mpBottomPanel->GetCreditsPanel(), true);
        }
        if (mpBoardGraphics != nullptr)
            mpBoardGraphics->SetScreenshotFrame(true);
        for (TGuiComponent* component : {help, saver, hid}) {
            if (component == nullptr)
                continue;
            components.emplace_back(component, component->IsShown());
            component->SetVisible(false);
        }
    }
    if (mpGui != nullptr) {
        // A Guichan exception is caught here so that the restore below still runs; otherwise the
        // menu and the boxes would stay hidden.
        try {
            mpGui->draw();
        } catch (const gcn::Exception& e) {
            PrintGuiException(e);
        }
    }
    if (on) {
        // Backwards, because a widget can be listed twice. If it was visible, its first record
        // says true and its second false; in reverse order the first one is applied last and wins.
        for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
            it->widget->setVisible(it->visible);
        if (menuFocus != nullptr && Visible(GetMenuPanelWidget()))
            menuFocus->requestFocus();
        for (auto& [component, visible] : components)
            component->SetVisible(visible);
    }
}
