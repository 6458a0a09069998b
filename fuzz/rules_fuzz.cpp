// Any bytes as the end-use rules file or the water-use settings: the parsers must not crash,
// rules they accept must write back and read again to the same rules, and settings stay usable.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "analysis/EndUseRules.h"
#include "document/WaterUseSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    EndUseRules rules;
    std::string error;
    if (ParseEndUseRules(text, rules, &error)) {
        EndUseRules again;
        if (!ParseEndUseRules(FormatEndUseRules(rules), again, &error)) std::abort();
        if (again.size() != rules.size()) std::abort();
        for (std::size_t k = 0; k < rules.size(); ++k)
            if (again[k].category != rules[k].category) std::abort();
    }
    const WaterUseSettings settings = ParseWaterUseSettings(text);
    if (!(settings.events.gapSeconds > 0) || !(settings.events.leakMinutes >= 0) ||
        !std::isfinite(settings.residualBar) || !(settings.residualPsi > 0))
        std::abort();
    return 0;
}
