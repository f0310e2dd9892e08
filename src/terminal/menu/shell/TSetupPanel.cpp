/*
 * Builds the operator's setup menu from one button table, then attaches a setup panel to nine of
 * its buttons through mSlots, which ties id, button, panel and task label together. Touches and
 * key ids alike end in action, which closes what is open, refreshes the button states from the
 * present key and only then picks a branch. Opening a panel is deferred: OpenSetupPanel queues a
 * task and marks it in mpPendingShow, and ShowPanel acts only for the task still marked.
 * HideAllPanels cancels that mark, so it has to run before a new show is queued.
 */
#include "menu/shell/TSetupPanel.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/util/NetUtils.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/IHumanInputDevices.h"
#include "gui/TGuiComponent.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "jackpot/TJackpotClient.h"
#include "menu/config/TGameConfig.h"
#include "menu/hostkeys/TGPRSConfig.h"
#include "menu/hostkeys/TKeyProgramm.h"
#include "menu/hostkeys/TSASConfigPanel.h"
#include "menu/jackpot/TJackpotConfigPanel.h"
#include "menu/machine/TCylinderControl.h"
#include "menu/config/TPlayBoardConfig.h"
#include "menu/machine/TMachineConfig.h"
#include "menu/statistics/TStatisticsPanel.h"
#include "menu/shell/ShellCommon.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

#include <algorithm>
#include <array>

using menushell::HasRight;
using menushell::MenuText;

namespace {

constexpr int kLogMenuWarn = 2564;
constexpr int kPanelX = 306;
constexpr int kPanelWidth = 820;

// The left column's buttons end at 152: a setup panel moved left on a narrow screen stays clear of them.
constexpr int kColumnRight = 160;
// The column's free place between Key program (ends at 462) and Game Control (starts at 516).
constexpr int kColumnGapTop = 464;
constexpr int kColumnGapBottom = 514;

// The screen's size by its parameter, 0 when the station has none.
int ScreenSize(const char* name)
{
    wsfwk_sdl2::TAppParam* p = gApplication != nullptr ? gApplication->GetParam(name, 15) : nullptr;
    return p != nullptr && !p->IsNull() ? static_cast<int>(p->AsInt(0)) : 0;
}

// The menu is made for a 1280x1024 screen; on a smaller one it ends at the screen's edges.
int WithinScreen(int size, const char* name)
{
    // A screen size of 0 counts as unknown and leaves the requested size alone. A width of 1280
    // becomes 1024 on a 1024 screen and stays 1280 on a 1920 one.
    const int screen = ScreenSize(name);
    return screen > 0 ? std::min(size, screen) : size;
}

TSetupPanel::AddressSource& AddressSourceSlot()
{
    // Function-local, so it is constructed on first use and can be set before any menu exists.
    // While it is empty, the constructor asks the network for the addresses.
    static TSetupPanel::AddressSource source;
    return source;
}

// One row of the column. The id is the key that ties the row to its slot, its panel and its
// caption refresh, so it must match the ids used in the constructor, UpdateButtonStates and
// HideAllPanels.
struct ColumnButton {
    const char* id;
    int textId;
    const char* text;
    const char* hint;
    int y;
};

// The left column in creation order (Statistics moves onto Game Control with "IS_SLOT").
constexpr std::array<ColumnButton, 11> kColumn{{
    {"btn1", 620, "Playboard Setup", "[ 1 ]", 74},
    {"btn4", 621, "Machine Setup", "[ 4 ]", 128},
    {"btn7", 622, "Game Setup", "[ 7 ]", 182},
    {"btn22", 678, "Bonus Spin Setup", "[ 22 ]", 678},
    {"btnEven", 686, "Mini Game Setup", "[ EVN ]", 732},
    {"btn13", 670, "SAS Setup", "[ 13 ]", 236},
    {"btn19", 674, "Jackpot Setup", "[ 19 ]", 290},
    {"btn10", 662, "Peripheral Setup", "[ 10 ]", 344},
    {"btn14", 626, "Key program", "[ 14 ]", 408},
    {"btn20", 623, "Game Control", "[ 20 ]", 516},
    {"btn23", 624, "Statistics", "[ 23 ]", 570},
}};

// Key deck keys that leave an open setup panel alone.
bool LeavesPanelsAlone(const std::string& id)
{
    static const std::array<const char*, 8> kIds{"btnGambleRed", "btnGambleBlack", "btnAutoSpin", "btnSpin",
                                                 "btnPayout",    "btnService",     "btnInfo",     "btnGameSelect"};
    return std::any_of(kIds.begin(), kIds.end(), [&](const char* k) { return id == k; });
}

IHumanInputDevices* InputDevices()
{
    // The cast gives null when the module is absent or of another type, so callers have to check
    // the result.
    return dynamic_cast<IHumanInputDevices*>(TPanelBase::GetModule(&TPanelBase::Shared::hid));
}

} // namespace

