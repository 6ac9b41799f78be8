#pragma once
// A folder held in memory in place of the working folder, for the thread that enters it:
// the file helpers of common/TextFiles and TokenReader then read and write its entries
// instead of the disk (any path, as given, is one entry). The batch command runs the
// analysis of each series in one, so the run's own steps fit many series at once on
// several threads and leave no file behind.
#include <map>
#include <string>

namespace veltrana {

struct MemoryFolder {
    std::map<std::string, std::string, std::less<>> files;
};

// The folder the calling thread works in; null: the disk.
MemoryFolder* currentMemoryFolder();

// Enters `folder` on this thread until the scope ends (scopes nest).
class MemoryFolderScope {
  public:
    explicit MemoryFolderScope(MemoryFolder& folder);
    ~MemoryFolderScope();
    MemoryFolderScope(const MemoryFolderScope&) = delete;
    MemoryFolderScope& operator=(const MemoryFolderScope&) = delete;

  private:
    MemoryFolder* m_previous;
};

} // namespace veltrana
