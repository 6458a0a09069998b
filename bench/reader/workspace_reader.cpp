// A process that starts as the program does (it links the same libraries) and opens a workspace
// the way the program does, for the whole-process reading benchmarks: "first FILE" reads it
// once; "repeat FILE" reads it, says "ready" on its output and, once a line arrives on its
// input, reads it again while holding the first.
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "data/WorkspaceFile.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::vector<WorkspaceReadResult> held;
    if (std::strcmp(argv[1], "repeat") == 0) {
        held.push_back(ReadWorkspaceFile(argv[2]));
        std::puts("ready");
        std::fflush(stdout);
        char go[8];
        if (!std::fgets(go, sizeof go, stdin)) return 3;
    }
    held.push_back(ReadWorkspaceFile(argv[2]));
    // Ends as the program's own read would leave it: what was read is still held.
    _exit(held.back().ok ? 0 : 1);
}