void TSetupPanel::SetAddressSource(AddressSource source) { AddressSourceSlot() = std::move(source); }

TSetupPanel::TSetupPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TMenuPanelBase(parent, x, y, WithinScreen(width, "ScreenW"), WithinScreen(height, "ScreenH"))
{
    // The parameters still hold the requested size while the base got the limited one, so the
    // layout below reads the real size back. For the panels' x, a width of 1280 gives min(306,
    // 460) = 306, 1024 gives 204, and 900 gives 80, which is raised to 160.
    width = getWidth();
    height = getHeight();
    // The setup panels keep their width; where the screen is narrower than the column and a panel
    // side by side at their usual place, the panels move left towards the column.
    const int panelX = std::max(kColumnRight, std::min(kPanelX, width - kPanelWidth));
    int isSlot = 0;
    if (gApplication != nullptr) {
        wsfwk_sdl2::TAppParam* slot = gApplication->GetParam("IS_SLOT", 15);
        isSlot = slot != nullptr && !slot->IsNull() ? static_cast<int>(slot->AsInt(0)) : 0;
    }
    const gcn::Color white(255, 255, 255);
    for (const ColumnButton& b : kColumn) {
        const int by = std::string(b.id) == "btn23" && isSlot != 0 ? 516 : b.y;
        TStyleButton2* button = MakeButton(b.id, MenuText(b.textId, b.text), 12, by, 140, &GetBigButtonImages(), b.hint);
        // These two buttons have no setup panel and get no slot. FindSlot therefore returns null
        // for their ids, and ClearSelection has to handle them by name.
        if (std::string(b.id) == "btn22") {
            mpBtnBonusSpin = button;
            button->setVisible(LayoutVariant == 4);
        } else if (std::string(b.id) == "btnEven") {
            mpBtnMiniGame = button;
        } else {
            Slot slotEntry;
            slotEntry.buttonId = b.id;
            slotEntry.button = button;
            // A slot owns its panel through a unique_ptr and can only be moved. The vector does
            // not grow after this loop, so pointers from FindSlot stay valid.
            mSlots.push_back(std::move(slotEntry));
        }
    }

    const int rowY = height - 64;
    const ButtonImageSet* small = &GetSmallButtonImages();
    mpBtnExit = MakeButton("btnClear", MenuText(608, "Exit"), 12, rowY, 80, small, "[ CLR ]");
    mpBtnExit->mClickSound = "menu_back.wav";
    // Beside a setup panel moved left, the assistance buttons would lie under the panel's own Exit and
    // Save: they take the free place above the frame's Exit instead.
    const bool narrow = panelX < kPanelX;
    // In the wide layout the buttons of 80 stand edge to edge: Assist. 1 at 158, Assist. 2 at 238,
    // Console at 318. In the narrow one both assistance buttons move up by 64, which clears the 54
    // high Exit by 10.
    const int assistX = narrow ? 12 : 73 + 85;
    const int assistY = narrow ? rowY - 64 : rowY;
    mpBtnAssist1 = MakeButton("btnHelp", MenuText(671, "Assist. 1"), assistX, assistY, 80, small, "[ Help ]");
    mpBtnAssist2 = MakeButton("btnPay", MenuText(673, "Assist. 2"), assistX + 80, assistY, 80, small, "[ Pay ]");
    mpBtnAssist2->SetActive(false);
    mpBtnAssist2->setVisible(false);
    mpBtnConsole = MakeButton("btnOdd", "Console", 73 + 245, rowY, 80, small, "[ Odd ]");
    mpBtnSmallDoor = MakeButton("btnSeries58", "Small Door", 370, rowY, 80, small, "[S.Series]");
    mpBtnBigDoor = MakeButton("btnBigSeries", "Big Door", 450, rowY, 80, small, "[B.Series]");

    // The setup panels, in creation order, each with the task label of its pending show.
    struct Made {
        const char* buttonId;
        // Kept as a bare pointer in the slot and handed to each show task, so it must be a string
        // that outlives the menu, as the literals below do.
        const char* taskLabel;
        std::unique_ptr<TSetupBase> panel;
    };
    // Braced initialisers run from left to right, so the panels are constructed in the order
    // listed. That order differs from the column's, which is why the loop below matches them to
    // their slots by id.
    Made made[] = {
        {"btn1", "pPSSetup, &TSetupPanel::ShowPanel, 500",
         std::make_unique<TPlayBoardConfig>(this, panelX, 0, kPanelWidth, height)},
        {"btn4", "pMSetup, &TSetupPanel::ShowPanel, 500",
         std::make_unique<machine::TMachineConfig>(this, panelX, 0, kPanelWidth, height)},
        {"btn20", "pCylinderCntrl, &TSetupPanel::ShowPanel, 500",
         std::make_unique<machine::TCylinderControl>(this, panelX, 0, kPanelWidth, height)},
        {"btn13", "pSASConfig, &TSetupPanel::ShowPanel, 500",
         std::make_unique<hostkeys::TSASConfigPanel>(this, panelX, 0, kPanelWidth, height)},
        {"btn19", "pJackpotConfig, &TSetupPanel::ShowPanel, 500",
         std::make_unique<TJackpotConfigPanel>(this, panelX, 0, kPanelWidth, height)},
        {"btn7", "pGSetup, &TSetupPanel::ShowPanel, 500",
         std::make_unique<TGameConfig>(this, panelX, 0, kPanelWidth, height)},
        {"btn23", "pStatistics, &TSetupPanel::ShowPanel, 500",
         std::make_unique<statistics::TStatisticsPanel>(this, panelX, 0, kPanelWidth, height)},
        {"btn14", "pKeyProgramm, &TSetupPanel::ShowPanel, 500",
         std::make_unique<hostkeys::TKeyProgramm>(this, panelX, 0, kPanelWidth, height)},
        {"btn10", "pMasterConfig, &TSetupPanel::ShowPanel, 500",
         std::make_unique<hostkeys::TGPRSConfig>(this, panelX, 0, kPanelWidth, height)},
    };
    for (Made& m : made) {
        m.panel->SetBackgroundImage(nullptr);
        // Used without a null check: each id in the list above got its slot from the column loop.
        // A panel added there needs a row in kColumn as well.
        Slot* slotEntry = FindSlot(m.buttonId);
        slotEntry->taskLabel = m.taskLabel;
        slotEntry->panel = std::move(m.panel);
    }

    // The addresses, loopback left out but counted in the column's height.
    const AddressSource& source = AddressSourceSlot();
    const std::vector<std::string> addresses = source ? source() : MyUtils::GetIPAddresses();
    const int n = static_cast<int>(addresses.size());
    // Beside a setup panel moved left, the bottom right corner is the panel's own (the machine setup's
    // coin row stands there): the lines take the column's free place between Key program and Game
    // Control instead, as many as it holds; any more stay at the corner.
    int inColumn = 0;
    for (const std::string& address : addresses) {
        if (address == "127.0.0.1")
            continue;
        // Counts the labels made so far, not the addresses read, so a skipped loopback leaves no
        // hole between the lines.
        const int k = static_cast<int>(mAddressLabels.size());
        // The gap holds two lines: the first ends at 464 + 25 = 489 and the second at 514, which
        // still fits, while a third would end at 539 and goes to the corner.
        const bool column = narrow && kColumnGapTop + 25 * (inColumn + 1) <= kColumnGapBottom;
        const int ax = column ? 2 : width - 170;
        // With height 1024, loopback and two other addresses, n is 3 and the corner lines stand at
        // 1024 - 90 = 934 and 959. The column's counter advances only when its branch is taken.
        const int ay = column ? kColumnGapTop + 25 * inColumn++ : height + 25 * k - 30 * n;
        TStyleLabel* label = AddLabel("IP: " + address, ax, ay, 150, 20, white);
        label->setAlignment(gcn::Graphics::RIGHT);
        mAddressLabels.push_back(label);
    }

    if (gApplication != nullptr) {
        // Both handlers keep a pointer to this menu, so the destructor has to remove them.
        gApplication->AddActionListener(
            "ShowIPs", new wsfwk_sdl2::TahMember<TSetupPanel>(this, &TSetupPanel::OnShowIPs), wsfwk_sdl2::AHT_MAIN);
        gApplication->AddActionListener(
            "HideIPs", new wsfwk_sdl2::TahMember<TSetupPanel>(this, &TSetupPanel::OnHideIPs), wsfwk_sdl2::AHT_MAIN);
    }
}

