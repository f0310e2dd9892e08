/*
 * Lets the player pick the wheel the station plays on, from a grid with one button panel per
 * wheel. Each time the choice opens, OnShowBegin drops the old buttons, refreshes the registry and
 * builds new ones, which fetch their picture, time bar and last numbers while being constructed.
 * While the choice is visible, logic keeps the time bars moving. A touch on a wheel reaches its
 * TRNGButton, which hands the event to the menu's action; that selects the wheel in the registry,
 * then tells the game automaton, and closes the choice.
 */
#include "screen/panels/TRNGMenuPanel.h"

#include "db/TDBManager.h"
#include "db/TRaravizeBaseDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/util/ImageCache.h"
#include "game/automaton/TGameSA.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/gcn/TImage.h"
#include "screen/panel/TBottomPanel.h"
#include "screen/widgets/TStyleNumberBar.h"

#include <guichan/actionevent.hpp>
#include <guichan/color.hpp>

#include <algorithm>

namespace {

constexpr int kMaxButtonWidth = 600;
constexpr int kMaxButtonHeight = 400;
constexpr int kTimeBarHeight = 19;
// Stands before the wheel's id in the choice button's id. The action method cuts it off with
// substr(4), so a prefix of another length needs that number changed too. "btnClear" has no
// underscore and so does not pass as a choice.
const char* const kChoicePrefix = "btn_";
// The menu's action returns at once on this id, so the picture button can neither close the panel
// nor change the wheel.
const char* const kInactiveId = "buttonDISABLED";
const gcn::Color kWhite(255, 255, 255, 255);

// Looked up afresh on each call. Null without an application or when the module found is not a
// TRNGManager, so callers test the result.
TRNGManager* WheelRegistry()
{
    return gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
}

// The wheel's last count numbers, oldest first; none without the database module or when the read
// fails or takes longer than the manager's caller bound.
std::vector<int> ReadLastNumbers(const std::string& wheelId, int count)
{
    auto* db = gApplication != nullptr ? dynamic_cast<TDBManager*>(gApplication->FindModule("DBManager1")) : nullptr;
    if (db == nullptr || count <= 0)
        return {};
    // The read owns what it reads: one that outlasts the bound goes on alone and writes nothing here.
    using Read = std::pair<int, std::vector<int>>;
    const Read read = db->ExecuteSync<TRaravizeBaseDBSrv, Read>(
        [wheelId, count](TRaravizeBaseDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            Read r{0, {}};
            std::vector<int> gameIds;
            p->GetWinNumberHistory(count, wheelId, r.second, gameIds);
            return r;
        },
        Read{-1, {}}, db->callerWaitMs.load());
    // The lambda returns 0, while -1 comes from the fallback value handed to ExecuteSync. A wheel
    // without any rounds therefore gives an empty list and no warning.
    if (read.first != 0) {
        Logf(LOG_WARN, 0, "Wheel choice: the last numbers of %s were not read; the bar stays empty", wheelId.c_str());
        return {};
    }
    return read.second;
}

} // namespace

// ---- one wheel --------------------------------------------------------------------------------------

TRNGButton::NumberLook TRNGButton::NumberLookFor(int layoutVariant)
{
    NumberLook look;
    // This variant sets its own bar height and text offset; the others keep the defaults of
    // NumberLook.
    if (layoutVariant == 8) {
        look.black = "LastNumbers/LastNumberBlackSmall.png";
        look.red = "LastNumbers/LastNumberRedSmall.png";
        look.green = "LastNumbers/LastNumberGreenSmall.png";
        look.font = "AppFont.ttf";
        look.height = 46;
        look.textOffset = 5;
        return look;
    }
    look.black = "BlkNum.png";
    look.red = "RedNum.png";
    look.green = "GrnNum.png";
    look.font = layoutVariant == 7 || layoutVariant == 9 ? "NumbersHistoryFont.ttf" : "AppFont.ttf";
    return look;
}

