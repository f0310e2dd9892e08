#pragma once
// The ZRN1 deck's keys by name, for "tap NAME KEY" and the other key commands: the cabinet's function
// keys ("pay", "lock", "chip", ...) and the board's fields ("n17", "red", "1st12", "col1", ...), each
// the raw key number whose place the station's ZRN1 key map gives that function or field.
#include <optional>
#include <string>
#include <vector>

namespace devicesim {

struct NamedKey {
    std::string name;
    int raw;          // the deck's key number, 0..255
    std::string is;   // what the station takes it for
};

// Every named key, function keys first.
const std::vector<NamedKey>& Zrn1NamedKeys();
// The raw key of a name; none for a name the deck has no key for.
std::optional<int> Zrn1Key(const std::string& name);

} // namespace devicesim