TSetupPanel::~TSetupPanel()
{
    // The queued task holds this menu and a raw pointer to a panel owned by mSlots, so it must be
    // gone before the members are destroyed.
    if (mpPendingShow != nullptr && gApplication != nullptr)
        gApplication->RemoveTask(mpPendingShow, true);
    mpPendingShow = nullptr;
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(static_cast<TSetupPanel*>(this), true);
}

TSetupPanel::Slot* TSetupPanel::FindSlot(const std::string& buttonId)
{
    for (Slot& s : mSlots)
        if (s.buttonId == buttonId)
            return &s;
    return nullptr;
}

const TSetupPanel::Slot* TSetupPanel::FindSlot(const std::string& buttonId) const
{
    // Casting const away is sound here because the other overload only searches and changes
    // nothing.
    return const_cast<TSetupPanel*>(this)->FindSlot(buttonId);
}

TSetupBase* TSetupPanel::Panel(const char* buttonId) const
{
    const Slot* s = FindSlot(buttonId);
    // Null both for an id without a slot and for a slot whose panel is not attached yet.
    return s != nullptr ? s->panel.get() : nullptr;
}

TSetupBase* TSetupPanel::GetSetupPanel(const std::string& buttonId) const { return Panel(buttonId.c_str()); }

TStyleButton2* TSetupPanel::GetButton(const std::string& id) const
{
    for (const auto& [buttonId, button] : mButtons)
        if (buttonId == id)
            return button;
    return nullptr;
}

