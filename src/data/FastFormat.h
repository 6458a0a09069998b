#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Locale-independent number text for the files the program writes and reads. The C library's
// "%f" follows the user's locale (a comma in many countries once the GUI library has called
// setlocale), and it is slow; these write the same bytes as printf in the "C" locale.

// Room for any text these writers produce (-FLT_MAX with six decimals is 47 characters).
inline constexpr std::size_t kMaxNumberChars = 64;

// printf("%.*f", decimals, v) for 0 <= decimals <= 6, byte for byte, including "inf", "-inf",
// "nan", "-nan" and "-0.000000". Writes no terminator; returns the end of the text. May write
// up to kMaxNumberChars bytes at out whatever the length of the text.
char* FormatFixed(char* out, float v, int decimals);
// The same with the decimals fixed, inline for the file writers' loops.
template <int D> char* FormatFixedN(char* out, float v);
inline char* FormatFixed6(char* out, float v) {
    return FormatFixedN<6>(out, v);
}

// printf("%d", v).
char* FormatInt(char* out, long long v);

namespace fastformat_detail {

// The general case of FormatFixedN: non-finite values and values of 10^15 units or more.
char* FormatFixedSlow(char* out, float v, int decimals);

// The eight decimal digits of n < 10^8 as byte values 0..9, the most significant in the lowest
// byte: the halves, quarters and digits split off in all lanes at once by multiplying with
// reciprocals that are exact for these ranges.
inline uint64_t EightDigitBytes(uint32_t n) {
    uint64_t v = (n / 10000) | (static_cast<uint64_t>(n % 10000) << 32); // two 4-digit lanes
    const uint64_t hundreds = ((v * 10486) >> 20) & 0x0000007F0000007Fu; // x / 100, x < 10^4
    v = hundreds | ((v - hundreds * 100) << 16);                         // four 2-digit lanes
    const uint64_t tens = ((v * 103) >> 10) & 0x000F000F000F000Fu;       // x / 10, x < 100
    return tens | ((v - tens * 10) << 8);
}

// Added to digit bytes 0..9, makes them ASCII.
inline constexpr uint64_t kZeros = 0x3030303030303030u;

inline void Store8(char* out, uint64_t bytes) {
    std::memcpy(out, &bytes, sizeof bytes); // little-endian: the lowest byte first
}

// Writes eight ASCII digits (the most significant in the lowest byte of text, leadingZeros of
// them zeros) as a number with D decimals: no leading zeros but one before the full stop. May
// write up to 16 bytes; returns the end of the number.
template <int D> inline char* PutEightDigits(char* out, uint64_t text, int leadingZeros) {
    const int shown = 8 - leadingZeros > D + 1 ? 8 - leadingZeros : D + 1;
    Store8(out, text >> (8 * (8 - shown)));
    if constexpr (D == 0) {
        return out + shown;
    } else {
        out[shown - D] = '.';
        Store8(out + shown - D + 1, text >> (8 * (8 - D)));
        return out + shown + 1;
    }
}

} // namespace fastformat_detail

template <int D> inline char* FormatFixedN(char* out, float v) {
    static_assert(D >= 0 && D <= 6);
    using namespace fastformat_detail;
    static constexpr double kScale[] = {1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6};
    // |v| * 10^D is exact in a double (24 + 20 significant bits), so rounding it half to even,
    // as printf does, gives the digits. Adding and taking away 2^52 rounds so. Below 10^15 (a
    // whole part up to 10^9 with six decimals, all a workspace holds) the digits are two
    // groups of eight.
    double scaled = static_cast<double>(v < 0 ? -v : v) * kScale[D];
    if (!(scaled < 1e15) || std::endian::native != std::endian::little)
        return FormatFixedSlow(out, v, D); // also inf and nan
    scaled = (scaled + 4503599627370496.0) - 4503599627370496.0;
    const auto n = static_cast<uint64_t>(scaled);
    // Branch-free: signs come in no pattern a predictor could learn.
    *out = '-';
    out += std::signbit(v) ? 1 : 0;
    const auto high = static_cast<uint32_t>(n / 100000000u);
    const uint64_t low = EightDigitBytes(static_cast<uint32_t>(n - uint64_t{high} * 100000000u));
    if (high == 0)
        return PutEightDigits<D>(out, low + kZeros, low ? std::countr_zero(low) >> 3 : 8);
    const uint64_t highDigits = EightDigitBytes(high);
    const int leadingZeros = std::countr_zero(highDigits) >> 3;
    Store8(out, (highDigits + kZeros) >> (8 * leadingZeros));
    return PutEightDigits<D>(out + 8 - leadingZeros, low + kZeros, 0);
}

