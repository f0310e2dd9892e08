#pragma once
// The demo artwork the build generates (tools/asset-gen) for the tests.
#include <string>

namespace guitest {

// <build>/resources, without a trailing separator.
std::string GeneratedResourceDir();
// Points MyUtils::SetResourcePath at the generated directory (with its trailing separator).
void UseGeneratedResources();
// A layout key's own resource folder (<build>/resources/layouts/<KEY>: its skins and links to the
// shared files), without a trailing separator; "" for a key the generator does not know.
std::string LayoutResourceDir(const std::string& key);
// Points MyUtils::SetResourcePath at the key's folder; false (nothing changed) for an unknown key.
bool UseLayoutResources(const std::string& key);

} // namespace guitest
