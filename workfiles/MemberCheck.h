#pragma once
// What a check of a saved analysis's member found: the first fault and where. Each
// format's owner checks its own member's text; the library adds the member's name.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

enum class MemberFault {
    None,
    Missing,        // a member the plan needs is not there
    Unreadable,     // it exists but cannot be read (error)
    Empty,          // it holds no value (".fln": no data file name)
    NotANumber,     // value `position` (token) is not a number of the needed kind
    OutOfRange,     // value `position` (token) is a number beyond the type's range
    TooFewValues,   // it holds `found` values where `expected` are needed
    BadLength,      // ".fll": the series length `found` is not within 1 .. 999
    BadStep,        // ".ana": line `position` (token) is not a step the plan can hold
    TooManySteps,   // ".ana": `found` steps, more than a plan holds
    BadRecord,      // ".arm": value `position` (token) is outside what the record allows
    TooFewBlocks,   // ".tre": `found` complete trend blocks where the plan needs `expected`
    DataFileMissing, // the data file ".fln" names cannot be read (error)
    BadNote,         // ".fit" is not a fit's note
    ChecksumDamaged, // the checksum member is not one
    ChecksumMismatch // the member's length or CRC is not the one the save wrote (or it wrote none)
};

struct MemberCheck {
    MemberFault fault = MemberFault::None;
    std::string file; // the member (or the data file) at fault
    int position = 0; // 1-based value or line
    std::string token;
    long long expected = 0;
    long long found = 0;
    int error = 0; // Unreadable, DataFileMissing: errno
};

// The first `count` tokens are numbers of the kind asked (32-bit integers or
// single-precision reals); `file` is left empty.
MemberCheck checkNumbers(const std::vector<std::string>& tokens, std::size_t count, bool integers);
// A token known to be a 32-bit integer (a leading '+' allowed).
int tokenInt(std::string_view token);

} // namespace veltrana
