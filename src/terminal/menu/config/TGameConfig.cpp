#include "menu/config/TGameConfig.h"

#include "db/DBParamCalls.h"
#include "db/TDBManager.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/Parameter.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/client/TAnyGameClient.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "lang/TLangDescriptor.h"
#include "lang/TLangMessages.h"
#include "menu/shell/ShellCommon.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

#include <algorithm>
#include <cstdio>

using wsfwk_sdl2::TAppParam;
using wsfwk_sdl2::TTimedTaskHandler;

namespace gameconfig {

// A kept task of the panel started again from now; made and added on its first use (left null when
// the application takes no task).
template <typename Make>
void RestartKeptTask(TTimedTaskHandler*& kept, Make make)
{
    if (kept == nullptr) {
        TTimedTaskHandler* task = make();
        kept = gApplication->AddTask(task, 0);
        if (kept == nullptr) {
            delete task;
            return;
        }
    }
    kept->ResetCount();
    kept->Restart();
}

const gcn::Color kWhite(0xFFFFFF);
constexpr int kMaskAll = 0x8F;     // read cache, global, group and own id; write the given id
constexpr int kMaskNoGlobal = 0x8D;
constexpr const char* kFirmwareFile = "/WheelHost/VER/firmware_version_control_board.txt";
constexpr const char* kWheelTestSound = "killall wheelsound; killall aplay; aplay /WheelHost/AUDIO/ENG/Yuhu.wav; killall aplay;";
constexpr const char* kLadyTestSound = "killall aplay; aplay /WheelHost/AUDIO/ENG/Yuhu.wav; killall aplay;";
// What the master reads for the volumes: the sixteen options of a wheel's volume selector and the
// level its script gets for each.
constexpr int kVolumeOptions[16] = {0, 10, 20, 30, 40, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100};
constexpr int kWheelLevels[16] = {0, 30, 47, 59, 69, 75, 78, 81, 84, 88, 89, 92, 94, 97, 98, 100};

struct Option {
    std::string caption;
    int number;
    std::string value;   // "" : the number in decimal
};
using Options = std::vector<Option>;

Options Numbers(std::initializer_list<std::pair<const char*, int>> list)
{
    Options options;
    for (const auto& [caption, number] : list)
        options.push_back({caption, number, ""});
    return options;
}

// from, from + step, ... to, captioned in seconds with a decimal comma ("1,5 sec").
Options Milliseconds(int from, int to)
{
    Options options;
    for (int ms = from; ms <= to; ms += 100)
        options.push_back({std::to_string(ms / 1000) + "," + std::to_string((ms % 1000) / 100) + " sec", ms, ""});
    return options;
}

Options SpeedCodes(std::initializer_list<int> codes)
{
    static const char* const kNames[19] = {"Speed 0",    "Speed 1",    "Speed 2",          "Speed 3",
                                           "Speed 4",    "Speed 5",    "Speed 6",          "Speed 7",
                                           "Random 1-6", "Do not change", "Random 0-7",    "Random 1-7",
                                           "Random +/- 0,1,2", "Random 4-7", "Random 2-5", "Random 0-3",
                                           "",           "Decrease",   "Increase"};
    Options options;
    for (int code : codes)
        options.push_back({kNames[code], code, ""});
    return options;
}

Options VolumeOptions()
{
    Options options{{"MUTE", 0, "00"}};
    for (size_t i = 1; i < 16; ++i)
        options.push_back({std::to_string(kVolumeOptions[i]), kVolumeOptions[i], ""});
    return options;
}

struct Row {
    const char* key;
    const char* caption;
    const char* def;
    int messageId;
    const char* english;
    int x, y, width, captionWidth;
    int mask;
};
// The blow intervals' selectors ("From" and "To" on one line): 110 wide, their values ("1,5 sec",
// "700 ms") lay under the two 40-pixel arrows; 150 leaves them 70, and the line still ends (at 480)
// before the preset buttons at 492.
constexpr int kIntervalW = 150;
constexpr int kToX = 150 + kIntervalW;
// The wheel section's selectors in the order of creation (TGameConfig::WheelRow).
const Row kRows[TGameConfig::kWheelRows] = {
    {"DEMO_TIME", "Demo time", "0", 745, "Demo Time", 0, 150, 250, 150, kMaskAll},
    {"GAME_TIME", "Game time", "20", 744, "Game Time", 0, 188, 250, 150, kMaskAll},
    {"GAME_TIME_RANDOM", "Game time random", "0", 741, "+ Random", 0, 217, 250, 150, kMaskAll},
    {"BALL_OUT_TIME", "Blow before bets close", "0", 739, "Blow Before Bets Close", 0, 255, 250, 150, kMaskAll},
    {"BETS_OPEN_MODE", "Bets open mode", "0", 1901, "Bets Open Mode", 0, 293, 250, 150, kMaskAll},
    {"BLOW_AT_LAST_WIN_NUMBER", "Blow at last win number", "1", 1602, "Blow When Wheel At", 0, 454, 250, 150,
     kMaskAll},
    {"BLOW_TIMES_PRESET", "Blow times preset", "0", 1603, "Interval select", 0, 492, 250, 150, kMaskAll},
    {"BLOW_TIME_0_MAX", "Blow time 0 max", "1500", 1604, "To", kToX, 530, kIntervalW, 30, kMaskAll},
    {"BLOW_TIME_0_MIN", "Blow time 0 min", "700", 1605, "Short Interval  From", 0, 530, kIntervalW, 150, kMaskAll},
    {"BLOW_TIME_1_MAX", "Blow time 1 max", "2100", 1604, "To", kToX, 568, kIntervalW, 30, kMaskAll},
    {"BLOW_TIME_1_MIN", "Blow time 1 min", "1300", 1606, "Medium Interval  From", 0, 568, kIntervalW, 150, kMaskAll},
    {"BLOW_TIME_2_MAX", "Blow time 2 max", "2800", 1604, "To", kToX, 606, kIntervalW, 30, kMaskAll},
    {"BLOW_TIME_2_MIN", "Blow time 2 min", "1900", 1607, "Long Interval  From", 0, 606, kIntervalW, 150, kMaskAll},
    {"MOTOR_SPEED_BETS_OPEN_1", "Motor speed bets open 1", "0", 1608, "Bets Open Wheel Speed", 410, 150, 250, 130,
     kMaskAll},
    {"MOTOR_SPEED_BETS_CLOSING", "Motor speed bets closing", "2", 1609, "Bets Closing Wheel Speed", 410, 188, 250,
     130, kMaskAll},
    {"MOTOR_SPEED_BLOW_OUT_1", "Motor speed blow out 1", "4", 1610, "Ball Blow Wheel Speed", 410, 226, 250, 130,
     kMaskAll},
    {"MOTOR_SPEED_BETS_CLOSED_1", "Motor speed bets closed 1", "8", 1611, "Bets Close Wheel Speed", 410, 264, 250,
     130, kMaskAll},
    {"PLAYBACK_VOLUME", "Playback volume", "0", 756, "Audio volume", 390, 346, 250, 150, kMaskNoGlobal},
    {"AUDIO_LANG", "Audio language", "", 752, "Speech lang", 390, 384, 250, 150, kMaskNoGlobal},
    {"PLAYBACK_VOICE_VERSION_INDEX", "Playback voice version index", "-2", 792, "Speech version", 390, 422, 250, 150,
     kMaskNoGlobal},
};

Options RowOptions(int row)
{
    switch (row) {
    case TGameConfig::DEMO_TIME:
        return Numbers({{"OFF", 0}, {"1min", 60}, {"2min", 120}, {"5min", 300}, {"15min", 900}, {"30min", 1800},
                        {"60min", 3600}, {"120min", 7200}});
    case TGameConfig::GAME_TIME:
        return Numbers({{"0s", 0}, {"5s", 5}, {"10s", 10}, {"15s", 15}, {"20s", 20}, {"25s", 25}, {"30s", 30},
                        {"35s", 35}, {"40s", 40}, {"50s", 50}, {"60s", 60}});
    case TGameConfig::GAME_TIME_RANDOM:
        return Numbers({{"OFF", 0}, {"+1s", 1}, {"+2s", 2}, {"+3s", 3}, {"+4s", 4}, {"+5s", 5}, {"+10s", 10},
                        {"+15s", 15}, {"+20s", 20}});
    case TGameConfig::BALL_OUT_TIME: {
        Options options{{"OFF", 0, ""}};
        for (int k = 1; k <= 25; ++k)
            options.push_back({std::to_string(k) + " sec", k, ""});
        return options;
    }
    case TGameConfig::BETS_OPEN_MODE:
        return Numbers({{"Slow", 0}, {"Normal", 1}, {"Quick (default)", 2}});
    case TGameConfig::BLOW_AT_LAST_WIN_NUMBER:
        return Numbers({{"Last Win Number", 1}, {"Random Position", 0}});
    case TGameConfig::BLOW_TIMES_PRESET:
        return Numbers({{"Short", 0}, {"Medium", 1}, {"Long", 2}, {"Short & Medium", 5}, {"Medium & Long", 6},
                        {"Short & Long", 7}, {"ALL", 4}});
    case TGameConfig::BLOW_TIME_0_MAX:
        return Milliseconds(1500, 2400);
    case TGameConfig::BLOW_TIME_0_MIN: {
        Options options = Numbers({{"700 ms", 700}, {"800 ms", 800}, {"900 ms", 900}});
        for (const Option& o : Milliseconds(1000, 1400))
            options.push_back(o);
        return options;
    }
    case TGameConfig::BLOW_TIME_1_MAX:
        return Milliseconds(2100, 3000);
    case TGameConfig::BLOW_TIME_1_MIN:
        return Milliseconds(1300, 2000);
    case TGameConfig::BLOW_TIME_2_MAX:
        return Milliseconds(2800, 3700);
    case TGameConfig::BLOW_TIME_2_MIN:
        return Milliseconds(1900, 2700);
    case TGameConfig::MOTOR_SPEED_BETS_OPEN_1:
        return SpeedCodes({0, 1, 2, 3, 4, 5, 6, 7, 15, 10, 11, 8, 14, 13, 9, 12});
    case TGameConfig::MOTOR_SPEED_BETS_CLOSING:
        return SpeedCodes({2, 3, 4, 5, 6, 7, 11, 8, 14, 13, 9, 12, 17, 18});
    case TGameConfig::MOTOR_SPEED_BLOW_OUT_1:
        return SpeedCodes({4, 5, 6, 7, 11, 14, 13, 9, 12, 17, 18});
    case TGameConfig::MOTOR_SPEED_BETS_CLOSED_1:
        return SpeedCodes({8, 14, 12, 17, 18});
    case TGameConfig::PLAYBACK_VOLUME:
        return VolumeOptions();
    case TGameConfig::PLAYBACK_VOICE_VERSION_INDEX:
        return Numbers({{"CIRC", -2}, {"RAND", -1}, {"1", 0}, {"2", 1}, {"3", 2}, {"4", 3}, {"5", 4}});
    default:
        return {};
    }
}

// The languages the speech can be in: ids 0 to 49 that are loaded, captioned by their first three
// letters.
Options LanguageOptions()
{
    Options options;
    TLangMessages* lang = stylecomp::FindLangMessages();
    if (lang == nullptr)
        return options;
    for (int id = 0; id < 50; ++id)
        if (TLangDescriptor* d = lang->GetDescriptor(id))
            options.push_back({d->mCaption.substr(0, 3), id, ""});
    return options;
}

bool Online(const RNGDataPtr& entry)
{
    return entry != nullptr && entry->GetInstance().STATUS == "ONLINE" && entry->GetLink() != nullptr;
}

bool IsPlainAbsolutePath(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return false;
    return std::all_of(path.begin(), path.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '/' || c == '-';
    });
}

} // namespace gameconfig

