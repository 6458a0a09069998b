/*
 * Holds the less frequent paths of number formatting and parsing, and the buffer that passes text
 * on in large pieces. The inline templates in the header do the common cases and come here for the
 * rest: FormatFixedN through FormatFixedSlow to FormatScaled, ParseFloat to ParseFloatSlow.
 * OutBuffer gathers text, drains it to its sink when room runs out and remembers a failure until
 * Finish reports it.
 */
#include "data/FastFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <system_error>
#include <utility>

namespace {

constexpr double kPow10[] = {1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6};
constexpr uint64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// Beyond this the scaled value no longer fits the integer path; to_chars prints it exactly.
constexpr double kScaledLimit = 9.0e18;
constexpr double kTwo52 = 4503599627370496.0;

// The sign is taken with signbit because comparing a NaN with 0 is always false.
char* FormatNonFinite(char* out, float v) {
    const char* text =
        std::isnan(v) ? (std::signbit(v) ? "-nan" : "nan") : (std::signbit(v) ? "-inf" : "inf");
    const std::size_t n = std::strlen(text);
    return std::copy_n(text, n, out);
}

// A float times 10^D (D <= 6) is exact in a double (24 + 14 significant bits), so rounding that
// product half to even gives exactly what printf prints.
template <int D> char* FormatScaled(char* out, float v) {
    if (!std::isfinite(v)) return FormatNonFinite(out, v);
    const bool negative = std::signbit(v);
    double scaled = std::fabs(static_cast<double>(v)) * kPow10[D];
    // to_chars gets the signed value and writes the minus itself, so this return must come before
    // the sign is put out below.
    if (!(scaled < kScaledLimit)) {
        return std::to_chars(out, out + kMaxNumberChars, static_cast<double>(v),
                             std::chars_format::fixed, D)
            .ptr;
    }
    // Adding and taking away 2^52 rounds to an integer, ties to even, in the default mode.
    if (scaled < kTwo52) scaled = (scaled + kTwo52) - kTwo52;
    // With D = 1, -1.25 scales to 12.5 and rounds to the even 12; 12 / 10 and 12 % 10 then give
    // "-1.2".
    const uint64_t n = static_cast<uint64_t>(scaled);
    // Tested on the sign bit, not on n, so that -0.0 and negatives rounded to zero keep their
    // minus, as in printf.
    if (negative) *out++ = '-';
    out = std::to_chars(out, out + 24, n / kPow10Int[D]).ptr;
    if constexpr (D > 0) {
        uint64_t frac = n % kPow10Int[D];
        *out = '.';
        // Filled from the last digit backwards, which keeps the zeros after the stop: 5 with D = 3
        // becomes "005".
        for (int i = D; i > 0; --i) {
            out[i] = static_cast<char>('0' + frac % 10);
            frac /= 10;
        }
        out += D + 1;
    }
    return out;
}

locale_t CLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

namespace fastformat_detail {

// Must go to FormatScaled: FormatFixedN would send the same value straight back here.
char* FormatFixedSlow(char* out, float v, int decimals) {
    switch (decimals) {
    case 0:
        return FormatScaled<0>(out, v);
    case 1:
        return FormatScaled<1>(out, v);
    case 2:
        return FormatScaled<2>(out, v);
    case 3:
        return FormatScaled<3>(out, v);
    case 4:
        return FormatScaled<4>(out, v);
    case 5:
        return FormatScaled<5>(out, v);
    default:
        return FormatScaled<6>(out, v);
    }
}

} // namespace fastformat_detail

char* FormatFixed(char* out, float v, int decimals) {
    switch (decimals) {
    case 0:
        return FormatFixedN<0>(out, v);
    case 1:
        return FormatFixedN<1>(out, v);
    case 2:
        return FormatFixedN<2>(out, v);
    case 3:
        return FormatFixedN<3>(out, v);
    case 4:
        return FormatFixedN<4>(out, v);
    case 5:
        return FormatFixedN<5>(out, v);
    default:
        return FormatFixedN<6>(out, v);
    }
}

char* FormatInt(char* out, long long v) {
    return std::to_chars(out, out + 24, v).ptr;
}

const char* ParseFloatSlow(const char* first, const char* last, float& out) {
    const char* p = first;
    // from_chars takes no plus, so it is skipped here. A second sign is refused first, or "+-1"
    // would be read as -1.
    if (p != last && *p == '+') {
        ++p;
        if (p != last && (*p == '+' || *p == '-')) return nullptr;
    }
    const auto [end, ec] = std::from_chars(p, last, out);
    if (ec == std::errc()) return end;
    if (ec != std::errc::result_out_of_range) return nullptr;
    // Overflow and underflow: strtof gives +-HUGE_VALF or a zero/denormal; from_chars gives no
    // value. The matched text is already known to be a number, so strtof_l cannot over-read.
    std::string copy(first, end);
    out = strtof_l(copy.c_str(), nullptr, CLocale());
    return end;
}

// On failure out keeps its old value. "2147483648" and "-2147483649" both set tooLarge; text that
// is no number leaves it false.
const char* ParseInt(const char* first, const char* last, int& out, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    const char* p = first;
    if (p != last && *p == '+') {
        ++p;
        if (p == last || *p < '0' || *p > '9') return nullptr;
    }
    const auto [end, ec] = std::from_chars(p, last, out);
    if (ec == std::errc()) return end;
    if (ec == std::errc::result_out_of_range && tooLarge) *tooLarge = true;
    return nullptr;
}

// m_pos and m_limit are computed from m_buffer, so m_buffer has to stay declared before them in
// the class.
OutBuffer::OutBuffer(Sink sink, std::size_t capacity)
    : m_sink(std::move(sink)), m_capacity(capacity),
      m_buffer(std::make_unique_for_overwrite<char[]>(capacity)), m_pos(m_buffer.get()),
      m_limit(m_buffer.get() + capacity) {}

// After a failure the sink is not called again, but the position still goes back to the start, so
// writers can carry on and their text is dropped.
void OutBuffer::Drain() {
    const std::size_t used = static_cast<std::size_t>(m_pos - m_buffer.get());
    if (used > 0 && !m_failed && !m_sink(std::string_view(m_buffer.get(), used))) m_failed = true;
    m_pos = m_buffer.get();
}

void OutBuffer::Put(std::string_view text) {
    if (text.empty()) return; // its data() may be null, which memcpy must not see
    if (text.size() <= static_cast<std::size_t>(m_limit - m_pos)) {
        std::memcpy(m_pos, text.data(), text.size());
        m_pos += text.size();
        return;
    }
    // What is already buffered has to go out first, or a long text handed directly to the sink
    // would overtake it. Texts of half the capacity or more skip the copy, so one larger than the
    // buffer works too.
    Drain();
    if (text.size() < m_capacity / 2) {
        std::memcpy(m_pos, text.data(), text.size());
        m_pos += text.size();
    } else if (!m_failed && !m_sink(text)) {
        m_failed = true;
    }
}

// Must be the last call: no destructor drains the buffer, so text still in it would be lost.
bool OutBuffer::Finish() {
    Drain();
    return !m_failed;
}

std::string FormatToString(const std::function<void(OutBuffer&)>& write) {
    std::string text;
    OutBuffer out(
        [&text](std::string_view piece) {
            text.append(piece);
            return true;
        },
        std::size_t{64} << 10);
    write(out);
    out.Finish();
    return text;
}
