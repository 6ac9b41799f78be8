/*
 * Rebuilds the list from disk with the start page added in memory only, which reaches the file at
 * the next go.
 */
#include "workfiles/AddressList.h"

#include "common/TextFiles.h"

namespace veltrana {

void AddressList::reload(const std::string& startPage) {
    m_items = readLines(files::kAddresses);
    m_items.push_back(startPage);
}

bool AddressList::go(const std::string& address) {
    m_items.push_back(address);
    return writeLinesCrLf(files::kAddresses, m_items);
}

} // namespace veltrana
