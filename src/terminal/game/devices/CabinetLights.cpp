/*
 * Builds the cabinet's light tables and hands them to three output channels by posting actions.
 * The phase tables are filled in place before main starts and are exposed through const
 * references, so a later BuildLightEffects changes what the references show but posts nothing by
 * itself. The Set functions at the end each keep their own LightSender, which compares a table's
 * content with its last request and posts the address only on a difference. RunPwmTask is separate
 * from this path: it registers the three PWM maxima as parameters and reads them.
 */
#include "game/devices/CabinetLights.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"
#include "game/GameServices.h"

namespace devices {

namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kOrangeRed{255, 60, 0};
constexpr Rgb kAmber{255, 120, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kCyan{0, 255, 255};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kMagenta{255, 0, 200};
constexpr Rgb kBlack{0, 0, 0};

LightTable BuildStartup()
{
    LightTable t{};
    const Rgb colours[] = {kRed, kAmber, kGreen, kCyan, kBlue, kMagenta, kRed};
    for (int i = 0; i < 7; ++i) {
        // The two red steps at the ends run 35 each, half of the 70 the other colours get, so
        // together they last as long as one of those.
        const bool edge = i == 0 || i == 6;
        t[static_cast<size_t>(i)] = MakeLightStep(colours[i], 60, 100, edge ? 35 : 70, edge ? 15 : 35);
    }
    t[7] = MakeLightStep(kBlack, 100, 100, 0, 0);
    return t;
}

const LightTable gStartup = BuildStartup();

LightTable gBetsOpen{};
LightTable gBetsClosed{};
LightTable gCalculatingWins{};
LightTable gRaravizeError{};

// A pulse of the colour: on, on with a slide, dimmed, then the closing black step.
void FillPulse(LightTable& table, Rgb colour, uint8_t time, uint8_t slide)
{
    // Clearing first leaves no steps of an earlier fill behind the new ones when the effects are
    // built again.
    table = LightTable{};
    table[0] = MakeLightStep(colour, 100, 100, time, 0);
    table[1] = MakeLightStep(colour, 100, 100, time, slide);
    // Dimming scales each channel: at 30 percent, orange-red 255, 60, 0 becomes 77, 18, 0.
    table[2] = MakeLightStep(colour, 30, 100, time, slide);
    table[3] = MakeLightStep(kBlack, 100, 100, 0, 0);
}

// The initialiser exists for its call, which fills the four tables before main. It stays below
// them because objects in one source file are initialised from top to bottom.
const bool gBuilt = (BuildLightEffects(), true);

} // namespace

const LightTable& StartupIllumination = gStartup;
// Time 255 already makes the first step the last one, so comparing and remembering stop there.
const LightTable DefaultButtonTable = {LightStep{0, 0, 255, 255, 10, 0}, LightStep{}};

const LightTable& BetsOpenLight = gBetsOpen;
const LightTable& BetsClosedLight = gBetsClosed;
const LightTable& CalculatingWinsLight = gCalculatingWins;
const LightTable& RaravizeErrorLight = gRaravizeError;

LightStep MakeLightStep(Rgb colour, int brightness, int saturation, uint8_t time, uint8_t slide)
{
    // The exponent 0.3 keeps colours strong at middling saturation: 50 percent gives f = 0.81, so
    // a channel of 0 rises only to 48 at full brightness. Percentages from 0 to 100 keep every
    // channel within a byte.
    const float f = static_cast<float>(std::pow(static_cast<double>(saturation) / 100.0, 0.3));
    const float b = static_cast<float>(brightness) / 100.0f;
    auto channel = [&](uint8_t c) {
        const float v = (255.0f * (1.0f - f) + static_cast<float>(c) * f) * b;
        return static_cast<uint8_t>(static_cast<long>(std::lround(v)) & 0xFF);
    };
    LightStep step;
    step.red = channel(colour.r);
    step.green = channel(colour.g);
    step.blue = channel(colour.b);
    step.time = time;
    step.slide = slide;
    return step;
}

bool SameLightTable(const LightTable& a, const LightTable& b)
{
    for (int i = 0; i < kLightTableSteps; ++i) {
        // The step is compared before the end test, so a difference in the last step itself still
        // counts. Equal steps end together, which is why testing a alone is enough.
        if (!(a[i] == b[i])) return false;
        if (a[i].IsLast()) return true;
    }
    return true;
}

bool LightSender::Send(const LightTable* table)
{
    if (!table || SameLightTable(*table, mRemembered)) return false;
    for (int i = 0; i < kLightTableSteps; ++i) {
        // The content is copied, not the pointer, so a table refilled at the same address is
        // noticed as new.
        mRemembered[i] = (*table)[i];
        if ((*table)[i].IsLast()) break;
    }
    if (gApplication)
        gApplication->PostAction(mAction, const_cast<LightTable*>(table), wsfwk_sdl2::AHT_ANY);
    return true;
}

void RunPwmTask(wsfwk_sdl2::TAppModule* dbManager, uint8_t (&pwm)[3])
{
    static const char* const kText =
        "Maximum voltage, parameter in range of 0-255, defines maximum value to be applied to PWM %s channel. PWM "
        "values in range 0-*255 will be normalized to this maximum value.";
    struct Row {
        const char* key;
        const char* def;
        const char* caption;
        const char* channel;
    };
    static const Row kRows[3] = {
        {"BRXV6_ILLUMINATION_MAX_PWM", "100", "Illumination MAX PWM", "RGB"},
        {"BRXV6_SEMAPHORE_MAX_PWM", "100", "Semaphore MAX PWM", "semaphore"},
        {"BRXV6_BUTTON_LIGHTS_MAX_PWM", "75", "ButtonLights MAX PWM", "button"},
    };
    auto registerAll = [&pwm] {
        for (int i = 0; i < 3; ++i) {
            char description[256];
            std::snprintf(description, sizeof description, kText, kRows[i].channel);
            wsfwk_sdl2::TAppParam* p =
                game::GetOrSet(kRows[i].key, kRows[i].def, kRows[i].caption, description, game::kReadAllStoreGlobal, true);
            // The cast keeps the low byte without clamping: a setting of 300 would arrive as 44.
            pwm[i] = static_cast<uint8_t>(p ? p->AsInt(std::atoi(kRows[i].def)) : std::atoi(kRows[i].def));
        }
    };
    // A null pointer fails the cast as well and takes the direct path below.
    if (auto* db = dynamic_cast<TDBManager*>(dbManager)) {
        db->ExecuteSync<TGameDBSrv>(
            [&registerAll](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) { registerAll(); });
    } else {
        registerAll();
    }
}

void BuildLightEffects()
{
    FillPulse(gBetsOpen, kGreen, 20, 15);
    FillPulse(gBetsClosed, kRed, 20, 15);
    FillPulse(gCalculatingWins, kOrangeRed, 20, 15);
    FillPulse(gRaravizeError, kRed, 5, 2);
}

} // namespace devices

bool SetRGBIllumination(const devices::LightTable* table, const std::string& /*label*/)
{
    // Being static, the sender's memory is shared by all callers of this channel and lasts between
    // calls.
    static devices::LightSender sender("SetRGBIllumination");
    return sender.Send(table);
}

bool SetRGBSemaphore(const devices::LightTable* table)
{
    static devices::LightSender sender("SetRGBSemaphore");
    return sender.Send(table);
}

bool SetButtonsPWM(const devices::LightTable* table)
{
    static devices::LightSender sender("SetButtonsPWM");
    return sender.Send(table);
}
