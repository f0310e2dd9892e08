/*
 * Pages through a ring of saved round pictures, each a PNG whose text chunks fill a list beside
 * it, with an optional log table for the shown round. Show() works out the directory, ring size
 * and newest slot, so it has to run before paging makes sense. A button click then moves mIndex
 * (the file slot) and mPosition (the place between oldest and newest) together, and
 * LoadCurrentGame() reads that slot. The decoded picture waits in mpPending until draw() turns it
 * into a texture, while logic() derives what is visible from mPosition, the log switch and the
 * player mode in each frame.
 */
#include "screen/panels/TLastGamesPanel.h"

#include "db/ILangMessageSource.h"
#include "db/TDBApplication.h"
#include "db/TDBDataSet.h"
#include "db/TDBManager.h"
#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TCanvas.h"
#include "fwk/util/ImageCache.h"
#include "game/client/TAnyGameClient.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TDBGrid.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/gcn/TImage.h"

#include <png.h>

#include <SDL.h>
#include <SDL_image.h>

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using wsfwk_sdl2::TCanvas;

namespace {

const gcn::Color kViewerWhite(255, 255, 255, 255);

// Where a layout puts the bar and its controls (bar in the panel, the rest in the bar). The Older
// and Newer words keep a few pixels below the bar's top edge, clear of the border of its picture.
struct BarPlace {
    int x, y, w, h;   // x, y: offsets from the panel's width and height as the layout computes them
    int buttonW, buttonH, buttonY;
    int tenOlderX, oneOlderX, exitX, logX, oneNewerX, tenNewerX;
    SDL_Rect older, newer;
    // The station rectangle is read just when this flag is set; layouts without the label leave it
    // empty.
    bool stationLabel;
    SDL_Rect station;
    bool panelExit;
    // Panel coordinates, unlike the other controls: this button is added to the panel itself and
    // not to the bar.
    SDL_Rect exit;
};

// Each layout centres a block 300 pixels wider than the bar and puts the bar at its left, so the
// bar sits left of centre. In layout 1 with W = 1920, x is (1920 - 1024) / 2 = 448 and the 724
// wide bar ends at 1172, while the block ends at 1472. Layout 8 alone lifts the bar clear of the
// bottom edge, by 162 - 112 = 50 pixels.
BarPlace PlaceFor(int layout, int W, int H)
{
    switch (layout) {
    case 1:
        return {(W - 1024) / 2, H - 98, 724, 98, 80, 54, 22, 22, 111, 442, 200, 531, 621, {21, 0, 169, 25},
                {531, 0, 170, 25}, true, {289, 22, 144, 54}, true, {0, 245, 85, 35}};
    case 2:
        return {(W - 800) / 2, H - 100, 500, 100, 80, 54, 20, 9, 89, 169, 249, 329, 409, {9, 3, 160, 20},
                {329, 3, 160, 20}, false, {}, false, {}};
    case 3:
        return {(W - 1024) / 2, H - 98, 724, 98, 80, 54, 22, 22, 111, 442, 200, 531, 621, {22, 2, 169, 25},
                {531, 2, 170, 25}, true, {289, 22, 144, 54}, false, {}};
    case 4:
        return {(W - 1152) / 2, H - 183, 852, 183, 80, 53, 69, 66, 159, 302, 359, 535, 634, {66, 3, 173, 20},
                {535, 3, 179, 20}, false, {}, false, {}};
    case 5:
        return {(W - 799) / 2, H - 100, 499, 100, 80, 54, 20, 9, 89, 169, 249, 329, 409, {9, 3, 160, 20},
                {329, 3, 160, 20}, false, {}, false, {}};
    case 7:
    case 9:
        return {(W - 1321) / 2, H - 112, 1021, 112, 80, 54, 29, 111, 221, 609, 331, 719, 829, {111, 5, 190, 25},
                {719, 5, 190, 25}, true, {440, 28, 140, 54}, true, {312, 154, 136, 67}};
    case 8:
        return {(W - 1321) / 2, H - 162, 1021, 112, 80, 54, 29, 111, 221, 609, 331, 719, 829, {111, 5, 190, 25},
                {719, 5, 190, 25}, true, {440, 28, 140, 54}, true, {450, 100, 140, 70}};
    default:
        return {(W - 799) / 2, H - 100, 499, 100, 80, 54, 20, 9, 89, 169, 249, 329, 409, {9, 0, 160, 25},
                {329, 0, 160, 25}, false, {}, false, {}};
    }
}

// Without a message source the given English text is shown, so callers pass wording that can stand
// on its own.
std::string ViewerMessage(int32_t id, const std::string& text)
{
    auto* lang = dynamic_cast<ILangMessageSource*>(TPanelBase::GetModule(&TPanelBase::Shared::langMessages));
    return lang != nullptr ? lang->GetMessage(id, text) : text;
}

// A missing parameter and a null one both give def. Where that matters, found tells a stored value
// from a default that happens to equal it.
int64_t ViewerParam(const std::string& id, const char* name, int mask, int64_t def, bool* found = nullptr)
{
    wsfwk_sdl2::TAppParam* p = gApplication != nullptr ? gApplication->GetParam(id, name, mask) : nullptr;
    const bool there = p != nullptr && !p->IsNull();
    if (found != nullptr)
        *found = there;
    return there ? p->AsInt(def) : def;
}

std::string ViewerText(const char* name)
{
    wsfwk_sdl2::TAppParam* p = gApplication != nullptr ? gApplication->GetParam(name, 15) : nullptr;
    return p != nullptr && !p->IsNull() ? p->GetValue() : std::string();
}

// Null while there is no GUI; LoadCurrentGame() then loads no picture and draw() paints none.
SDL_Renderer* ViewerRenderer()
{
    wsfwk_sdl2::TAppGuiModuleBase* gui = gApplication != nullptr ? gApplication->GetGui() : nullptr;
    return gui != nullptr ? gui->GetRenderer() : nullptr;
}

} // namespace

