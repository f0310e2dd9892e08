#include "game/devices/CabinetLights.h"

#include <cmath>

#include "fwk/app/TApplication.h"

namespace devices {

namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kOrangeRed{255, 60, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlack{0, 0, 0};

LightTable gBetsOpen{};
LightTable gBetsClosed{};
LightTable gCalculatingWins{};
LightTable gRaravizeError{};

// A pulse of the colour: on, on with a slide, dimmed, then the closing black step.
void FillPulse(LightTable& table, Rgb colour, uint8_t time, uint8_t slide)
{
    table = LightTable{};
    table[0] = MakeLightStep(colour, 100, 100, time, 0);
    table[1] = MakeLightStep(colour, 100, 100, time, slide);
    table[2] = MakeLightStep(colour, 30, 100, time, slide);
    table[3] = MakeLightStep(kBlack, 100, 100, 0, 0);
}

const bool gBuilt = (BuildLightEffects(), true);

} // namespace

const LightTable& BetsOpenLight = gBetsOpen;
const LightTable& BetsClosedLight = gBetsClosed;
const LightTable& CalculatingWinsLight = gCalculatingWins;
const LightTable& RaravizeErrorLight = gRaravizeError;

LightStep MakeLightStep(Rgb colour, int brightness, int saturation, uint8_t time, uint8_t slide)
{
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
        if (!(a[i] == b[i])) return false;
        if (a[i].IsLast()) return true;
    }
    return true;
}

bool LightSender::Send(const LightTable* table)
{
    if (!table || SameLightTable(*table, mRemembered)) return false;
    for (int i = 0; i < kLightTableSteps; ++i) {
        mRemembered[i] = (*table)[i];
        if ((*table)[i].IsLast()) break;
    }
    if (gApplication)
        gApplication->PostAction(mAction, const_cast<LightTable*>(table), wsfwk_sdl2::AHT_ANY);
    return true;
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
    static devices::LightSender sender("SetRGBIllumination");
    return sender.Send(table);
}