TStyleButton2* TSetupPanel::MakeButton(const std::string& id, const std::string& caption, int x, int y, int width,
                                       const ButtonImageSet* images, const std::string& hint)
{
    TStyleButton2* button = AddButton(id, caption, x, y, width, 54, images, hint, gcn::Color(255, 255, 255));
    // GetButton searches this list only, so a button made by calling AddButton directly would be
    // missed by the state and caption updates.
    mButtons.emplace_back(id, button);
    return button;
}

bool TSetupPanel::AssistIntervalPassed() const
{
    // The call works on a copy, so the stored time of the last request stays as it is whatever
    // happens to the argument. With no request so far, the interval counts as passed.
    uint32_t last = mLastAssistTicks;
    return last == 0 || MyUtils::TimeElapsed(last, kAssistIntervalMs, false);
}

void TSetupPanel::UpdateButtonStates()
{
    // An id without a button is skipped silently.
    const auto active = [](const char* id, TSetupPanel* self, bool on) {
        if (TStyleButton2* b = self->GetButton(id))
            b->SetActive(on);
    };
    active("btn1", this, HasRight(22));
    active("btn4", this, HasRight(23));
    active("btn7", this, HasRight(24) || HasRight(44));
    active("btn20", this, HasRight(32));
    active("btn23", this, HasRight(33));
    active("btn10", this, HasRight(25));
    active("btn13", this, HasRight(26));
    auto* jackpot = dynamic_cast<TJackpotClient*>(GetModule(&Shared::jackpotClient));
    // The key's right is not enough here: a jackpot client must be present and report at least one
    // available level.
    active("btn19", this, HasRight(28) && jackpot != nullptr && jackpot->GetAvailableLevels() != 0);
    active("btn14", this, HasRight(29));
    mpBtnMiniGame->setVisible(false);

    IHumanInputDevices* hid = InputDevices();
    // The doors are governed by visibility instead of the active state, and action tests the same
    // flag before it opens one.
    const bool doors = HasRight(32) && hid != nullptr && IsDunelKeyDeck(hid->GetKeyboardType());
    mpBtnSmallDoor->setVisible(doors);
    mpBtnBigDoor->setVisible(doors);

    // Both assistance buttons share one interval. After a request taken at tick 100000, Assist. 1
    // is inactive and Assist. 2 hidden until about 160000; then both can be offered again, each
    // under its own right.
    const bool intervalPassed = AssistIntervalPassed();
    mpBtnAssist1->SetActive(HasRight(34) && intervalPassed);
    mpBtnAssist2->setVisible(mAssistanceRequested && intervalPassed);
    mpBtnAssist2->SetActive(HasRight(35));
    mpBtnConsole->setVisible(false);
}