TLastGamesPanel::TLastGamesPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TMenuPanelBase(parent, x, y, width, height), mpLogData(std::make_unique<TDBDataSet>())
{
    mpFont = stylecomp::OpenFont("AppFontSlim.ttf", 12);
    if (!mpFont)
        mpFont = stylecomp::OpenFont("AppFont.ttf", 12);
    if (!mpFont)
        Logf(LOG_ERROR, 0, "LastGames viewer: Can not load font; the widgets' own font is used");
    // Set before MakeBar(), which picks the ids and captions of the colour buttons by it.
    mOskel = LayoutVariant == 5;
    mpLogData->SetManager(dynamic_cast<TDBManager*>(GetModule(&Shared::dbManager)));

    // The grid ends 300 pixels from the right edge and the list below starts 295 from it, being
    // 290 wide. At a width of 1920 the grid covers 0 to 1620 and the list 1625 to 1915, which
    // leaves 5 pixels free on either side of the list.
    mpGrid = std::make_unique<TDBGrid>(this, mpLogData.get(), 30, kGridRowHeight, 0, 0, width - 300, height,
                                       mpFont.get());
    mpGrid->AddSimpleColumn(ViewerMessage(801, "Time"), "LOG_TIME_STR", 120, gcn::Graphics::LEFT, false);
    mpGrid->AddSimpleColumn(ViewerMessage(808, "Message"), "LOG_MESSAGE", -1, gcn::Graphics::LEFT, false);
    mpGrid->GetListPart()->addActionListener(this);
    mpGrid->setVisible(false);

    // The y given here is provisional: PlaceList() moves the list according to the number of
    // entries once a picture has been read.
    mpList = std::make_unique<TStyleListBox>(this, width - 295, height - 565, 290, 560, 2, kTextEntries, 0, 0);
    mpList->requestMoveToTop();
    mpList->Show();
    mpList->setVisible(false);

    MakeBar();

    if (auto* db = dynamic_cast<TDBApplication*>(gApplication))
        mStationNumber = db->GetOwnInstance().TYPE_NUMBER;
    mStationId = gApplication != nullptr ? gApplication->GetAppId() : std::string();
    // Gives index and position a valid ring before the first Show(), which reads the size again
    // for the station then chosen.
    mRingSize = lastgames::RingSize(ViewerParam(mStationId, "NUMBER_OF_LAST_GAMES", 15, lastgames::kDefaultRingSize));
    mPosition = mRingSize;

    if (gApplication != nullptr) {
        // Both moments of a round lead to the same check. The listeners hold a pointer to this
        // panel, so the destructor has to take them off.
        for (const char* name : {"SACloseBetsEnter", "SACalculateWinsCreate"})
            gApplication->AddActionListener(
                name, new wsfwk_sdl2::TahMember<TLastGamesPanel>(this, &TLastGamesPanel::HideIfBetsPlaced),
                wsfwk_sdl2::AHT_DRAW);
    }
}

