/*
 * Writes X server configuration text, one InputClass section per device, all with the same nine
 * matrix values; no devices give an empty text.
 */
#include "drv/input/codec/XorgCalibrationText.h"

#include <cstdio>

namespace galax {

bool SafeProductName(const std::string& name)
{
    if (name.empty()) return false;
    // Such characters would end or garble the quoted string. Unsigned, so that bytes from 0x80 up,
    // as in UTF-8, don't count as control characters.
    for (unsigned char c : name)
        if (c == '"' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

std::string XorgCalibrationText(const std::map<long, std::string>& devices, const float (&m)[9], const char* property)
{
    char option[2000];
    std::snprintf(option, sizeof option, "\tOption\t\t\"%s\"\t\"%f %f %f %f %f %f %f %f %f\"\n", property, double(m[0]),
                  double(m[1]), double(m[2]), double(m[3]), double(m[4]), double(m[5]), double(m[6]), double(m[7]),
                  double(m[8]));
    std::string text;
    for (const auto& [id, name] : devices) {
        text += "\n";
        text += "Section \"InputClass\"\n";
        text += "\tIdentifier\t\"calibration\"\n";
        // A name that can't be quoted is replaced by the device's id.
        text += "\tMatchProduct\t\"" + (SafeProductName(name) ? name : std::to_string(id)) + "\"\n";
        text += option;
        text += "EndSection\n\n";
    }
    return text;
}

} // namespace galax
