#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

// Locale-independent number text for the files the program writes and reads. The C library's
// "%f" follows the user's locale (a comma in many countries once the GUI library has called
// setlocale), and it is slow; these write the same bytes as printf in the "C" locale.

// Room for any text these writers produce (-FLT_MAX with six decimals is 47 characters).
inline constexpr std::size_t kMaxNumberChars = 64;

// printf("%.*f", decimals, v) for 0 <= decimals <= 6, byte for byte, including "inf", "-inf",
// "nan", "-nan" and "-0.000000". Writes no terminator; returns the end of the text.
char* FormatFixed(char* out, float v, int decimals);
inline char* FormatFixed6(char* out, float v) { return FormatFixed(out, v, 6); }

// printf("%d", v).
char* FormatInt(char* out, long long v);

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
namespace fastformat_detail {

// Number of leading decimal digits in 8 bytes (little-endian: first character lowest).
inline int LeadingDigits8(uint64_t v) {
    // High bit of each byte set where the byte is not '0'..'9'.
    const uint64_t t = v + 0x4646464646464646u; // > '9' carries into the high bit
    const uint64_t u = v - 0x3030303030303030u; // < '0' borrows into the high bit
    const uint64_t notDigit = (t | u | v) & 0x8080808080808080u;
    return notDigit ? __builtin_ctzll(notDigit) >> 3 : 8;
}

// Value of the first n (1..8) digit bytes of v.
inline uint64_t DigitsValue8(uint64_t v, int n) {
    // Move the n digits to the top and fill below with '0', then add up in three steps.
    v = n == 8 ? v : (v << (8 * (8 - n))) | (0x3030303030303030u >> (8 * n));
    v -= 0x3030303030303030u;
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFu) * 0x000F424000000064u) +
         (((v >> 16) & 0x000000FF000000FFu) * 0x0000271000000001u)) >> 32;
    return v;
}

// Digits at p (at most 8 more than already in value): eight bytes at a time when they are there.
inline const char* Digits(const char* p, const char* last, uint64_t& value, int& count) {
    if (last - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const int n = LeadingDigits8(word);
        if (n < 8) {
            if (n > 0) {
                static constexpr uint64_t kScale[] = {1,      10,      100,      1000,     10000,
                                                      100000, 1000000, 10000000, 100000000};
                value = value * kScale[n] + DigitsValue8(word, n);
                count += n;
            }
            return p + n;
        }
    }
    while (p != last && static_cast<unsigned>(*p - '0') < 10) {
        value = value * 10 + static_cast<unsigned>(*p++ - '0');
        if (++count > 19) return p; // the caller gives up beyond 15 anyway
    }
    return p;
}

} // namespace fastformat_detail

inline const char* ParseFloat(const char* first, const char* last, float& out) {
    static constexpr double kExactPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    uint64_t mantissa = 0;
    int digits = 0;
    p = fastformat_detail::Digits(p, last, mantissa, digits);
    int decimals = 0;
    if (p != last && *p == '.' && digits <= 15) {
        ++p;
        p = fastformat_detail::Digits(p, last, mantissa, decimals);
    }
    digits += decimals;
    if (digits == 0 || digits > 15 || (p != last && (static_cast<unsigned>(*p - '0') < 10 ||
                                                    *p == '.' || *p == 'e' || *p == 'E')))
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
