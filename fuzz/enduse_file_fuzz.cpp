// Any bytes as the file of hand-set end uses beside a workspace: the reader must not crash,
// must take only well-formed lines, and what it takes must write back and read again the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document/EndUseFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const EndUseFileRead read = ParseEndUseFile(text, "fuzz");
    if (!read.entries.empty() && read.incomplete == read.problem.empty()) std::abort();
    for (const HandSetEndUse& e : read.entries)
        if (e.record < 0 || e.number < 1 || !(e.start >= 0)) std::abort();
    const EndUseFileRead again = ParseEndUseFile(FormatEndUseFile(read.entries), "again");
    if (again.incomplete || again.entries.size() != read.entries.size()) std::abort();
    for (std::size_t k = 0; k < read.entries.size(); ++k)
        if (again.entries[k].record != read.entries[k].record ||
            again.entries[k].category != read.entries[k].category)
            std::abort();
    return 0;
}