using namespace gameconfig;

// ---- construction ------------------------------------------------------------------------------

TGameConfig::TGameConfig(gcn::Container* parent, int x, int y, int width, int height, RegistrySource registry)
    : TSetupBase(parent, x, y, width, height), mRegistry(std::move(registry))
{
    mpTitleLabel->SetText(Text(918, "Game configuration"), 0);
    // The panel refreshes its editors itself once the sections of this showing are built.
    mNoRefreshOnShow = true;
    mpFirmwareLabel = AddLabel("", 412, height - 94, 390, 20, kWhite);
    mpFirmwareLabel->setAlignment(gcn::Graphics::RIGHT);
    mWorker = std::thread([this] { WorkerLoop(); });
}

TGameConfig::~TGameConfig()
{
    *mAlive = false;
    {
        std::lock_guard<std::mutex> lock(mJobsMutex);
        mStopping = true;
    }
    mJobsWake.notify_all();
    if (mWorker.joinable())
        mWorker.join();
    // A task still waiting must not run on a panel that is gone.
    for (TTimedTaskHandler* task : {mpVolumeTask, mpRefreshTask})
        if (task != nullptr && gApplication != nullptr) {
            task->Pause();
            gApplication->RemoveTask(task, true);
        }
}

void TGameConfig::SetCaptions()
{
    TSetupBase::SetCaptions();
    mpTitleLabel->SetText(Text(918, "Game configuration"), 0);
}