TRNGButton::TRNGButton(const RNGDataPtr& wheel, TRNGMenuPanel* parent, int x, int y, int width, int height)
    : TPanelBase(parent, x, y, width, height), mWheel(wheel), mWheelId(wheel ? wheel->GetId() : std::string()),
      mpParent(parent)
{
    SetSelected(false);
    const TGameDBSrv::Instance row = wheel ? wheel->GetInstance() : TGameDBSrv::Instance();
    // Notes each picture it finds in mImages, so the destructor releases them all and no caller
    // here has to. A missing picture gives null.
    auto cached = [this](const std::string& name) {
        gcn::TImage* image = gcn::TImage::LoadCached(name);
        if (image != nullptr)
            mImages.push_back(image);
        else
            Logf(LOG_WARN, 0, "Wheel choice: picture %s missing", name.c_str());
        return image;
    };

    // The wheel's picture: an inactive button that shows its disabled image.
    const ButtonImageSet& small = GetSmallButtonImages();
    mpPictureButton = AddButton(kInactiveId, "", 5, 5, width - 10, height - 10, &small, "[ pBackground ]", kWhite);
    mpPictureButton->SetImageNormal(nullptr);
    mpPictureButton->SetImagePressed(nullptr);
    mpPictureButton->SetImageHighlight(nullptr);
    // The type becomes part of a file name, so it has to pass the plain-name test first: type "A"
    // loads "/RNG_A.png". A refused type leaves the button without a picture.
    if (!row.TYPE.empty() && TBottomPanel::IsPlainFileNamePart(row.TYPE))
        mpPictureButton->SetImageDisabled(cached("/RNG_" + row.TYPE + ".png"));
    else
        Logf(LOG_WARN, 0, "Wheel choice: wheel type \"%s\" refused as a file name", row.TYPE.c_str());
    mpPictureButton->SetActive(false);

    // The betting phase's time bar, while the wheel's master answers.
    MasterLinkPtr link = wheel ? wheel->GetLink() : nullptr;
    // Tested only while the button is built: a wheel whose master connects later has no time bar
    // until the choice is opened again.
    if (link && whclient_IsConnected(link.get())) {
        mpTimeBar = std::make_unique<TStyleTimeBar>();
        mpTimeBar->setSize(width - 10, kTimeBarHeight);
        mpTimeBar->SetStretch(true);
        mpTimeBar->SetPercent(whclient_GetTimeBarPercent(link.get()), false);
        mpTimeBar->SetBackgroundImage(cached("RNG_Timebar_FULL.png"));
        mpTimeBar->SetCoverImage(cached("RNG_Timebar_EMPTY.png"));
        mpTimeBar->SetFillFromRight();
        // The bar is 19 high, so starting 24 above the lower edge leaves 5 pixels below it, the
        // same margin as at its sides.
        add(mpTimeBar.get(), 5, height - 24);
    }

    // The last numbers, as many as fit across the button, newest last.
    const NumberLook look = NumberLookFor(LayoutVariant);
    gcn::Image* black = cached(look.black);
    gcn::Image* red = cached(look.red);
    gcn::Image* green = cached(look.green);
    const int imageWidth = black != nullptr ? black->getWidth() : 0;
    // If picture and gap together took 50 pixels, a button 600 wide would hold 590 / 50 = 11
    // numbers. The bar is one gap narrower than 11 * 50, as no gap follows the last number. A
    // missing black picture gives 0, and then neither bar nor history is made.
    const int count = imageWidth > 0 ? (width - 10) / (imageWidth + kNumberGap) : 0;
    if (count > 0) {
        const int barWidth = imageWidth * count + (count - 1) * kNumberGap;
        try {
            mpNumberFont = std::make_unique<gcn::SDLTrueTypeFont>(MyUtils::GetResourcePath() + look.font, 28);
        } catch (const std::exception& e) {
            Logf(LOG_ERROR, 0, "Wheel choice: font %s: %s", look.font.c_str(), e.what());
        }
        mpNumberBar = std::make_unique<TStyleNumberBar>(this, (width - barWidth) / 2, height - 65, barWidth,
                                                        look.height, mpNumberFont.get());
        mpNumberBar->SetCapacity(count);
        mpNumberBar->SetGap(kNumberGap);
        mpNumberBar->SetGapAfterNewest(kNumberGap);
        mpNumberBar->SetTextOffset(0, look.textOffset);
        mpNumberBar->SetImageBlack(black);
        mpNumberBar->SetImageRed(red);
        mpNumberBar->SetImageGreen(green);
        mpNumberBar->SetImageBlackLarge(black);
        mpNumberBar->SetImageRedLarge(red);
        mpNumberBar->SetImageGreenLarge(green);
        // The constructor waits for this read, so with several wheels the waits add up one after
        // another while the choice opens.
        std::vector<int> numbers = ReadLastNumbers(mWheelId, count);
        // The wheel's own win history gets the same numbers in the same order as the bar, each
        // paired with 0.
        std::vector<std::pair<int, int64_t>> history;
        for (int number : numbers) {
            mpNumberBar->PushNumber(number, 0);
            history.emplace_back(number, 0);
        }
        if (wheel)
            wheel->SetWinHistory(std::move(history));
    }

    // The choice: a transparent button over everything, inactive for a wheel that is not online.
    mpChoiceButton = AddButton(kChoicePrefix + mWheelId, "", 0, 0, width, height, &small,
                               "[ " + std::string(kChoicePrefix) + mWheelId + " ]", kWhite);
    mpChoiceButton->SetImageNormal(nullptr);
    mpChoiceButton->SetImagePressed(nullptr);
    mpChoiceButton->SetImageHighlight(nullptr);
    mpChoiceButton->SetImageDisabled(nullptr);
    if (row.STATUS != "ONLINE")
        mpChoiceButton->SetActive(false);

    // Marks the wheel in play, compared by id, so the player sees the present choice as soon as
    // the panel opens.
    TRNGManager* registry = WheelRegistry();
    const RNGDataPtr current = registry != nullptr ? registry->GetCurrentInstance() : nullptr;
    if (current && current->GetId() == mWheelId)
        SetSelected(true);
}