TLastGamesPanel::~TLastGamesPanel()
{
    if (gApplication != nullptr) {
        // Listeners and queued tasks call back into this object, so they go before anything they
        // would touch is freed.
        gApplication->RemoveOwnerListeners(this, true);
        // Several refresh tasks can be waiting, because each slot loaded with the log switched on
        // queues another one; hence a loop and not a single removal.
        while (wsfwk_sdl2::TTimedTaskHandler* task = gApplication->FindTask(this))
            gApplication->RemoveTask(task, true);
    }
    // The container keeps plain pointers to its children, so they are detached before they are
    // destroyed. The parent check matters because guichan's remove() throws for a widget that is
    // not in the container.
    for (gcn::Widget* child : {static_cast<gcn::Widget*>(mpGrid.get()), static_cast<gcn::Widget*>(mpList.get()),
                               static_cast<gcn::Widget*>(mpBar.get())})
        if (child != nullptr && child->getParent() == this)
            remove(child);
    // Freed here and not with the other members, so that the grid is gone before the data set and
    // the font it was given.
    mpGrid.reset();
    mpList.reset();
    mpBar.reset();
    for (SDL_Texture* texture : {mpPicture, mpNoPicture})
        if (texture != nullptr)
            TCanvas::DestroyTexture(texture);
}

