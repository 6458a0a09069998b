#include "cli/CommandWorkspace.h"

#include <charconv>
#include <cmath>

#include "data/WorkspaceFile.h"

namespace {

template <typename T> bool ParseWhole(const std::string& text, T& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

} // namespace

bool ParseCommandCount(const std::string& text, int& value) {
    int v = 0;
    if (!ParseWhole(text, v) || v < 1) return false;
    value = v;
    return true;
}

bool ParseCommandAmount(const std::string& text, double& value) {
    double v = 0;
    if (!ParseWhole(text, v) || !std::isfinite(v) || v < 0) return false;
    value = v;
    return true;
}
