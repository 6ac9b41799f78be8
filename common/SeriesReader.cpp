/*
 * Pulls floats from a token reader until a read fails or the limit is passed, and after a failure
 * short of the end splits the file again to name the offending token.
 */
#include "common/SeriesReader.h"

#include "common/TextFiles.h"
#include "common/TokenReader.h"

namespace veltrana {

SeriesRead readSeries(const std::string& path, int maxCount) {
    SeriesRead r;
    TokenReader in(path);
    while (true) {
        std::optional<float> v = in.readFloat();
        if (!v) {
            r.end = in.isOpen() && !in.atEnd() ? SeriesReadEnd::BadToken : SeriesReadEnd::EndOfFile;
            if (r.end == SeriesReadEnd::BadToken) {
                // The token reading stopped at: the next one after those read.
                const std::vector<std::string> tokens = splitTokens(readWholeFile(path));
                if (r.values.size() < tokens.size()) {
                    r.stopToken = tokens[r.values.size()];
                    if (realToken(r.stopToken) == TokenKind::OutOfRange) r.end = SeriesReadEnd::OutOfRange;
                }
            }
            break;
        }
        // Checked after a successful read, so with maxCount 3 it takes a fourth number that parses
        // to give LimitReached.
        if (static_cast<int>(r.values.size()) >= maxCount) {
            r.end = SeriesReadEnd::LimitReached;
            break;
        }
        r.values.push_back(*v);
    }
    return r;
}

} // namespace veltrana