void TLastGamesPanel::MakeBar()
{
    const int W = getWidth(), H = getHeight();
    const BarPlace at = PlaceFor(LayoutVariant, W, H);
    mpBar = std::make_unique<TPanelBase>(this, at.x, at.y, at.w, at.h);
    const std::string msgPanel2 = MyUtils::GetResourcePath() + "MsgPanel2.png";
    // A MsgPanel2.png among the resources takes precedence over the shared message panel image.
    // With neither, the bar gets no background image.
    gcn::TImage* own = std::filesystem::exists(msgPanel2) ? gcn::TImage::LoadCached("MsgPanel2.png", true, 1) : nullptr;
    if (own != nullptr) {
        mpBar->SetBackgroundImage(own);
        stylecomp::ReleaseImage(own);
    } else if (GetMsgPanelImage() != nullptr) {
        mpBar->SetBackgroundImage(GetMsgPanelImage());
    }
    const ButtonImageSet* small = &GetSmallButtonImages();
    auto button = [&](const char* id, const char* caption, int x, const char* second) {
        TStyleButton2* b = mpBar->AddButton(id, caption, x, at.buttonY, at.buttonW, at.buttonH, small, second,
                                            kViewerWhite);
        if (mpFont)
            b->setFont(mpFont.get());
        // AddButton() on the bar makes the bar the listener; the panel takes its place, so a click
        // arrives directly in action() below.
        b->removeActionListener(mpBar.get());
        b->addActionListener(this);
        b->addKeyListener(this);
        return b;
    };
    // Layout 5 swaps the two colours: there btnBlack steps to older rounds and btnRed to newer
    // ones. action() makes the same swap, so the two places must change together.
    const char* older1 = mOskel ? "btnBlack" : "btnRed";
    const char* newer1 = mOskel ? "btnRed" : "btnBlack";
    mpTenOlder = button("btnEven", "-10", at.tenOlderX, "[ EVEN ]");
    mpOneOlder = button(older1, "-1", at.oneOlderX, mOskel ? "[ BLK ]" : "[ RED ]");
    mpExit = button("btnClear", "Exit", at.exitX, "[ CLR ]");
    mpExit->mClickSound = "menu_back.wav";
    // Created in panel coordinates, hence the bar's offset is added. In layout 2 with a panel of
    // 1024 x 768 the bar is at (112, 668), so the switch starts at (281, 688).
    mpLogToggle = AddRadioButtonAt("btnRepeat", ViewerMessage(1710, "Log"), "grpHISTSHOWLOGS", at.x + at.logX,
                                   at.y + at.buttonY, 80, 54, small, mpFont.get(), 0, 0, kViewerWhite);
    if (mpLogToggle != nullptr) {
        // A widget has one parent, so the switch is removed from the panel before the bar takes
        // it. Its position then counts from the bar: (169, 20) in the layout 2 example.
        if (mpLogToggle->getParent() == this) {
            remove(mpLogToggle);
            mpBar->add(mpLogToggle, at.logX, at.buttonY);
        }
        mpLogToggle->mCaptionLine2 = "[ RPT ]";
        // An on/off switch: a touch selects it at the click and a touch on it when on deselects it
        // (selected at the press as well, the click that follows would switch it off again).
        mpLogToggle->mSelectOnPress = false;
        mpLogToggle->mDeselectOnClick = true;
        mpLogToggle->SetSelected(false);
        mpLogToggle->setVisible(true);
        mpLogToggle->addKeyListener(this);
    }
    mpOneNewer = button(newer1, "+1", at.oneNewerX, mOskel ? "[ RED ]" : "[ BLK ]");
    mpTenNewer = button("btnOdd", "+10", at.tenNewerX, "[ ODD ]");
    mpOlderLabel = AddLabel(mpBar.get(), "Older", at.older.x, at.older.y, at.older.w, at.older.h, kViewerWhite);
    mpNewerLabel = AddLabel(mpBar.get(), "Newer", at.newer.x, at.newer.y, at.newer.w, at.newer.h, kViewerWhite);
    for (TStyleLabel* label : {mpOlderLabel, mpNewerLabel})
        if (label != nullptr)
            label->SetAlignment(4);   // middle centre
    if (at.stationLabel) {
        // The caption is a placeholder; Show() replaces it with the translated word and the
        // station number.
        mpStationLabel = AddLabel(mpBar.get(), "TERMINAL", at.station.x, at.station.y, at.station.w, at.station.h,
                                  kViewerWhite);
        mpStationLabel->SetAlignment(4);
    }
    if (at.panelExit) {
        // Shares its id with the Exit button in the bar, so action() needs no separate case for
        // it.
        mpPanelExit = AddButton("btnClear", "", at.exit.x, at.exit.y, at.exit.w, at.exit.h, nullptr, "[ CLR ]",
                                kViewerWhite);
        mpPanelExit->mClickSound = "menu_back.wav";
    }
    mpBar->addActionListener(this);
    mpBar->SetVisible(true);
}

// Takes effect at the next Show(), where the caption, directory, ring size and newest slot are
// derived from these two values. A picture already on view stays.
void TLastGamesPanel::SetStation(int number, const std::string& id)
{
    mStationNumber = number;
    mStationId = id;
}

// Centres Exit in the bar, since it is the one bar button left: with a bar of 500 and a button of
// 80, x becomes 250 - 40 = 210. Hiding the other controls is left to logic(), and action() ignores
// their ids in this mode.
void TLastGamesPanel::SetPlayerMode()
{
    mPlayerMode = true;
    if (mpExit != nullptr && mpBar)
        mpExit->setX(mpBar->getWidth() / 2 - mpExit->getWidth() / 2);
}

// The log switch and the station label are not part of this list; logic() hides them separately in
// player mode.
std::vector<gcn::Widget*> TLastGamesPanel::GetNavigation() const
{
    return {mpTenOlder, mpOneOlder, mpOneNewer, mpTenNewer, mpOlderLabel, mpNewerLabel};
}

// Index runs from 0 to ring - 1 and position from 1 (oldest) to ring (newest); both move together
// and wrap independently. In a ring of 20, (0, 20) becomes (19, 19), and (19, 1) becomes (18, 20),
// so stepping back from the oldest round leads to the newest.
std::pair<int, int> TLastGamesPanel::StepOlder(int index, int position, int ring)
{
    ring = lastgames::RingSize(ring);
    return {(index > 0 ? index : ring) - 1, position > 1 ? position - 1 : ring};
}