void TSetupPanel::drawLogic(gcn::Graphics* graphics)
{
    if (!isVisible())
        return;
    UpdateButtonStates();
    TMenuPanelBase::drawLogic(graphics);
}

void TSetupPanel::action(const gcn::ActionEvent& event)
{
    if (!isVisible())
        return;
    TSetupBase* keyPanel = Panel("btn14");
    if (keyPanel != nullptr && keyPanel->isVisible()) {
        TAdminKeySystem* keys = menushell::KeySystem();
        const int32_t number = keys != nullptr ? keys->GetKeyNumber() : -1;
        // With the key program panel open, a missing key system (-1) or a number of 0 or below
        // other than -2 turns whatever arrived into that panel's own "btnClear", and the original
        // event is dropped. A number such as 5, or -2, lets the event go on.
        if (number <= 0 && number != -2) {
            keyPanel->action(gcn::ActionEvent(this, "btnClear"));
            return;
        }
    }
    // Closing comes before the branches, so pressing a second column button cancels the pending
    // show of the first and clears its mark. The eight ids in LeavesPanelsAlone skip this step.
    const std::string& id = event.getId();
    if (!LeavesPanelsAlone(id))
        HideAllPanels();
    // The rights of the key present now, whatever the last frame showed.
    UpdateButtonStates();

    // An id whose button is hidden or inactive is not swallowed here: it leaves the chain and
    // reaches the check at the end.
    if (Slot* s = FindSlot(id)) {
        // Touched or keyed, a setup panel opens only while its button is shown and active.
        if (s->button->isVisible() && s->button->IsActive()) {
            OpenSetupPanel(*s);
            return;
        }
    } else if (id == "btnSeries58" || id == "btnBigSeries") {
        TStyleButton2* door = id == "btnSeries58" ? mpBtnSmallDoor : mpBtnBigDoor;
        if (door->isVisible()) {
            OpenDoor(id == "btnBigSeries");
            return;
        }
    } else if (id == "btnClear") {
        Hide();
        return;
    } else if (id == "btnHelp") {
        if (mpBtnAssist1->IsActive()) {
            RequestAssistance("/WheelHost/CallHome.sh;");
            mAssistanceRequested = true;
        }
        return;
    } else if (id == "btnPay") {
        if (mpBtnAssist2->isVisible() && mpBtnAssist2->IsActive()) {
            RequestAssistance("/WheelHost/CallHome2.sh;");
            return;
        }
    } else if (id == "btnOdd") {
        if (menushell::IsAttendantAuthenticated())
            ToggleConsole();
        return;
    }
    // Reached by ids no branch consumed. They are passed on only while no setup panel is visible,
    // and the qualified call goes straight to TPanelBase.
    if (!IsAnySubPanelVisible())
        TPanelBase::action(event);
}

void TSetupPanel::OpenSetupPanel(Slot& slot)
{
    if (!slot.panel || gApplication == nullptr)
        return;
    auto* task = new wsfwk_sdl2::TtthMemberLarge<TSetupPanel>(this, &TSetupPanel::ShowPanel, kShowDelayMs,
                                                             wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                                                             slot.panel.get(), slot.taskLabel);
    // A null result means the task was not queued and still belongs to this method, which deletes
    // it. Once queued it is the application's, and mpPendingShow only refers to it.
    if (gApplication->AddTask(task, 0) == nullptr) {
        delete task;
        return;
    }
    mpPendingShow = task;
    // The message lasts as long as the delay, so it ends about when the panel appears.
    ShowMessage("", MenuText(787, "Please wait..."), "", static_cast<int>(kShowDelayMs));
    slot.button->SetSelected(true);
}

void TSetupPanel::ShowPanel(wsfwk_sdl2::TTimedTaskHandler* task, void* data)
{
    // A task that is no longer the pending one was cancelled or replaced and must not open its
    // panel.
    if (task != mpPendingShow)
        return;
    // Cleared before the panel is shown, so a later HideAllPanels does not try to remove a task
    // that has already run.
    mpPendingShow = nullptr;
    if (auto* panel = static_cast<TSetupBase*>(data))
        panel->Show();
}

