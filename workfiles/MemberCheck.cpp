/*
 * Checks that a member's leading tokens are numbers and reports the first fault with its position;
 * tokenInt then converts tokens that have passed as integers.
 */
#include "workfiles/MemberCheck.h"

#include "common/TokenReader.h"

#include <charconv>

namespace veltrana {

MemberCheck checkNumbers(const std::vector<std::string>& tokens, std::size_t count, bool integers) {
    MemberCheck check;
    for (std::size_t k = 0; k < count; ++k) {
        if (k >= tokens.size()) {
            // With two tokens where four are needed, this reports expected 4, found 2; with none
            // at all the fault is Empty.
            check.fault = k == 0 ? MemberFault::Empty : MemberFault::TooFewValues;
            check.expected = static_cast<long long>(count);
            check.found = static_cast<long long>(k);
            return check;
        }
        const TokenKind kind = integers ? integerToken(tokens[k]) : realToken(tokens[k]);
        if (kind != TokenKind::Number) {
            check.fault = kind == TokenKind::OutOfRange ? MemberFault::OutOfRange : MemberFault::NotANumber;
            check.position = static_cast<int>(k) + 1;
            check.token = tokens[k];
            return check;
        }
    }
    return check;
}

int tokenInt(std::string_view t) {
    // std::from_chars accepts no leading '+', so "+12" must lose it to give 12.
    if (t.size() > 1 && t[0] == '+') t.remove_prefix(1);
    int value = 0;
    std::from_chars(t.data(), t.data() + t.size(), value);
    return value;
}

} // namespace veltrana