TRNGManager* TGameConfig::Registry() const
{
    if (mRegistry)
        return mRegistry();
    return dynamic_cast<TRNGManager*>(GetModule(&Shared::rngManager));
}

MasterLinkPtr TGameConfig::CurrentLink() const
{
    TRNGManager* registry = Registry();
    RNGDataPtr current = registry != nullptr ? registry->GetCurrentInstance() : nullptr;
    return current != nullptr ? current->GetLink() : nullptr;
}

bool TGameConfig::HasRight(int right) const
{
    auto* keys = dynamic_cast<TAdminKeySystem*>(Common().adminKeySystem);
    return keys != nullptr && keys->HasRight(right, 0);
}

bool TGameConfig::IsWheel(int slot) const
{
    return slot >= 0 && slot < kSlots && mSlotType[static_cast<size_t>(slot)] == "WHEEL";
}

bool TGameConfig::IsLady(int slot) const
{
    return slot >= 0 && slot < kSlots && mSlotType[static_cast<size_t>(slot)] == "LADY";
}

TStyleSlider* TGameConfig::GetWheelSelector(int slot, WheelRow row) const
{
    return mWheel.at(static_cast<size_t>(slot)).rows.at(static_cast<size_t>(row));
}

TStyleLabel* TGameConfig::GetWheelLabel(int slot, WheelLabel label) const
{
    return mWheel.at(static_cast<size_t>(slot)).labels.at(static_cast<size_t>(label));
}

TStyleConfirmButton2* TGameConfig::GetGamePreset(int slot, int index) const
{
    return mWheel.at(static_cast<size_t>(slot)).presets.at(static_cast<size_t>(index));
}

TStyleConfirmButton2* TGameConfig::GetLadyPreset(int slot, int index) const
{
    return mLady.at(static_cast<size_t>(slot)).presets.at(static_cast<size_t>(index));
}

TStyleSlider* TGameConfig::GetBigPlayerSelector(int slot) const { return mLady.at(static_cast<size_t>(slot)).bigPlayers; }

TStyleSlider* TGameConfig::GetLadyVolumeSelector(int slot) const { return mLady.at(static_cast<size_t>(slot)).volume; }

// ---- tabs and sections ---------------------------------------------------------------------------

void TGameConfig::ClearSlot(int slot)
{
    const size_t s = static_cast<size_t>(slot);
    WheelSection& wheel = mWheel[s];
    for (TStyleSlider*& row : wheel.rows)
        DestroyEditor(row), row = nullptr;
    for (TStyleLabel*& label : wheel.labels)
        DestroyWidget(label), label = nullptr;
    for (TStyleConfirmButton2*& preset : wheel.presets)
        DestroyWidget(preset), preset = nullptr;
    LadySection& lady = mLady[s];
    for (TStyleConfirmButton2*& preset : lady.presets)
        DestroyWidget(preset), preset = nullptr;
    DestroyEditor(lady.bigPlayers);
    DestroyEditor(lady.volume);
    DestroyWidget(lady.audioLabel);
    DestroyWidget(lady.intensityLabel);
    lady = LadySection();
    DestroyWidget(mTabButtons[s]);
    mTabButtons[s] = nullptr;
    mSlotType[s].clear();
    mSlotId[s].clear();
}

void TGameConfig::InitWheels()
{
    mpTitleLabel->SetText(Text(918, "Game configuration"), 0);
    mSelectedSlot = 0;
    ++mGeneration;   // results still on their way belong to the sections taken down here
    for (int slot = 0; slot < kSlots; ++slot)
        ClearSlot(slot);
    // Only the sections' parameters are bound; the list starts afresh with every showing.
    mParams.clear();

    TRNGManager* registry = Registry();
    const std::vector<RNGDataPtr> entries = registry != nullptr ? registry->GetRNGs() : std::vector<RNGDataPtr>();
    if (entries.size() > static_cast<size_t>(kSlots) && !mExtraEntriesLogged) {
        mExtraEntriesLogged = true;
        Logf(LOG_WARN, 0, "Game configuration: the registry lists %zu instances, only the first %d get a tab",
             entries.size(), kSlots);
    }
    const int tabY = LayoutVariant == 3 ? 55 : 50;
    for (size_t n = 0; n < entries.size() && n < static_cast<size_t>(kSlots); ++n) {
        const std::string id = entries[n]->GetId();
        std::string caption = id;
        std::replace(caption.begin(), caption.end(), '_', ' ');
        const std::string number = std::to_string(n + 1);
        TStyleButton2* tab = AddButton("btn" + number, caption, 40 + 140 * static_cast<int>(n), tabY, 140, 54,
                                       &GetBigButtonImages(), "[ " + number + " ]", kWhite);
        tab->SetSelected(n == 0);
        mTabButtons[n] = tab;
        mSlotType[n] = entries[n]->GetType();
        mSlotId[n] = id;
        if (mSlotType[n] == "WHEEL")
            InitWheel(static_cast<int>(n), mSlotId[n]);
        else if (mSlotType[n] == "LADY")
            InitLady(static_cast<int>(n), mSlotId[n]);
    }
}

