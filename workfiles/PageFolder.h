#pragma once
// Where the help pages and the start page are: beside the program in the build tree,
// and in the data folder of the installed tree (share/veltrana), whose place relative to
// the program's folder is fixed when the build is configured, so an install under any
// prefix finds its own pages.
#include <string>

namespace veltrana::web {

// programFolder ends with a separator. Returns the folder, ending with a separator, that
// holds the English help page: programFolder itself, else the installed data folder
// next to it; programFolder when neither has it.
std::string pageFolder(const std::string& programFolder);

} // namespace veltrana::web
