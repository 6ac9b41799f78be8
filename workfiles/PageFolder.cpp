/*
 * Finds the folder of the help pages by looking for the English page, first beside the program and
 * then in the installed place.
 */
#include "workfiles/PageFolder.h"

#include "common/TextFiles.h"
#include "workfiles/WebSettings.h"

#include <filesystem>

namespace veltrana::web {

std::string pageFolder(const std::string& programFolder) {
    if (fileExists(programFolder + kHelpPageEnglish)) return programFolder;
    const std::filesystem::path installed =
        (std::filesystem::path(programFolder) / VELTRANA_PAGES_FROM_PROGRAM).lexically_normal();
    // The normalized path may lack a final separator, which callers rely on when they append a
    // page name.
    std::string folder = installed.string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    if (fileExists(folder + kHelpPageEnglish)) return folder;
    return programFolder;
}

} // namespace veltrana::web