TStyleLabel* TGameConfig::GroupLabel(int messageId, const std::string& english, int x, int y)
{
    TStyleLabel* label = AddLabel(Text(messageId, english), x, y, 179, 24, kWhite);
    if (mpGroupFont == nullptr)
        mpGroupFont = stylecomp::OpenFont("AppFont.ttf", 18);
    if (mpGroupFont != nullptr)
        label->setFont(mpGroupFont.get());
    return label;
}

TStyleSlider* TGameConfig::Selector(int /*slot*/, const std::string& id, const std::string& key, const std::string& def,
                                    const std::string& caption, int messageId, const std::string& english, int x, int y,
                                    int width, int captionWidth, int mask)
{
    // Opening the panel writes nothing: a setting of the instance not stored yet shows its default
    // and is stored when the attendant saves.
    TAppParam* param =
        gApplication != nullptr ? gApplication->GetOrDefault(id, key, def, caption, "", mask, true) : nullptr;
    return AddParamSelector(Text(messageId, english), param, x, y, width, 30, captionWidth, false, false);
}

void TGameConfig::InitWheel(int slot, const std::string& id)
{
    WheelSection& section = mWheel.at(static_cast<size_t>(slot));
    const Options languages = LanguageOptions();
    auto build = [&](int first, int last) {
        for (int r = first; r <= last; ++r) {
            const Row& row = kRows[r];
            std::string def = row.def;
            if (r == AUDIO_LANG)
                def = languages.empty() ? "11" : std::to_string(languages.front().number);
            TStyleSlider* selector = Selector(slot, id, row.key, def, row.caption, row.messageId, row.english, row.x,
                                              row.y, row.width, row.captionWidth, row.mask);
            for (const Option& o : r == AUDIO_LANG ? languages : RowOptions(r))
                AddSelectorOption(selector, o.caption, o.value.empty() ? std::to_string(o.number) : o.value,
                                  o.number);
            section.rows[static_cast<size_t>(r)] = selector;
            if (r == PLAYBACK_VOLUME) {
                // The wheel's volume follows the selector a second after the last change.
                selector->mSound.clear();
                selector->mOnChange = [this, slot](int) { ScheduleVolumeTask(slot); };
            }
        }
    };
    section.labels[LABEL_DURATION] = GroupLabel(1598, "Game Duration", 145, 112);
    build(DEMO_TIME, BETS_OPEN_MODE);
    section.labels[LABEL_BLOWER] = GroupLabel(1599, "Blower Behavior", 145, 416);
    build(BLOW_AT_LAST_WIN_NUMBER, BLOW_TIME_2_MIN);
    section.labels[LABEL_SPEED] = GroupLabel(1600, "Wheel Speed", 535, 112);
    build(MOTOR_SPEED_BETS_OPEN_1, MOTOR_SPEED_BETS_CLOSED_1);
    section.labels[LABEL_AUDIO] = GroupLabel(1601, "Audio Settings", 535, 308);
    build(PLAYBACK_VOLUME, PLAYBACK_VOICE_VERSION_INDEX);

    const std::string preset = Text(1612, "Preset");
    const int positions[kGamePresets][2] = {{492, 469}, {652, 469}, {492, 526}, {652, 526}, {492, 586}, {652, 586}};
    for (int i = 0; i < kGamePresets; ++i) {
        const std::string number = std::to_string(10 + i);
        TStyleConfirmButton2* button =
            AddConfirmButton("btn" + number, preset + " " + std::to_string(i + 1), positions[i][0], positions[i][1],
                             140, 54, &GetBigButtonImages(), "[ " + number + " ]", kWhite);
        button->mPromptCaption = "Load Preset?";
        section.presets[static_cast<size_t>(i)] = button;
    }
    TStyleLabel* status = AddLabel("", 442, 650, 350, 20, kWhite);
    status->SetTextMode(5);
    status->setAlignment(gcn::Graphics::RIGHT);
    section.labels[LABEL_PRESET_STATUS] = status;
}

void TGameConfig::InitLady(int slot, const std::string& id)
{
    LadySection& section = mLady.at(static_cast<size_t>(slot));
    section.intensityLabel = GroupLabel(1613, "Algorithm Intensity", 145, 112);
    TAppParam* doubleZero = gApplication != nullptr ? gApplication->GetParam("IS_DOUBLE_ZERO", 0x0F) : nullptr;
    const bool dz = doubleZero != nullptr && !doubleZero->IsNull() && doubleZero->AsInt(0) != 0;
    struct LadyButton {
        int x, y;
        const char* doubleZero;
        const char* singleZero;
    };
    static const LadyButton kButtons[kLadyPresets] = {
        {90, 150, "", ""},
        {250, 150, " 94.8%", " 97.3%"},
        {90, 207, " 94.3%", " 97.0%"},
        {250, 207, " 94.3% hard", " 97.0% hard"},
        {90, 264, " 93.8%", " 96.3%"},
        {250, 264, " 93.8% hard", " 96.3% hard"},
        {90, 321, " 92.8%", " 96.0%"},
        {250, 321, " 92.8% hard", " 96.0% hard"},
        {90, 378, " 92.8% very hard", " 96.0% very hard"},
    };
    const std::string target = Text(1614, "Target");
    for (int k = 0; k < kLadyPresets; ++k) {
        const LadyButton& b = kButtons[k];
        const std::string caption = k == 0 ? Text(1700, "Pure Random") : target + (dz ? b.doubleZero : b.singleZero);
        const std::string number = std::to_string(20 + k);
        TStyleConfirmButton2* button = AddConfirmButton("btn" + number, caption, b.x, b.y, 140, 54,
                                                        &GetBigButtonImages(), "[ " + number + " ]", kWhite);
        button->mPromptCaption = "Load?";
        section.presets[static_cast<size_t>(k)] = button;
    }
    section.bigPlayers = Selector(slot, id, "FUCK_BIG_PLAYERS", "0", "Big player protection", 1699,
                                  "Big Players Protection", 0, 510, 250, 150, kMaskNoGlobal);
    for (const Option& o : Options{{"OFF", 0, "00"}, {"S", 20, ""}, {"M", 40, ""}, {"L", 60, ""}, {"XL", 70, ""},
                                   {"XXL", 80, ""}})
        AddSelectorOption(section.bigPlayers, o.caption, o.value.empty() ? std::to_string(o.number) : o.value,
                          o.number);
    section.audioLabel = GroupLabel(1601, "Audio Settings", 535, 112);
    section.volume = Selector(slot, id, "PLAYBACK_VOLUME", "0", "Playback volume", 756, "Audio volume", 390, 150, 250,
                              150, kMaskAll);
    for (const Option& o : VolumeOptions())
        AddSelectorOption(section.volume, o.caption, o.value.empty() ? std::to_string(o.number) : o.value, o.number);
}

