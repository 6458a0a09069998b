/*
 * Folds a count of seconds into one day and formats it as text.
 */
#include "data/TimeText.h"

#include <cstdio>

std::string ClockText(int64_t seconds) {
    // C++ remainders keep the sign, hence the second modulo: -1 becomes 86399, shown as 23:59:59.
    const int64_t ofDay = ((seconds % 86400) + 86400) % 86400;
    const int h = static_cast<int>(ofDay / 3600);
    const int m = static_cast<int>(ofDay / 60 % 60);
    const int s = static_cast<int>(ofDay % 60);
    char text[16];
    if (h != 0)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
    else
        std::snprintf(text, sizeof text, "%02d:%02d", m, s);
    return text;
}
