#pragma once
// Reading a series from a text file of numbers.
#include <string>
#include <vector>

namespace veltrana {

enum class SeriesReadEnd {
    EndOfFile,   // every number of the file was read
    BadToken,    // reading stopped at a token that is not a number
    OutOfRange,  // reading stopped at a number beyond single precision (1e39)
    LimitReached // the file holds more numbers than were asked for
};

struct SeriesRead {
    std::vector<float> values;
    SeriesReadEnd end = SeriesReadEnd::EndOfFile;
    std::string stopToken; // BadToken, OutOfRange: the token reading stopped at
};

// Reads whitespace-separated single-precision numbers from the start of the file, at
// most maxCount of them. A missing file reads as no values.
SeriesRead readSeries(const std::string& path, int maxCount);

} // namespace veltrana
