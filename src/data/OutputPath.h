#pragma once

#include <string>
#include <vector>

// Empty when output may be written; otherwise the message that says why not.
std::string OutputPathProblem(const std::string& output, const std::vector<std::string>& inputs);
