#include "common/MemoryFolder.h"

namespace veltrana {
namespace {
thread_local MemoryFolder* t_folder = nullptr;
} // namespace

MemoryFolder* currentMemoryFolder() {
    return t_folder;
}

MemoryFolderScope::MemoryFolderScope(MemoryFolder& folder) : m_previous(t_folder) {
    t_folder = &folder;
}

MemoryFolderScope::~MemoryFolderScope() {
    t_folder = m_previous;
}

} // namespace veltrana
