// Any bytes as a live journal: the reader must not crash or allocate wildly, must read the same
// whatever pieces the bytes arrive in, and never takes more samples than the text has lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "device/LiveJournal.h"

namespace {

JournalParser Parse(std::string_view text, std::size_t piece) {
    JournalParser parser;
    for (std::size_t at = 0; at < text.size() && !parser.Done(); at += piece)
        parser.Feed(text.substr(at, piece));
    parser.Finish();
    return parser;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const JournalParser whole = Parse(text, text.size() + 1);
    const JournalParser pieces = Parse(text, size == 0 ? 1 : 1 + data[0] % 97);
    if (whole.Unreadable() != pieces.Unreadable() || whole.Damaged() != pieces.Damaged() ||
        whole.Problem() != pieces.Problem() ||
        whole.Record().has_value() != pieces.Record().has_value())
        std::abort();
    if (whole.Unreadable() == whole.Record().has_value()) std::abort();
    if (!whole.Record()) return 0;
    const Storage& a = *whole.Record();
    const Storage& b = *pieces.Record();
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    if (a.GetSampleCount() != b.GetSampleCount() || a.GetSampleCount() + 4 > lines) std::abort();
    if (a.GetSampleCount() > 0) {
        const Sample x = a.GetLastSample(), y = b.GetLastSample();
        if (std::memcmp(&x.flow, &y.flow, sizeof x.flow) != 0 ||
            std::memcmp(&x.pressure, &y.pressure, sizeof x.pressure) != 0)
            std::abort();
    }
    if (whole.Damaged() == whole.Problem().empty()) std::abort();
    return 0;
}