// ---- showing and hiding ----------------------------------------------------------------------------

void TGameConfig::MarkGamePreset(int slot, int index)
{
    for (size_t i = 0; i < kGamePresets; ++i)
        if (TStyleConfirmButton2* b = mWheel[static_cast<size_t>(slot)].presets[i])
            b->SetSelected(static_cast<int>(i) == index);
}

void TGameConfig::ShowGamePresetState(int slot, long stored)
{
    TStyleLabel* status = mWheel[static_cast<size_t>(slot)].labels[LABEL_PRESET_STATUS];
    if (stored >= 1 && stored <= kGamePresets) {
        MarkGamePreset(slot, static_cast<int>(stored) - 1);
        if (status != nullptr)
            status->SetText("", 0);
    } else {
        MarkGamePreset(slot, -1);
        if (status != nullptr)
            status->SetText(kCustomSettings, 0);
    }
}

void TGameConfig::OnShowBegin()
{
    InitWheels();
    const int slot = mSelectedSlot;
    const std::string id = mSlotId[static_cast<size_t>(slot)];
    if (IsWheel(slot)) {
        TAppParam* last =
            gApplication != nullptr
                ? gApplication->GetOrDefault(id, "LAST_LOADED_GAME_PRESET", "1", "Last Loaded Game Preset",
                                         "Which game preset was last loaded. It it not possible to be sure if this "
                                         "preset is still active, maybe some parameter was changed outside of this "
                                         "application.",
                                         kMaskAll, true)
                : nullptr;
        ShowGamePresetState(slot, last != nullptr ? last->AsInt(0) : 0);
        UpdateFirmwareLabel();
    } else if (IsLady(slot)) {
        // The stored lady preset is read off the draw thread; the button is marked when it is known.
        // None stored reads as preset 1; the panel writes nothing until a preset is loaded.
        auto* db = dynamic_cast<TDBManager*>(Common().dbManager);
        const uint64_t generation = mGeneration.load();
        RunOnWorker([this, db, id, generation] {
            bool known = false;
            const Parameter stored = db != nullptr ? dbparams::GetSpecificParam(*db, id, "LAST_LOADED_LADY_PRESET",
                                                                                 kPresetWaitMs, &known)
                                                   : Parameter();
            const bool none = stored.IsNull();
            const int value = none ? 1 : static_cast<int>(stored.AsInt(0));
            BackToMain(generation, [this, value] { mLastLadyPreset = value; });
        });
    }
    for (TStyleButton2* tab : mTabButtons)
        if (tab != nullptr)
            tab->SetSelected(false);
    if (TStyleButton2* tab = mTabButtons[static_cast<size_t>(slot)])
        tab->SetSelected(true);
    Refresh();
}

int TGameConfig::Refresh()
{
    // The editors show the stored values. A parameter nothing is stored for yet (a new instance's
    // setting made with its default, waiting for the store's next pass) keeps its value: a reload
    // would empty it, and the empty value would be stored.
    for (TAppParam* param : mParams) {
        if (param == nullptr)
            continue;
        if (gApplication != nullptr && gApplication->OnRequestValue(param->GetId(), param->GetName()).IsNull())
            continue;
        param->Reload();
    }
    AfterRefresh();
    return 0;
}

void TGameConfig::OnHideBegin()
{
    RestoreVolumes();
    TSetupBase::OnHideBegin();
}

// ---- per frame ---------------------------------------------------------------------------------------

void TGameConfig::logic()
{
    if (!IsShownOnScreen())
        return;
    const bool presets = HasRight(kRightPresets);
    const bool advanced = HasRight(kRightAdvanced);
    auto show = [](gcn::Widget* w, bool on) {
        if (w != nullptr && w->isVisible() != on)
            w->setVisible(on);
    };
    auto showSelector = [](TStyleSlider* s, bool on) {
        if (s != nullptr && s->isVisible() != on)
            s->SetVisibleWithCaptions(on);
    };
    auto enable = [](TStyleSlider* s, bool on) {
        if (s != nullptr && s->isEnabled() != on)
            s->SetEnabled(on);
    };
    for (int s = 0; s < kSlots; ++s) {
        const bool selected = s == mSelectedSlot;
        WheelSection& wheel = mWheel[static_cast<size_t>(s)];
        auto& rows = wheel.rows;
        showSelector(rows[DEMO_TIME], selected);
        if (TStyleSlider* gameTime = rows[GAME_TIME]) {
            enable(gameTime, advanced);
            const bool changeable = gameTime->isEnabled() && gameTime->isVisible();
            for (int r : {GAME_TIME_RANDOM, BALL_OUT_TIME})
                enable(rows[static_cast<size_t>(r)], changeable);
            for (int r = BLOW_AT_LAST_WIN_NUMBER; r <= MOTOR_SPEED_BETS_CLOSED_1; ++r)
                enable(rows[static_cast<size_t>(r)], changeable);
            showSelector(gameTime, selected && (presets || advanced));
            const bool timing = gameTime->IsDrawable();
            for (int r : {GAME_TIME_RANDOM, BALL_OUT_TIME, BETS_OPEN_MODE})
                showSelector(rows[static_cast<size_t>(r)], timing);
        }
        if (TStyleSlider* blower = rows[BLOW_AT_LAST_WIN_NUMBER]) {
            showSelector(blower, selected && presets);
            const bool shown = blower->IsDrawable();
            for (int r = BLOW_TIMES_PRESET; r <= MOTOR_SPEED_BETS_CLOSED_1; ++r)
                showSelector(rows[static_cast<size_t>(r)], shown);
        }
        if (wheel.labels[LABEL_AUDIO] != nullptr) {
            showSelector(rows[PLAYBACK_VOLUME], selected);
            show(wheel.labels[LABEL_AUDIO], selected);
            showSelector(rows[AUDIO_LANG], selected);
            showSelector(rows[PLAYBACK_VOICE_VERSION_INDEX], selected);
        }
        for (int l : {LABEL_DURATION, LABEL_BLOWER, LABEL_SPEED, LABEL_PRESET_STATUS})
            show(wheel.labels[static_cast<size_t>(l)], selected);
        for (TStyleConfirmButton2* b : wheel.presets) {
            show(b, selected && presets);
            if (b != nullptr && !b->isVisible() && b->IsArmed())
                b->Disarm();   // a first press never counts towards a later confirmation
        }
        LadySection& lady = mLady[static_cast<size_t>(s)];
        for (size_t k = 0; k < kLadyPresets; ++k)
            if (TStyleConfirmButton2* b = lady.presets[k]) {
                show(b, selected && presets);
                b->SetSelected(static_cast<int>(k) == mLastLadyPreset);
                if (!b->isVisible() && b->IsArmed())
                    b->Disarm();
            }
        showSelector(lady.bigPlayers, selected);
        if (lady.audioLabel != nullptr) {
            showSelector(lady.volume, selected);
            show(lady.audioLabel, selected);
        }
        show(lady.intensityLabel, selected);
    }
    TSetupBase::logic();
}