TRNGButton::~TRNGButton()
{
    // The bars go before the pictures they were given are released.
    if (mpTimeBar) {
        remove(mpTimeBar.get());
        mpTimeBar.reset();
    }
    mpNumberBar.reset();
    for (gcn::Image* image : mImages)
        stylecomp::ReleaseImage(image);
}

// The picture button leaves 5 pixels free on each side, where this background forms a frame: red
// for the chosen wheel, black otherwise.
void TRNGButton::SetSelected(bool selected)
{
    mSelected = selected;
    setBackgroundColor(selected ? gcn::Color(255, 0, 0, 255) : gcn::Color(0, 0, 0, 255));
}

void TRNGButton::RefreshTimeBar()
{
    if (!mpTimeBar || !mWheel)
        return;
    // The link is fetched anew on each call. While there is none, the bar stays at its last
    // percentage.
    MasterLinkPtr link = mWheel->GetLink();
    if (link)
        mpTimeBar->SetPercent(whclient_GetTimeBarPercent(link.get()), true);
}

void TRNGButton::action(const gcn::ActionEvent& event)
{
    if (mpParent != nullptr)
        mpParent->action(event);
}

// ---- the choice --------------------------------------------------------------------------------------

TRNGMenuPanel::Grid TRNGMenuPanel::GridFor(int count, int width, int height)
{
    Grid grid;
    if (count <= 0)
        return grid;   // no wheel: no cell, only the close area
    // Up to three wheels share the middle one of three rows: the loop in OnShowBegin starts at row
    // 1 and has placed them all when that row ends.
    if (count <= 3) {
        grid.columns = count;
        grid.rows = 3;
        grid.firstRow = 1;
    } else {
        // Rounds up, so five wheels give three columns and the last cell stays empty.
        grid.rows = 2;
        grid.columns = (count + 1) / 2;
    }
    // Three wheels on 1920 x 1080: (1920 - 80) / 3 = 613, capped to 600, and (1080 - 120) / 3 =
    // 320 high, with a column pitch of 640.
    grid.buttonWidth = std::min((width - 20 * (grid.columns + 1)) / grid.columns, kMaxButtonWidth);
    grid.buttonHeight = std::min((height - 30 * (grid.rows + 1)) / grid.rows, kMaxButtonHeight);
    grid.columnPitch = width / grid.columns;
    return grid;
}

