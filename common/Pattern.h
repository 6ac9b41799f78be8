#pragma once
// Filling a text pattern: %1 ... %9 replaced by the arguments in order.
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// A placeholder without an argument becomes empty; an argument is inserted as it is,
// never read as a pattern itself.
std::string fillPattern(std::string_view pattern, const std::vector<std::string>& args);

} // namespace veltrana