// ---- buttons -----------------------------------------------------------------------------------------

void TGameConfig::action(const gcn::ActionEvent& event)
{
    if (!IsShownOnScreen())
        return;
    const std::string& id = event.getId();
    const int slot = mSelectedSlot;
    const bool numbered = id.size() == 5 && id.compare(0, 3, "btn") == 0 && id[4] >= '0' && id[4] <= '9';
    // The tab of slot 9 shares "btn10" with the first game preset: its own touch selects the tab.
    const bool tenthTab = id == "btn10" && mTabButtons[kSlots - 1] != nullptr && event.getSource() == mTabButtons[kSlots - 1];
    if (numbered && id[3] == '1' && id[4] <= '5' && IsWheel(slot) && !tenthTab) {
        OnGamePreset(slot, id[4] - '0', event);
        return;
    }
    if (numbered && id[3] == '2' && id[4] <= '8' && IsLady(slot)) {
        OnLadyPreset(slot, id[4] - '0', event);
        return;
    }
    SelectTab(id, event.getSource());
    TSetupBase::action(event);
}

void TGameConfig::SelectTab(const std::string& id, const gcn::Widget* /*source*/)
{
    // The press-twice buttons' own steps ("btn10_PRESS1", ...) pass through here too: they are no
    // tab press and leave the marks as they are.
    if (id.find("_PRESS") != std::string::npos)
        return;
    for (int m = 0; m < kSlots; ++m) {
        TStyleButton2* tab = mTabButtons[static_cast<size_t>(m)];
        if (tab == nullptr)
            continue;
        tab->SetSelected(false);
        if (id == "btn" + std::to_string(m + 1)) {
            tab->SetSelected(true);
            mSelectedSlot = m;
            UpdateFirmwareLabel();
            logic();
        }
    }
}

void TGameConfig::OnGamePreset(int slot, int index, const gcn::ActionEvent& event)
{
    TStyleConfirmButton2* button = mWheel[static_cast<size_t>(slot)].presets[static_cast<size_t>(index)];
    if (button == nullptr || !button->isVisible())
        return;
    if (event.getSource() != button) {
        // A player key standing for the button: it arms the button as a first touch would.
        if (button->IsActive())
            button->action(gcn::ActionEvent(button, button->GetOwnActionId()));
        return;
    }
    if (!IsAttendantIn() || !HasRight(kRightPresets)) {
        Logf(LOG_WARN, 0, "Game configuration: preset %d refused: no attendant key with the presets right",
             index + 1);
        return;
    }
    const std::string command = "/WheelHost/Presets/game_preset" + std::to_string(index + 1) + ".sh";
    MasterLinkPtr link = CurrentLink();
    std::weak_ptr<bool> alive = mAlive;
    RunOnWorker([this, link, command, alive] {
        whclient_RunScript(link.get(), command, kPresetWaitMs);
        // The editors show what the preset set once the master has had its time.
        if (gApplication != nullptr)
            gApplication->Defer(
                [this, alive] {
                    if (!alive.expired() && *alive.lock())
                        QueueRefresh();
                },
                true);
    });
    MarkGamePreset(slot, index);
    const std::string& id = mSlotId[static_cast<size_t>(slot)];
    if (auto* db = dynamic_cast<TDBManager*>(Common().dbManager); db != nullptr && gApplication != nullptr)
        dbparams::SetSpecificParam(*db, gApplication->IdForDomain(4, id),
                                   dbparams::ChangerText(gApplication->GetAppId(), menushell::AttendantAuthor()),
                                   "LAST_LOADED_GAME_PRESET", std::to_string(index + 1), "", "", true);
    if (TStyleLabel* status = mWheel[static_cast<size_t>(slot)].labels[LABEL_PRESET_STATUS])
        status->SetText("", 0);
}

void TGameConfig::OnLadyPreset(int slot, int index, const gcn::ActionEvent& event)
{
    TStyleConfirmButton2* button = mLady[static_cast<size_t>(slot)].presets[static_cast<size_t>(index)];
    if (button == nullptr || !button->isVisible() || index == mLastLadyPreset)
        return;
    if (event.getSource() != button) {
        if (button->IsActive())
            button->action(gcn::ActionEvent(button, button->GetOwnActionId()));
        return;
    }
    if (!IsAttendantIn() || !HasRight(kRightPresets)) {
        Logf(LOG_WARN, 0, "Game configuration: lady preset %d refused: no attendant key with the presets right",
             index);
        return;
    }
    button->SetSelected(true);
    const std::string& id = mSlotId[static_cast<size_t>(slot)];
    if (auto* db = dynamic_cast<TDBManager*>(Common().dbManager); db != nullptr && gApplication != nullptr)
        dbparams::SetSpecificParam(*db, gApplication->IdForDomain(4, id),
                                   dbparams::ChangerText(gApplication->GetAppId(), menushell::AttendantAuthor()),
                                   "LAST_LOADED_LADY_PRESET", std::to_string(index), "", "", true);
    mLastLadyPreset = index;
    ShowMessage(Text(738, "PARAMETERS SAVED!"), Text(734, "They will become active in next game."), "", 2000);
}

