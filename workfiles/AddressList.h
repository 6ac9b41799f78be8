#pragma once
// The browser window's address list and its file "addresses.tmp" in the current
// directory: one address per line, CR LF after each, in list order, duplicates kept.
#include <string>
#include <vector>

namespace veltrana {

namespace files {
inline constexpr const char* kAddresses = "addresses.tmp";
} // namespace files

class AddressList {
  public:
    // On every activation: the list becomes the lines of "addresses.tmp" (none when the
    // file is missing, as on a first run), then the start page address is appended.
    void reload(const std::string& startPage);

    // Go: appends the address as typed and writes the whole list to "addresses.tmp",
    // replacing the file. Returns false when the file could not be written (the list in
    // memory keeps the address).
    bool go(const std::string& address);

    const std::vector<std::string>& items() const { return m_items; }

  private:
    std::vector<std::string> m_items;
};

} // namespace veltrana