// The reverse of StepOlder(). In a ring of 20, (19, 19) becomes (0, 20), and stepping on from the
// newest position 20 gives 20 % 20 + 1 = 1, the oldest.
std::pair<int, int> TLastGamesPanel::StepNewer(int index, int position, int ring)
{
    ring = lastgames::RingSize(ring);
    return {(index + 1) % ring, position % ring + 1};
}

// Gives the same result as ten calls of StepNewer(). Positions start at 1, so 9 is added before
// the modulo and 1 after it: position 15 in a ring of 20 gives 24 % 20 + 1 = 5.
std::pair<int, int> TLastGamesPanel::StepTenNewer(int index, int position, int ring)
{
    ring = lastgames::RingSize(ring);
    return {(index + 10) % ring, (position + 9) % ring + 1};
}

int TLastGamesPanel::Show()
{
    if (gApplication != nullptr)
        gApplication->PostAction("HideLadyWindow", nullptr, wsfwk_sdl2::AHT_ANY);
    if (mpStationLabel != nullptr)
        mpStationLabel->SetText(ViewerMessage(790, "Terminal") + " " + std::to_string(mStationNumber), 0);
    // Switched off before LoadCurrentGame() runs below, so opening the viewer prepares no log
    // query.
    if (mpLogToggle != nullptr)
        mpLogToggle->SetSelected(false);

    const std::string ownId = gApplication != nullptr ? gApplication->GetAppId() : std::string();
    const bool own = mStationId == ownId;
    // The writer's domains and default; a station without its own value uses its group's or the
    // global one, as its writer does.
    mRingSize = lastgames::RingSize(
        ViewerParam(mStationId, "NUMBER_OF_LAST_GAMES", own ? 15 : 14, lastgames::kDefaultRingSize));
    const std::string oldGames = ViewerText("OldGamesDir");
    // Another station's pictures are looked for in a sibling directory. With "X" as the own
    // directory, "P" as the prefix and station 7, the path is "X/../P7/".
    mDirectory = own ? oldGames
                     : oldGames + "/../" + ViewerText("NETWORK_ADDR_WITHOUT_NUMBER") + std::to_string(mStationNumber) + "/";
    bool stored = false;
    const int64_t newest = ViewerParam(mStationId, "LAST_G_SAVE_IX", own ? 9 : 8, 0, &stored);
    // The stored number may lie outside the current ring, for instance after the ring size was
    // reduced. The double modulo brings it into 0 to ring - 1, negative values included: with a
    // ring of 20, 45 gives 5, and -1 gives (-1 + 20) % 20 = 19.
    mIndex = stored ? static_cast<int>(((newest % mRingSize) + mRingSize) % mRingSize) : 0;
    // The highest position stands for the newest round, whichever slot its file is in.
    mPosition = mRingSize;
    LoadCurrentGame();
    return TMenuPanelBase::Show();
}

int TLastGamesPanel::Hide()
{
    // Tested before the base class hides the panel. HideIfBetsPlaced() may call Hide() on a viewer
    // that is already closed, and that must not post ShowLadyWindow again.
    if (isVisible() && gApplication != nullptr) {
        ++mLadyPosts;
        gApplication->PostAction("ShowLadyWindow", nullptr, wsfwk_sdl2::AHT_ANY);
    }
    return TMenuPanelBase::Hide();
}

// Closes the viewer for a player who has money on the round. Without a game client, or with no
// credit bet, it stays open.
void TLastGamesPanel::HideIfBetsPlaced()
{
    auto* client = dynamic_cast<TAnyGameClient*>(GetModule(&Shared::gameClient));
    if (client != nullptr && client->GetBetCredit() > 0)
        Hide();
}

// Aligns the end of the list with the bottom of the panel, or 100 pixels higher in layout 8. The
// extra row is the blank one LoadCurrentGame() leaves after the first entry: with a height of 768,
// cells of 20 and 9 entries, y is 768 - 10 * 20 = 568.
void TLastGamesPanel::PlaceList(int entries)
{
    const int cell = mpList->GetCellHeight(0, 0);
    mpList->setY(getHeight() - (entries + 1) * cell - (LayoutVariant == 8 ? 100 : 0));
}