// Centres the button in its column and stacks rows 10 pixels apart. With buttons of 600 x 320 and
// a pitch of 640, row 1, column 0 starts at x = 20, y = 20 + 320 = 340.
void TRNGMenuPanel::CellOrigin(const Grid& grid, int row, int column, int* x, int* y)
{
    *x = grid.columnPitch * column + (grid.columnPitch - grid.buttonWidth) / 2;
    *y = 10 * (row + 1) + grid.buttonHeight * row;
}

TRNGMenuPanel::TRNGMenuPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TMenuPanelBase(parent, x, y, width, height)
{
    // Made first, so it lies under the wheel buttons and a touch beside them closes the panel.
    mpCloseButton = AddButton("btnClear", "", 0, 0, width, height, nullptr, "[ CLR ]", kWhite);
    mpCloseButton->mClickSound = "menu_back.wav";
}

TRNGMenuPanel::~TRNGMenuPanel() { RemoveButtons(); }

TRNGManager* TRNGMenuPanel::Registry() const { return WheelRegistry(); }

void TRNGMenuPanel::RemoveButtons()
{
    // The container holds plain pointers, so each button must leave it before clear destroys the
    // button.
    for (auto& button : mButtons)
        remove(button.get());
    mButtons.clear();
}

void TRNGMenuPanel::OnShowBegin()
{
    RemoveButtons();
    TRNGManager* registry = Registry();
    if (registry != nullptr) {
        // The refresh comes before the list is taken, so that the grid is built from current
        // wheels.
        registry->RefreshRNGs(true);
        const std::vector<RNGDataPtr> wheels = registry->GetRNGs();
        const Grid grid = GridFor(static_cast<int>(wheels.size()), getWidth(), getHeight());
        size_t next = 0;
        for (int row = grid.firstRow; row < grid.rows && next < wheels.size(); ++row) {
            for (int column = 0; column < grid.columns && next < wheels.size(); ++column) {
                const RNGDataPtr& wheel = wheels[next++];
                if (!wheel)
                    continue;   // keeps its place in the grid
                int bx = 0;
                int by = 0;
                CellOrigin(grid, row, column, &bx, &by);
                auto button =
                    std::make_unique<TRNGButton>(wheel, this, bx, by, grid.buttonWidth, grid.buttonHeight);
                button->Show();
                mButtons.push_back(std::move(button));
            }
        }
    }
    TMenuPanelBase::OnShowBegin();
}

void TRNGMenuPanel::logic()
{
    if (isVisible()) {
        for (auto& button : mButtons)
            button->RefreshTimeBar();
    }
    TMenuPanelBase::logic();
}

void TRNGMenuPanel::action(const gcn::ActionEvent& event)
{
    // An event that arrives once the panel is hidden must not switch the wheel.
    if (!isVisible())
        return;
    const std::string& id = event.getId();
    if (id == kInactiveId)
        return;
    if (id == "btnClear") {
        Hide();
        return;
    }
    if (id.rfind(kChoicePrefix, 0) != 0)
        return;
    const std::string wheelId = id.substr(4);
    for (auto& button : mButtons)
        button->SetSelected(false);
    TRNGManager* registry = Registry();
    const RNGDataPtr current = registry != nullptr ? registry->GetCurrentInstance() : nullptr;
    // Choosing the wheel already in play selects nothing and tells nobody; the panel just closes.
    if (registry != nullptr && (!current || current->GetId() != wheelId)) {
        for (auto& button : mButtons)
            if (button->GetWheelId() == wheelId)
                button->SetSelected(true);
        registry->SelectRNG(wheelId);
        Logf(LOG_INFO, 0, "Wheel choice: the station plays on %s", wheelId.c_str());
        auto* automaton = gApplication != nullptr ? dynamic_cast<TGameSA*>(gApplication->FindModule("GameSA1")) : nullptr;
        // Must follow SelectRNG. The instance is asked for again because current still refers to
        // the wheel played before.
        if (automaton != nullptr)
            automaton->OnRNGChange(registry->GetCurrentInstance().get());
    }
    Hide();
}
