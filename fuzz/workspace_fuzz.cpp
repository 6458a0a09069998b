// Any bytes: the reader must not crash or allocate wildly, must fail without records or succeed
// with records whose written form reads back to the very same records. The sample line reader
// must agree with its portable form and with ParseFloat on every line it takes. The streamed
// reader that Open uses, through a file and a small buffer, must agree with the in-memory one.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

#include "data/FastFormat.h"
#include "data/SampleLine.h"
#include "data/WorkspaceFile.h"

namespace {

void CheckSampleLines(std::string_view text) {
    int checked = 0;
    for (std::size_t at = kSampleLineBefore; at + kSampleLineWindow <= text.size() && checked < 64;
         ++at) {
        if (text[at - 1] != '\n') continue;
        ++checked;
        const char* line = text.data() + at;
        float fast[4], portable[4];
        const char* fastNext = nullptr;
        const char* portableNext = nullptr;
        const bool ok = ParseSampleLine(line, fast, fastNext);
        if (ok != ParseSampleLinePortable(line, portable, portableNext)) std::abort();
        if (!ok) continue;
        if (fastNext != portableNext || std::memcmp(fast, portable, sizeof fast) != 0) std::abort();
        // The same numbers, one by one: blank-separated, ending where the line ends.
        const char* p = line;
        for (int i = 0; i < 4; ++i) {
            float v = 0;
            p = ParseFloat(p, fastNext, v);
            if (!p || std::memcmp(&v, &fast[i], sizeof v) != 0) std::abort();
            if (i < 3 && *p++ != ' ') std::abort();
        }
        if (*p == '\r') ++p;
        if (p + 1 != fastNext || *p != '\n') std::abort();
    }
}

// Reads the bytes as Open does: from a file, streamed through a buffer that lines outgrow.
WorkspaceReadResult ReadStreamed(std::string_view text, std::size_t chunk) {
    const int fd = memfd_create("workspace", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
    lseek(fd, 0, SEEK_SET);
    WorkspaceReadResult r = ReadWorkspaceFd(fd, text.size(), chunk);
    close(fd);
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckSampleLines(text);
    const WorkspaceReadResult first = ParseWorkspace(text);
    const std::size_t chunk = size == 0 ? 1 : 1 + data[0] % 160;
    const WorkspaceReadResult streamed = ReadStreamed(text, chunk);
    if (streamed.ok != first.ok || streamed.records.size() != first.records.size()) std::abort();
    if (first.ok && FormatWorkspace(streamed.records) != FormatWorkspace(first.records))
        std::abort();
    if (!first.ok) {
        if (!first.records.empty() || first.error.empty() || first.line < 1) std::abort();
        return 0;
    }
    // Written once, the records are in canonical form: reading and writing again is exact.
    const std::string written = FormatWorkspace(first.records);
    const WorkspaceReadResult second = ParseWorkspace(written);
    if (!second.ok || second.records.size() != first.records.size()) std::abort();
    if (FormatWorkspace(second.records) != written) std::abort();
    return 0;
}
