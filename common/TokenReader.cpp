#include "common/TokenReader.h"

#include "common/TextFiles.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <locale>

namespace veltrana {

TokenReader::TokenReader(const std::string& path) {
    m_in.imbue(std::locale::classic());
    std::optional<std::string> text = readWholeFileChecked(path, nullptr);
    m_open = text.has_value();
    if (m_open) m_in.str(std::move(*text));
}

TokenReader::TokenReader(FromText, const std::string& text) : m_open(true) {
    m_in.imbue(std::locale::classic());
    m_in.str(text);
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

std::optional<int> TokenReader::readInt() {
    return read<int>();
}
std::optional<float> TokenReader::readFloat() {
    return read<float>();
}

namespace {
// Formatted input takes one leading '+', which from_chars does not.
std::string_view withoutPlus(std::string_view token) {
    if (token.size() > 1 && token[0] == '+' && token[1] != '-' && token[1] != '+') token.remove_prefix(1);
    return token;
}
} // namespace

TokenKind realToken(std::string_view token) {
    token = withoutPlus(token);
    // Formatted input reads neither "inf" nor "nan" nor hexadecimal forms.
    for (char c : token)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
            return TokenKind::NotANumber;
    double value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (end != token.data() + token.size() || token.empty()) return TokenKind::NotANumber;
    if (ec == std::errc::result_out_of_range)
        // Too small a magnitude reads as zero; too large fails.
        return token.find("e-") != std::string_view::npos || token.find("E-") != std::string_view::npos
                   ? TokenKind::Number
                   : TokenKind::OutOfRange;
    if (ec != std::errc()) return TokenKind::NotANumber;
    return std::fabs(value) > FLT_MAX ? TokenKind::OutOfRange : TokenKind::Number;
}

TokenKind integerToken(std::string_view token) {
    token = withoutPlus(token);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (token.empty() || end != token.data() + token.size()) return TokenKind::NotANumber;
    if (ec == std::errc::result_out_of_range) return TokenKind::OutOfRange;
    if (ec != std::errc()) return TokenKind::NotANumber;
    return value < INT32_MIN || value > INT32_MAX ? TokenKind::OutOfRange : TokenKind::Number;
}

std::vector<std::string> splitTokens(std::string_view text) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (i < text.size()) {
        while (i < text.size() && blank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !blank(text[i]))
            ++i;
        if (i > start) tokens.emplace_back(text.substr(start, i - start));
    }
    return tokens;
}

} // namespace veltrana