void TSetupPanel::HideAllPanels()
{
    // The pending show goes first; otherwise its panel could still open after everything was
    // hidden.
    if (mpPendingShow != nullptr) {
        if (gApplication != nullptr)
            gApplication->RemoveTask(mpPendingShow, true);
        mpPendingShow = nullptr;
    }
    // These are the nine ids with a slot. A new setup panel must be added here too, or it stays
    // open when another one is chosen.
    for (const char* id : {"btn1", "btn7", "btn4", "btn20", "btn13", "btn19", "btn14", "btn23", "btn10"})
        if (TSetupBase* panel = Panel(id))
            panel->Hide();
    ClearSelection();
}

void TSetupPanel::ClearSelection()
{
    for (Slot& s : mSlots)
        s.button->SetSelected(false);
    mpBtnBonusSpin->SetSelected(false);
    mpBtnMiniGame->SetSelected(false);
}

bool TSetupPanel::IsAnySubPanelVisible() const
{
    return std::any_of(mSlots.begin(), mSlots.end(), [](const Slot& s) { return s.panel && s.panel->isVisible(); });
}

// No other method of the class changes these labels after construction, so the state lasts until
// the opposite event.
void TSetupPanel::OnShowIPs()
{
    for (TStyleLabel* label : mAddressLabels)
        label->setVisible(true);
}

void TSetupPanel::OnHideIPs()
{
    for (TStyleLabel* label : mAddressLabels)
        label->setVisible(false);
}

void TSetupPanel::RequestAssistance(const char* script)
{
    // Checked again at the point of sending, because Assist. 1 and Assist. 2 both come through
    // here and share the interval.
    if (!AssistIntervalPassed())
        return;
    TRNGManager* registry = menushell::WheelRegistry();
    const MasterLinkPtr link = registry != nullptr ? registry->GetCurrentLink() : nullptr;
    // A request the link refused (no wheel, a full queue) leaves the interval unused.
    if (whclient_RunScriptDetach(link.get(), script) == 0) {
        mLastAssistTicks = MyUtils::GetTicks();
        // Zero is reserved for no request yet, so a tick count that happens to be 0 is stored as
        // 1.
        if (mLastAssistTicks == 0)
            mLastAssistTicks = 1;
    } else {
        Logf(kLogMenuWarn, 0, "Remote assistance: the master did not take %s", script);
    }
}

// The right is checked by the caller: action comes here only while the door's button is visible.
// This method guards only against a missing input device.
void TSetupPanel::OpenDoor(bool bigDoor)
{
    IHumanInputDevices* hid = InputDevices();
    if (hid == nullptr)
        return;
    if (bigDoor)
        hid->OpenBigDoor();
    else
        hid->OpenSmallDoor();
    Logf(kLogMenuWarn, 0, bigDoor ? "Opening Big door." : "Opening Small door.");
}

void TSetupPanel::ToggleConsole()
{
    if (gApplication == nullptr)
        return;
    // Looked up by name on each call, so nothing dangles if the console goes away; without one the
    // key does nothing.
    auto* console = dynamic_cast<TGuiComponent*>(gApplication->FindModule("GUIConsole1"));
    if (console == nullptr)
        return;
    if (console->IsShown())
        console->Hide();
    else
        console->Show();
}

void TSetupPanel::OnShowBegin()
{
    ClearSelection();
    TMenuPanelBase::OnShowBegin();
}

void TSetupPanel::OnShowEnd()
{
    // A key with the machine right finds the machine setup open once the menu has faded in.
    if (TStyleButton2* machine = GetButton("btn4"); machine != nullptr && machine->IsActive())
        action(gcn::ActionEvent(this, "btn4"));
    TMenuPanelBase::OnShowEnd();
}

void TSetupPanel::OnHideBegin()
{
    menushell::PostValue("ToggleKeyboard", -2);
    menushell::PostValue("ToggleKeyboard", -1);
    // Also cancels a pending show, so no setup panel opens inside a menu that is fading out.
    HideAllPanels();
    TMenuPanelBase::OnHideBegin();
}

void TSetupPanel::SetCaptions()
{
    // Walks the same table as the constructor, so captions and ids cannot drift apart. Console and
    // the two doors have fixed texts without an id and are left out.
    for (const ColumnButton& b : kColumn)
        if (TStyleButton2* button = GetButton(b.id))
            button->SetCaption(MenuText(b.textId, b.text), 0);
    mpBtnExit->SetCaption(MenuText(608, "Exit"), 0);
    mpBtnAssist1->SetCaption(MenuText(671, "Assist. 1"), 0);
    mpBtnAssist2->SetCaption(MenuText(673, "Assist. 2"), 0);
}