// Reads the slot's picture and texts but creates no texture; that waits for draw(). A slot without
// a file is a normal case: mHasPicture becomes false, the list is hidden and the substitute
// picture is drawn.
void TLastGamesPanel::LoadCurrentGame()
{
    const std::string path = lastgames::SlotPath(mDirectory, mIndex);
    lastgames::SurfacePtr picture;
    if (ViewerRenderer() != nullptr && std::filesystem::is_regular_file(path))
        picture.reset(IMG_Load(path.c_str()));
    mpPending = std::move(picture);
    // Set even when nothing was loaded, otherwise draw() would go on showing the previous slot's
    // picture.
    mPendingChanged = true;
    mHasPicture = mpPending != nullptr;
    // Reset first, so that a picture without a "Game ID" entry does not bring up the log of the
    // round shown before.
    mGameId = 0;

    // The new slot may have fewer entries than the last one, so leftover rows are blanked. Row 1
    // is not written again below and stays empty.
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < kTextEntries; ++r)
            mpList->SetCellText(c, r, "", 0);
    if (mHasPicture) {
        // Bounded: at most 31 entries of 79 and 199 bytes, whatever the file holds.
        char keys[kTextEntries][80];
        char texts[kTextEntries][200];
        png_text records[kTextEntries];
        for (int i = 0; i < kTextEntries; ++i) {
            records[i] = png_text{};
            // The records point into the local arrays, so their texts are copied into strings
            // before they go to the list.
            records[i].key = keys[i];
            records[i].text = texts[i];
            keys[i][0] = texts[i][0] = '\0';
        }
        // Passed in as the capacity and used afterwards as the number of entries read. A failed
        // read counts as no entries, and the picture is shown all the same.
        int n = kTextEntries;
        if (wsfwk_sdl2::TAppGuiModule::ReadPngText(path, records, &n) != 0)
            n = 0;
        PlaceList(n);
        // Row 0 takes the first entry, row 1 stays blank as a separator, and each later row r
        // takes entry r - 1. Three entries thus land in rows 0, 2 and 3, which is why the loop
        // runs up to n inclusive; with no entries it stops at row 0.
        for (int r = 0; r <= n && r < kTextEntries; ++r) {
            if (r == 1)
                continue;
            const int entry = r == 0 ? 0 : r - 1;
            if (entry >= n)
                break;
            const std::string key = records[entry].key;
            const std::string text = records[entry].text;
            mpList->SetCellText(0, r, key, 0);
            mpList->SetCellAlignment(0, r, gcn::Graphics::LEFT);
            mpList->SetCellBackground(0, r, gcn::Color(0, 0, 0, 208));
            mpList->SetCellText(1, r, text, 0);
            mpList->SetCellAlignment(1, r, gcn::Graphics::RIGHT);
            if (key == "Game ID") {
                // Text that does not start with a number gives 0.
                mGameId = std::strtoll(text.c_str(), nullptr, 10);
                std::printf("%s:%s\n", key.c_str(), text.c_str());
            }
        }
    } else {
        mpList->setVisible(false);
    }
    // Has to follow the loop above, which finds the game id the query is bound to.
    if (mpLogToggle != nullptr && mpLogToggle->isSelected()) {
        BuildLogQuery(mGameId);
        if (gApplication != nullptr)
            gApplication->AddTask(new wsfwk_sdl2::TtthMember<TLastGamesPanel>(
                                      this, &TLastGamesPanel::RefreshLog, 30, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                                      "TDBGrid::Refresh, 30"),
                                  1);
        ShowMessage("", ViewerMessage(787, "Please wait..."), "", 100);
    }
}

void TLastGamesPanel::RefreshLog()
{
    if (mpGrid)
        mpGrid->Refresh();
}