void TGameConfig::QueueRefresh()
{
    if (gApplication == nullptr)
        return;
    RestartKeptTask(mpRefreshTask, [this] {
        return new wsfwk_sdl2::TtthMember<TGameConfig, int>(this, &TGameConfig::Refresh, kRefreshDelayMs,
                                                            TTimedTaskHandler::MODE_KEPT, "TGameConfig::Refresh, 500");
    });
}

// ---- saving ------------------------------------------------------------------------------------------

std::string TGameConfig::Validate(const std::string& /*domainId*/)
{
    const int slot = mSelectedSlot;
    if (!IsWheel(slot))
        return "";
    for (TAppParam* param : mParams) {
        if (param == nullptr || !param->IsStoredValueChanged())
            continue;
        param->Save(TAppParam::SAVE_NOT_LOGGED);
        if (gApplication != nullptr)
            gApplication->CreateParam(gApplication->IdForDomain(4, mSlotId[static_cast<size_t>(slot)]),
                                      "LAST_LOADED_GAME_PRESET", "0", true, "", "", true);
        ShowGamePresetState(slot, 0);
        break;
    }
    return "";
}

void TGameConfig::AfterSaveData(const std::string& /*domainId*/)
{
    ShowMessage(Text(738, "PARAMETERS SAVED!"), Text(734, "They will become active in next game."), "", 2000);
    // Every online instance gets the volume its selector shows.
    std::vector<VolumeSend> sends;
    if (TRNGManager* registry = Registry()) {
        const std::vector<RNGDataPtr> entries = registry->GetRNGs();
        for (size_t p = 0; p < entries.size() && p < static_cast<size_t>(kSlots); ++p) {
            if (mSlotId[p].empty() || mSlotId[p] != entries[p]->GetId() || !Online(entries[p]))
                continue;
            const std::string type = entries[p]->GetType();
            if (type == "WHEEL" && mWheel[p].rows[PLAYBACK_VOLUME] != nullptr)
                sends.push_back({entries[p]->GetLink(), false, VolumeOf(static_cast<int>(p)), false});
            else if (type == "LADY" && mLady[p].volume != nullptr)
                sends.push_back({entries[p]->GetLink(), true, VolumeOf(static_cast<int>(p)), false});
        }
    }
    SendVolumes(std::move(sends));
    auto* client = dynamic_cast<TAnyGameClient*>(Common().gameClient);
    if (client != nullptr && client->IsGameInError())
        return;
    const int mode = HasRight(kRightContinueConfirm) ? 2 : 1;
    MasterLinkPtr link = CurrentLink();
    RunOnWorker([link, mode] {
        whclient_GameContinue(link.get(), mode);
        Logf(kLogLevel, 0, "GAME_CONTINUE signal sent to wheelhost - from TGameConfig::AfterSaveData.");
    });
}

// ---- firmware line -------------------------------------------------------------------------------------

void TGameConfig::UpdateFirmwareLabel()
{
    if (!IsWheel(mSelectedSlot)) {
        ++mFirmwareQuery;   // an answer still on its way is for another tab
        mpFirmwareLabel->SetText("", 0);
        return;
    }
    char command[1024];
    std::snprintf(command, sizeof command, "/bin/echo -n `/bin/cat %s`", kFirmwareFile);
    MasterLinkPtr link = CurrentLink();
    const uint64_t query = ++mFirmwareQuery;   // only the latest query writes the line
    RunOnWorker([this, link, cmd = std::string(command), query] {
        const std::string answer = whclient_RunScript(link.get(), cmd, kFirmwareWaitMs);
        BackToMain(mGeneration.load(), [this, answer, query] {
            if (query != mFirmwareQuery)
                return;
            mpFirmwareLabel->SetText(answer == "!NoData!" ? "Control Board Firmware ver.: Unknown"
                                                          : "Control Board Firmware " + answer,
                                     0);
        });
    });
}

// ---- volumes -------------------------------------------------------------------------------------------

int TGameConfig::WheelVolumeLevel(int position, int optionNumber)
{
    if (position >= 0 && position < 16 && kVolumeOptions[position] == optionNumber)
        return kWheelLevels[position];
    return std::clamp(optionNumber, 0, 100);
}

std::string TGameConfig::ScriptDirectory()
{
    TAppParam* dir = gApplication != nullptr ? gApplication->GetParam("WorkingDir", 0x0F) : nullptr;
    std::string path = dir != nullptr && !dir->IsNull() ? dir->AsString() : "";
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return IsPlainAbsolutePath(path) ? path : "";
}

int TGameConfig::VolumeOf(int slot) const
{
    const size_t s = static_cast<size_t>(slot);
    if (TStyleSlider* wheel = mWheel[s].rows[PLAYBACK_VOLUME])
        return WheelVolumeLevel(wheel->GetValue(), wheel->GetSelectedId());
    if (TStyleSlider* lady = mLady[s].volume)
        return std::clamp(lady->GetSelectedId(), 0, 100);
    return 0;
}

void TGameConfig::SendVolumes(std::vector<VolumeSend> sends)
{
    if (sends.empty())
        return;
    const std::string dir = ScriptDirectory();
    if (dir.empty()) {
        Logf(LOG_WARN, 0, "Game configuration: \"WorkingDir\" is no plain absolute path, no volume sent");
        return;
    }
    RunOnWorker([dir, sends = std::move(sends)] {
        for (const VolumeSend& send : sends) {
            const std::string level = std::to_string(send.level);
            if (send.lady) {
                whclient_RunScriptUbuntu(send.link.get(), dir + "/set_audio_volume_lady.sh " + level + " &>/dev/null",
                                         kVolumeWaitMs);
                if (send.testSound)
                    whclient_RunScript(send.link.get(), kLadyTestSound, 0);
            } else {
                whclient_RunScript(send.link.get(), dir + "/set_audio_volume_wheel.sh " + level + " &>/dev/null",
                                   kVolumeWaitMs);
                if (send.testSound)
                    whclient_RunScript(send.link.get(), kWheelTestSound, 0);
            }
        }
    });
}

