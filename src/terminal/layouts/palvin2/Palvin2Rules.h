#pragma once
// The PALVIN2 bottom panel's pure rules: what its settings become (font sizes, the promo's frame
// delay, the lateral width), where the live video comes from, how a caption is cut into lines, what
// a chip button shows and where the jackpot pots and level markers sit. No widget, no module: the
// panel and its tests call them alike.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace palvin2 {

// A font size setting: a whole number from 5 to 100, else the default (warned once by the caller).
struct SettingValue {
    int64_t value = 0;
    bool usedDefault = false;
};
SettingValue FontSize(const std::string& text, int64_t def);
// "SPRITE_PROMO_DELAY" is a frame rate: 1000 / value milliseconds a frame; 0 or below counts as 40.
SettingValue PromoFrameRate(int64_t value);
double PromoFrameDelayMs(int64_t framesPerSecond);
// "LATERAL_BET_MAX_WIDTH" within 0 .. 10.
int LateralWidth(int64_t value);

// Where the wheel's video comes from.
struct VideoSource {
    enum class Kind { None, Stream, File, Refused };
    Kind kind = Kind::None;
    std::string source;   // the stream's address or the file's whole path
};
// A text with a scheme ("http://", "https://", "rtsp://") is a stream; any other text a file below
// the resource directory (no absolute path, no "..", no way out by a link); empty: none.
VideoSource ClassifyVideoSource(const std::string& text, const std::string& resourceDir);
// The address with any user and password taken out, for a log line.
std::string AddressForLog(const std::string& address);

// Cut at the first blank: before it, and all after it (further blanks kept); no blank: whole.
std::pair<std::string, std::string> SplitCaption(const std::string& text);

// A chip button's face for a chip value of the stake.
struct ChipFace {
    std::string line1;
    std::string line2;
    bool twoLines = false;
    int captionShiftY = 0;
    enum class Font { AppFont18, Bold25, NumbersHistory32 } font = Font::NumbersHistory32;
};
ChipFace ChipFaceFor(int index, int64_t value);

// The pot displays and level markers of the jackpot area for the number of enabled levels, in
// screen pixels (the area at jx, jy).
struct Box {
    int x, y, w, h;
};
struct JackpotPlaces {
    std::vector<Box> pots;      // gold, silver, bronze
    std::vector<Box> markers;   // 20 x 14
};
JackpotPlaces JackpotPlacesFor(int enabledLevels, int jx, int jy);

// The presets button's caption takes the smaller font above this many bytes.
constexpr size_t kPresetsLongCaption = 8;

} // namespace palvin2
