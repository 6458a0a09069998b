#include "data/OutputPath.h"

#include <filesystem>
#include <system_error>

std::string OutputPathProblem(const std::string& output, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        std::error_code error;
        if (std::filesystem::equivalent(output, input, error))
            return "\"" + output + "\" is \"" + input + "\": it would be written over.";
    }
    return {};
}