void TGameConfig::ScheduleVolumeTask(int slot)
{
    if (slot < 0 || slot >= kSlots || gApplication == nullptr)
        return;
    mVolumeSlot = slot;
    mVolumeId = mSlotId[static_cast<size_t>(slot)];
    RestartKeptTask(mpVolumeTask, [this] {
        return new wsfwk_sdl2::TtthMember<TGameConfig, void>(this, &TGameConfig::OnVolumeTask, kVolumeDelayMs,
                                                             TTimedTaskHandler::MODE_KEPT,
                                                             "TGameConfig::OnVolumeTask, 1000");
    });
}

bool TGameConfig::IsVolumeTaskPending() const
{
    return mpVolumeTask != nullptr && mpVolumeTask->IsActive() &&
           mpVolumeTask->GetRunCount() < mpVolumeTask->GetRepeatCount();
}

void TGameConfig::OnVolumeTask()
{
    const int slot = mVolumeSlot;
    const std::string id = mVolumeId;
    mVolumeSlot = -1;
    // The instance whose selector started the task, if it still holds its slot.
    if (slot < 0 || id.empty() || mSlotId[static_cast<size_t>(slot)] != id)
        return;
    TRNGManager* registry = Registry();
    if (registry == nullptr)
        return;
    for (const RNGDataPtr& entry : registry->GetRNGs()) {
        if (entry->GetId() != id || !Online(entry))
            continue;
        const std::string type = entry->GetType();
        if (type == "WHEEL" && mWheel[static_cast<size_t>(slot)].rows[PLAYBACK_VOLUME] != nullptr)
            SendVolumes({{entry->GetLink(), false, VolumeOf(slot), true}});
        else if (type == "LADY" && mLady[static_cast<size_t>(slot)].volume != nullptr)
            SendVolumes({{entry->GetLink(), true, VolumeOf(slot), true}});
        else
            continue;
        return;
    }
}

void TGameConfig::RestoreVolumes()
{
    TRNGManager* registry = Registry();
    auto* db = dynamic_cast<TDBManager*>(Common().dbManager);
    if (registry == nullptr)
        return;
    struct Restore {
        int slot;
        std::string id;
        bool lady;
        MasterLinkPtr link;
    };
    std::vector<Restore> restores;
    const std::vector<RNGDataPtr> entries = registry->GetRNGs();
    for (size_t p = 0; p < entries.size() && p < static_cast<size_t>(kSlots); ++p) {
        if (mSlotId[p].empty() || mSlotId[p] != entries[p]->GetId() || !Online(entries[p]))
            continue;
        const std::string type = entries[p]->GetType();
        if (type == "WHEEL" && mWheel[p].rows[PLAYBACK_VOLUME] != nullptr)
            restores.push_back({static_cast<int>(p), mSlotId[p], false, entries[p]->GetLink()});
        else if (type == "LADY" && mLady[p].volume != nullptr)
            restores.push_back({static_cast<int>(p), mSlotId[p], true, entries[p]->GetLink()});
    }
    if (restores.empty())
        return;
    const std::string dir = ScriptDirectory();
    if (dir.empty())
        Logf(LOG_WARN, 0, "Game configuration: \"WorkingDir\" is no plain absolute path, no volume restored");
    const uint64_t generation = mGeneration.load();
    // The stored values are read and sent by the worker; the selectors follow on the main loop.
    RunOnWorker([this, db, dir, restores, generation] {
        std::vector<std::pair<int, int>> selected;   // slot, stored number
        for (const Restore& r : restores) {
            Parameter stored =
                db != nullptr ? dbparams::GetSpecificParam(*db, r.id, "PLAYBACK_VOLUME", kPresetWaitMs) : Parameter();
            const int v = stored.IsNull() ? 100 : static_cast<int>(stored.AsInt(0));
            selected.emplace_back(r.slot, v);
            if (dir.empty())
                continue;
            if (r.lady) {
                whclient_RunScriptUbuntu(r.link.get(),
                                         dir + "/set_audio_volume_lady.sh " + std::to_string(std::clamp(v, 0, 100)) +
                                             " &>/dev/null",
                                         kVolumeWaitMs);
            } else {
                const int* at = std::find(std::begin(kVolumeOptions), std::end(kVolumeOptions), v);
                const int position = at == std::end(kVolumeOptions) ? -1 : static_cast<int>(at - kVolumeOptions);
                whclient_RunScript(r.link.get(),
                                   dir + "/set_audio_volume_wheel.sh " + std::to_string(WheelVolumeLevel(position, v)) +
                                       " &>/dev/null",
                                   kVolumeWaitMs);
            }
        }
        BackToMain(generation, [this, selected] {
            for (const auto& [slot, v] : selected) {
                const size_t s = static_cast<size_t>(slot);
                if (TStyleSlider* wheel = mWheel[s].rows[PLAYBACK_VOLUME])
                    wheel->SelectValue(std::to_string(v), v);
                else if (TStyleSlider* lady = mLady[s].volume)
                    lady->SelectValue(std::to_string(v), v);
            }
        });
    });
}

// ---- the worker ----------------------------------------------------------------------------------------

void TGameConfig::RunOnWorker(std::function<void()> job)
{
    ++mPending;
    {
        std::lock_guard<std::mutex> lock(mJobsMutex);
        mJobs.push_back(std::move(job));
    }
    mJobsWake.notify_one();
}

void TGameConfig::BackToMain(uint64_t generation, std::function<void()> call)
{
    if (gApplication == nullptr)
        return;
    std::weak_ptr<bool> alive = mAlive;
    gApplication->Defer(
        [this, alive, generation, call = std::move(call)] {
            if (!alive.expired() && *alive.lock() && generation == mGeneration.load())
                call();
        },
        true);
}

void TGameConfig::WorkerLoop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mJobsMutex);
            mJobsWake.wait(lock, [this] { return mStopping || !mJobs.empty(); });
            if (mStopping)
                return;
            job = std::move(mJobs.front());
            mJobs.pop_front();
        }
        job();
        // After whatever the job handed to the main loop: the job counts as done there.
        std::weak_ptr<bool> alive = mAlive;
        if (gApplication != nullptr)
            gApplication->Defer(
                [this, alive] {
                    if (!alive.expired() && *alive.lock())
                        --mPending;
                },
                true);
        else
            --mPending;
    }
}
