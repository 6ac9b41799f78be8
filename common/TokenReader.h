#pragma once
// Whitespace-separated reading of text files with typed values, as the working files
// are read. A read that finds no value (missing file, end of file, a token that is not
// of the asked type) returns std::nullopt; it never invents a 0. After one failed read
// every later read fails too, so a reader stops at the first bad token. The file is read
// whole by readWholeFileChecked (no FIFO blocks it, no size beyond the cap); a file that
// cannot be read reads as missing.
#include <sstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

class TokenReader {
  public:
    explicit TokenReader(const std::string& path);
    // Reads `text` as if it were a file's content (a working file read once, read again).
    struct FromText {};
    TokenReader(FromText, const std::string& text);

    bool isOpen() const { return m_open; }
    bool failed() const { return !m_open || m_in.fail(); }
    // True when nothing but white space is left (after a failed read: it failed at the end).
    bool atEnd();

    std::optional<int> readInt();
    std::optional<float> readFloat();

    // Reads into target only when a value was found; returns whether it was.
    template <typename T> bool readInto(T& target) {
        std::optional<T> v = read<T>();
        if (!v) return false;
        target = *v;
        return true;
    }

    template <typename T> std::optional<T> read() {
        if (failed()) return std::nullopt;
        T value{};
        if (m_in >> value) return value;
        return std::nullopt;
    }

  private:
    std::istringstream m_in;
    bool m_open = false;
};

// What a single token is to a reader of the working files.
enum class TokenKind {
    Number,     // the reader takes it whole
    OutOfRange, // a number, but beyond what the type holds (1e39 for a float)
    NotANumber
};
TokenKind realToken(std::string_view token);    // as a single-precision value
TokenKind integerToken(std::string_view token); // as a 32-bit integer

// The whitespace-separated tokens of a text.
std::vector<std::string> splitTokens(std::string_view text);

} // namespace veltrana
