#include "common/SeriesReader.h"

#include "common/TokenReader.h"

namespace veltrana {

SeriesRead readSeries(const std::string& path, int maxCount) {
    SeriesRead r;
    TokenReader in(path);
    while (true) {
        std::optional<float> v = in.readFloat();
        if (!v) {
            r.end = in.isOpen() && !in.atEnd() ? SeriesReadEnd::BadToken : SeriesReadEnd::EndOfFile;
            break;
        }
        if (static_cast<int>(r.values.size()) >= maxCount) {
            r.end = SeriesReadEnd::LimitReached;
            break;
        }
        r.values.push_back(*v);
    }
    return r;
}

} // namespace veltrana
