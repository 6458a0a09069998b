#include "data/OutputPath.h"

#include <sys/stat.h>

std::string OutputPathProblem(const std::string& output, const std::vector<std::string>& inputs) {
    // stat follows links, and the same device and inode is the same file whatever its name.
    struct stat out {};
    if (stat(output.c_str(), &out) != 0) return {}; // nothing there yet: the writer reports more
    for (const std::string& input : inputs) {
        struct stat in {};
        if (stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
            return "Cannot write \"" + output + "\": it is the input file \"" + input +
                   "\". Choose another name for the output.";
    }
    if (!S_ISREG(out.st_mode))
        return "Cannot write \"" + output + "\": it is " +
               (S_ISDIR(out.st_mode) ? "a folder" : "not a regular file") + ".";
    return {};
}
