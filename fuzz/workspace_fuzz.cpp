// Any bytes: the reader must not crash or allocate wildly, must fail without records or succeed
// with records whose written form reads back to the very same records.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/Workspace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const WorkspaceReadResult first = ParseWorkspace(text);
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