// Reads a decimal floating-point number at first, as strtof in the "C" locale would: an optional
// sign, digits with an optional full stop, an optional exponent, or inf/infinity/nan. Nothing is
// skipped before it. Returns the end of the number, or nullptr when there is none.
inline const char* ParseFloat(const char* first, const char* last, float& out);

// The general case of ParseFloat (exponents, long mantissas, inf, nan, ties, out of range).
const char* ParseFloatSlow(const char* first, const char* last, float& out);

// Inline because a workspace holds millions of plain decimals such as "-12.345678": with at
// most 15 digits the mantissa and the power of ten are exact doubles, so their quotient is the
// double nearest to the text. Rounding that to float is exact as well unless the double lies
// exactly on a midpoint between two floats, or outside the normal float range: those, and any
// other form, go to ParseFloatSlow.
inline const char* ParseFloat(const char* first, const char* last, float& out) {
    static constexpr double kExactPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    for (; p != last && static_cast<unsigned>(*p - '0') < 10 && digits <= 15; ++p, ++digits)
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    if (p != last && *p == '.') {
        for (++p; p != last && static_cast<unsigned>(*p - '0') < 10 && digits <= 15;
             ++p, ++digits, ++decimals)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    }
    if (digits == 0 || digits > 15 ||
        (p != last &&
         (static_cast<unsigned>(*p - '0') < 10 || *p == '.' || *p == 'e' || *p == 'E')))
        return ParseFloatSlow(first, last, out);
    const double q = static_cast<double>(mantissa) / kExactPow10[decimals];
    if (q != 0.0) {
        if (!(q >= 1.1754943508222875e-38 && q <= 3.4028234663852886e38))
            return ParseFloatSlow(first, last, out);
        uint64_t bits;
        std::memcpy(&bits, &q, sizeof bits);
        // The 29 low mantissa bits a float drops: exactly one half marks a midpoint.
        if ((bits & 0x1FFFFFFFu) == 0x10000000u) return ParseFloatSlow(first, last, out);
    }
    const float f = static_cast<float>(q);
    out = negative ? -f : f;
    return p;
}

// Reads an optionally signed decimal integer in the range of int. Returns the end of the number,
// or nullptr when there is none or it does not fit (tooLarge, when given, tells which).
const char* ParseInt(const char* first, const char* last, int& out, bool* tooLarge = nullptr);

// A reused output buffer handed to a sink whenever it fills: text files are formatted in place
// and written in large pieces without ever holding the whole file.
class OutBuffer {
  public:
    // sink receives each full piece; returning false marks the buffer failed (later pieces are
    // dropped).
    using Sink = std::function<bool(std::string_view)>;
    explicit OutBuffer(Sink sink, std::size_t capacity = std::size_t{1} << 20);

    // At least n free bytes (n well below the capacity); Commit the end of what was written.
    char* Room(std::size_t n) {
        if (static_cast<std::size_t>(m_limit - m_pos) < n) Drain();
        return m_pos;
    }
    void Commit(char* end) { m_pos = end; }
    void Put(std::string_view text);
    void Put(char c) { *Room(1) = c, ++m_pos; }
    // Hands over what is left; false when any piece failed.
    bool Finish();
    bool Failed() const { return m_failed; }

  private:
    void Drain();

    Sink m_sink;
    std::size_t m_capacity;
    std::unique_ptr<char[]> m_buffer;
    char* m_pos;
    char* m_limit;
    bool m_failed = false;
};

// Runs write on a buffer that collects into a string, for callers that want the whole text.
std::string FormatToString(const std::function<void(OutBuffer&)>& write);