// Selects the log lines between two phase times of the round. A phase time not yet recorded is
// replaced by the current time, so a running round shows its lines up to now. If the game has no
// phase row at all, the comparison is with null and no line matches. Adding 100 and cutting off
// the first digit pads the date parts: month 7 becomes 107 and then "07".
void TLastGamesPanel::BuildLogQuery(int64_t gameId)
{
    // The own id and the game id are bound values: a station id is compared as it is, never as a
    // pattern, and no id becomes part of the statement.
    static const std::string kSql =
        "select LOG.LOG_TIME,"
        "extract(year from LOG.LOG_TIME)||'-'||substring(100+extract(month from LOG.LOG_TIME) from 2 for 2)||'-'||"
        "substring(100+extract(day from LOG.LOG_TIME) from 2 for 2) ||' '||substring(100+extract(hour from "
        "LOG.LOG_TIME) from 2 for 2)||':'||substring(100+extract(minute from LOG.LOG_TIME) from 2 for 2)||':'||"
        "substring(100+extract(second from LOG.LOG_TIME) from 2 for 2) as LOG_TIME_STR,"
        "           case when LOG.CLIENT_IP = '192.168.0.254' then 'WHEEL'"
        "                when LOG.CLIENT_IP = 'DB' then 'DATABASE'"
        "                when LOG.CLIENT_IP = '192.168.0.253' then 'REMOTE ADMIN'"
        "                when LOG.CLIENT_IP like '192.168.0.%' and LOG.CLIENT_IP <> '192.168.0.254' and LOG.CLIENT_IP "
        "<> '192.168.0.253' and LOG.CLIENT_IP <> '192.168.0.0' then replace(LOG.CLIENT_IP, '192.168.0.', 'PLAYBOARD ')"
        "                else replace(LOG.CLIENT_IP, '_', ' ') end as CLIENT,"
        " LOG.LOG_MESSAGE,"
        " LOG.LOG_ID"
        " from  LOG"
        " where (log.CLIENT_IP = cast(? as varchar(64))"
        " or log.CLIENT_IP like 'WHEEL_%'"
        " or log.CLIENT_IP like 'DB')"
        " and log.log_time >=(select coalesce(GAME_P20_START, current_timestamp)"
        "                     from GAME_PHASE_DATA"
        "                     where GAME_ID=cast(? as bigint))"
        " and log.log_time <=(select coalesce(GAME_P41_START+cast(1 as float)/cast(16920 as float), current_timestamp)"
        "                     from GAME_PHASE_DATA"
        "                     where GAME_ID=cast(? as bigint))"
        " order by log.LOG_ID ascending";
    const std::string ownId = gApplication != nullptr ? gApplication->GetAppId() : std::string();
    mpLogData->SetSQL(kSql);
    // The order follows the question marks: the id first, then the game id for the lower and again
    // for the upper time limit.
    mpLogData->SetParams({ownId, gameId, gameId});
    mpLogData->SetSelectionColumn("CLIENT");
}

void TLastGamesPanel::action(const gcn::ActionEvent& event)
{
    if (!isVisible())
        return;
    const std::string& id = event.getId();
    // Handled ahead of the player mode check, so the viewer can be closed in either mode.
    if (id == "btnClear") {
        Hide();
        return;
    }
    // In player mode only Exit acts: the keys would page through earlier players' rounds.
    if (mPlayerMode)
        return;
    const bool older = id == "btnEven" || id == (mOskel ? "btnBlack" : "btnRed");
    const bool newer = id == (mOskel ? "btnRed" : "btnBlack");
    if (id == "btnEven") {
        // Goes through the single step so that each wrap is handled there; there is no ten-step
        // counterpart in this direction.
        for (int i = 0; i < 10; ++i)
            std::tie(mIndex, mPosition) = StepOlder(mIndex, mPosition, mRingSize);
    } else if (older) {
        std::tie(mIndex, mPosition) = StepOlder(mIndex, mPosition, mRingSize);
    } else if (newer) {
        std::tie(mIndex, mPosition) = StepNewer(mIndex, mPosition, mRingSize);
    } else if (id == "btnOdd") {
        std::tie(mIndex, mPosition) = StepTenNewer(mIndex, mPosition, mRingSize);
    } else if (id == "btnRepeat") {
        // Switching the log off needs no reload, as logic() hides the grid. Switching it on falls
        // through to LoadCurrentGame(), which builds the query for the current round.
        if (mpLogToggle == nullptr || !mpLogToggle->isSelected())
            return;
    } else {
        // Ids unknown here go to the base class, and the slot is not read again.
        TMenuPanelBase::action(event);
        return;
    }
    LoadCurrentGame();
}

