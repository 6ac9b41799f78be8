#include "common/TokenReader.h"

#include <locale>

namespace veltrana {

TokenReader::TokenReader(const std::string& path) {
    m_in.imbue(std::locale::classic());
    m_in.open(path, std::ios::in | std::ios::binary);
    m_open = m_in.is_open();
}

bool TokenReader::atEnd() {
    if (!m_open) return true;
    if (m_in.eof()) return true;
    m_in.clear();
    m_in >> std::ws;
    const bool end = m_in.peek() == std::char_traits<char>::eof();
    m_in.setstate(std::ios::failbit);
    return end;
}

std::optional<int> TokenReader::readInt() { return read<int>(); }
std::optional<float> TokenReader::readFloat() { return read<float>(); }

} // namespace veltrana
