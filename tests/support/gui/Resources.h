#pragma once
// The demo artwork the build generates (tools/asset-gen) for the tests.
#include <string>

namespace guitest {

// <build>/resources, without a trailing separator.
std::string GeneratedResourceDir();
// Points MyUtils::SetResourcePath at the generated directory (with its trailing separator).
void UseGeneratedResources();

} // namespace guitest