void TLastGamesPanel::logic()
{
    if (!isVisible())
        return;
    const bool logOn = mpLogToggle != nullptr && mpLogToggle->isSelected();
    mpGrid->setVisible(logOn);
    // Sized to its rows, but never past the button bar (or the viewer's bottom): a round that logged
    // more lines than the viewer holds pages and scrolls inside it instead of running its later
    // lines under the bar or off-screen.
    int bottom = getHeight();
    // The bar sets the limit only if it lies below the grid's top and above the panel's bottom;
    // otherwise the panel's height applies.
    if (mpBar && mpBar->getY() > mpGrid->getY() && mpBar->getY() < bottom)
        bottom = mpBar->getY();
    const int64_t rowsHeight = mpLogData->RecordCount() * kGridRowHeight + 40;
    // With the grid at y 0 and the bar at 668, rows needing 900 pixels are cut to 668, while rows
    // needing 200 keep 200. The smaller value is picked in 64 bits before the cast to int.
    mpGrid->SetGridHeight(static_cast<int>(std::min<int64_t>(rowsHeight, bottom - mpGrid->getY())));
    mpList->setVisible(logOn && mHasPicture);
    // Every control from the position, every frame.
    const int d = mRingSize - mPosition;
    const bool atNewest = d == 0, atOldest = mPosition == 1;
    // A ten-step button shows only if the step stays inside the ring without wrapping. In a ring
    // of 20, position 11 can go back to 1 but not on to 21, so -10 shows and +10 does not; at
    // position 10 it is the other way round.
    const bool nearNewest = d <= 9, nearOldest = mPosition <= 10;
    // Skips controls this layout does not have, and calls setVisible() only on a change.
    auto show = [](gcn::Widget* w, bool on) {
        if (w != nullptr && w->isVisible() != on)
            w->setVisible(on);
    };
    show(mpOneNewer, !atNewest);
    show(mpNewerLabel, !atNewest);
    show(mpTenNewer, !nearNewest);
    show(mpOneOlder, !atOldest);
    show(mpOlderLabel, !atOldest);
    show(mpTenOlder, !nearOldest);
    // Must come after the position rules, which would otherwise turn the navigation on again.
    if (mPlayerMode) {
        for (gcn::Widget* w : GetNavigation())
            show(w, false);
        show(mpLogToggle, false);
        show(mpStationLabel, false);
    }
    TMenuPanelBase::logic();
}

// Called from draw(), where the renderer is at hand, and does its main work only once per loaded
// slot.
void TLastGamesPanel::TakePendingPicture(SDL_Renderer* renderer)
{
    if (mpNoPicture == nullptr) {
        mpNoPicture = TCanvas::LoadTexture(renderer, MyUtils::GetResourcePath() + "NoLastGame.png");
        if (mpNoPicture != nullptr)
            SDL_SetTextureBlendMode(mpNoPicture, SDL_BLENDMODE_BLEND);
    }
    if (!mPendingChanged)
        return;
    mPendingChanged = false;
    if (mpPicture != nullptr)
        TCanvas::DestroyTexture(mpPicture);
    // An empty slot leaves mpPicture null, and so does a failed conversion; draw() then uses
    // mpNoPicture. The surface is no longer needed once the texture has its own pixels.
    mpPicture = mpPending ? TCanvas::CreateTextureFromSurface(renderer, mpPending.get()) : nullptr;
    mpPending.reset();
}

void TLastGamesPanel::draw(gcn::Graphics* graphics)
{
    if (!isVisible())
        return;
    if (SDL_Renderer* renderer = ViewerRenderer()) {
        TakePendingPicture(renderer);
        SDL_Texture* picture = mpPicture != nullptr ? mpPicture : mpNoPicture;
        if (picture != nullptr) {
            // Alpha modulation shows only with blending on, so the mode is set for whichever
            // picture was chosen.
            SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(picture, static_cast<uint8_t>(GetAlpha()));
            int ax = 0, ay = 0;
            // The copy goes straight to the renderer and bypasses guichan's relative coordinates,
            // so it needs the absolute position. The picture is stretched to the panel's size.
            getAbsolutePosition(ax, ay);
            const SDL_Rect to{ax, ay, getWidth(), getHeight()};
            TCanvas::Copy(renderer, picture, nullptr, &to);
        }
    }
    // Drawn after the picture, so that the bar, list and grid appear on top of it.
    TMenuPanelBase::draw(graphics);
}
