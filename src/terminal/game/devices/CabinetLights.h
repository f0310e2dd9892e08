#pragma once
// Cabinet light tables: short sequences of coloured steps that the I/O board plays on its own
// until it gets another table. The game states ask for the cabinet illumination of their phase
// through SetRGBIllumination; the device module that drives the board handles the action
// "SetRGBIllumination" (value: the table's address) on the main thread.
#include <array>
#include <cstdint>
#include <string>

namespace wsfwk_sdl2 {
class TAppModule;
}

namespace devices {

// One step, sent to the board byte for byte in this order.
struct LightStep {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t time = 0;    // length of the step; 0 and 255 mark the table's last step
    uint8_t slide = 0;
    uint8_t extra = 0;

    bool IsLast() const { return time == 0 || time == 255; }
    bool operator==(const LightStep& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && time == o.time && slide == o.slide &&
               extra == o.extra;
    }
};
static_assert(sizeof(LightStep) == 6, "a light step is six bytes on the wire");

constexpr int kLightTableSteps = 20;
// Up to 20 steps; the table ends with its first last step, whatever lies behind it is never read.
using LightTable = std::array<LightStep, kLightTableSteps>;

struct Rgb {
    uint8_t r, g, b;
};

// A step of the colour at a brightness and a saturation in percent: every channel is pulled
// towards white by the saturation, then scaled by the brightness.
LightStep MakeLightStep(Rgb colour, int brightness, int saturation, uint8_t time, uint8_t slide);

// True when the two tables are the same up to and including the first last step of the first
// (at most 20 steps compared).
bool SameLightTable(const LightTable& a, const LightTable& b);

// Posts a channel's action with a table's address when the table differs from the one it posted
// last (remembered through its last step). Main thread.
class LightSender {
public:
    explicit LightSender(std::string action) : mAction(std::move(action)) {}
    // true when it posted.
    bool Send(const LightTable* table);
    const LightTable& Remembered() const { return mRemembered; }

private:
    std::string mAction;
    LightTable mRemembered{};
};

// The illumination tables of the game phases: open betting, closed betting, the win
// calculation and roulette errors (fixed colours for now).
extern const LightTable& BetsOpenLight;
extern const LightTable& BetsClosedLight;
extern const LightTable& CalculatingWinsLight;
extern const LightTable& RaravizeErrorLight;

// The start-up illumination (a colour round at brightness 60), built when the program starts; the
// system devices module posts it straight on the action bus when it loads the BrexaV6 board.
extern const LightTable& StartupIllumination;
// The default button-lamp table: one steady step of lamp value 255, then an all-zero step.
extern const LightTable DefaultButtonTable;

// The PWM maxima of the BrexaV6 board's illumination, tower light and button lamps: a database
// task (the caller waits) registers "BRXV6_ILLUMINATION_MAX_PWM", "BRXV6_SEMAPHORE_MAX_PWM" and
// "BRXV6_BUTTON_LIGHTS_MAX_PWM" and writes the low byte of each into pwm[0..2], in that order.
// Without a database manager the parameters are registered on the calling thread.
void RunPwmTask(wsfwk_sdl2::TAppModule* dbManager, uint8_t (&pwm)[3]);

// Fills the four phase tables above with their effects ("BetsOpen", "BetsClosed",
// "CalculatingWins", "RaravizeError"). Runs once before main; the cabinet devices call it again
// when they build the effects from their settings.
void BuildLightEffects();

} // namespace devices

// Asks the cabinet for an illumination table: posts "SetRGBIllumination" (every queue, value: the
// table's address) when the table differs from the one asked for last. The label names the
// effect for the caller's logs and takes no part in what is sent; a null table does nothing.
// Main thread. true when it posted.
bool SetRGBIllumination(const devices::LightTable* table, const std::string& label);
// The same for the tower light: posts "SetRGBSemaphore". Main thread.
bool SetRGBSemaphore(const devices::LightTable* table);
// The same for the button lamps: posts "SetButtonsPWM". Main thread.
bool SetButtonsPWM(const devices::LightTable* table);
