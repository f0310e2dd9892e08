#pragma once
// The X server configuration text that carries a touch calibration: one InputClass section per
// touch device, matched by its product name, with the matrix property as an option. A name that
// could change the file's meaning (a double quote, a backslash, a control character) or an empty
// one never reaches the text: that device is matched by its id number instead.
#include <map>
#include <string>

namespace galax {

// Whether the name may stand between double quotes in the configuration.
bool SafeProductName(const std::string& name);

std::string XorgCalibrationText(const std::map<long, std::string>& devices, const float (&matrix)[9],
                                const char* property);

} // namespace galax
