#include "data/OutputPath.h"

#include <algorithm>

#include <sys/stat.h>

std::string OutputPathProblem(const std::string& output, const std::vector<std::string>& inputs) {
    // stat follows links, and the same device and inode is the same file whatever its name.
    struct stat out {};
    if (stat(output.c_str(), &out) != 0) return {}; // nothing there yet: the writer reports more
    const auto same = std::find_if(inputs.begin(), inputs.end(), [&out](const std::string& input) {
        struct stat in {};
        return stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
    });
    if (same != inputs.end())
        return "Cannot write \"" + output + "\": it is the input file \"" + *same +
               "\". Choose another name for the output.";
    if (!S_ISREG(out.st_mode))
        return "Cannot write \"" + output + "\": it is " +
               (S_ISDIR(out.st_mode) ? "a folder" : "not a regular file") + ".";
    return {};
}
