#include "data/SampleLine.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#define DLS_SSE2 1
#else
#define DLS_SSE2 0
#endif

namespace {

// Bit i: byte i of the 64 from the line start is ' ', '\n', '.'.
struct LineMarks {
    uint64_t blanks = 0;
    uint64_t newlines = 0;
    uint64_t stops = 0;
};

// Lowest set bit of x, or 63 when there is none (a later check then fails).
int Lowest(uint64_t x) {
    return std::countr_zero(x | (uint64_t{1} << 63));
}

// mantissa / 10^7 as the float nearest to it, negated when asked; false for a tie between two
// floats, which the caller leaves to ParseFloat.
bool ScaledToFloat(uint64_t mantissa, bool negative, float& out) {
    // Below 10^14, so mantissa / 10^7 rounded once to double is exact enough (see ParseFloat).
    // The product with the rounded reciprocal lies within 2 units in the last place of that
    // quotient, so it rounds to the same float unless it lies that close to a midpoint between
    // two floats; only then is the division needed. A value other than 0 lies between 1e-7 and
    // 1e7: no range checks.
    double q = static_cast<double>(mantissa) * 1e-7;
    uint64_t bits = std::bit_cast<uint64_t>(q);
    constexpr uint64_t kMidpoint = 0x10000000u; // the 29 low bits a float drops, at one half
    if ((bits & 0x1FFFFFFFu) - (kMidpoint - 4) <= 8) [[unlikely]] {
        q = static_cast<double>(mantissa) / 1e7;
        bits = std::bit_cast<uint64_t>(q);
        if ((bits & 0x1FFFFFFFu) == kMidpoint) return false;
    }
    const float f = static_cast<float>(q);
    out = negative ? -f : f;
    return true;
}

// ---- portable ----

uint64_t Load8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w; // p[0] is the lowest byte
}

// Per byte of w, bits in its high nibble when the byte is not an ASCII digit.
uint64_t NonDigits(uint64_t w) {
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u;
    constexpr uint64_t kThrees = 0x3030303030303030u;
    constexpr uint64_t kSixes = 0x0606060606060606u;
    // High nibble not 3, or low nibble above 9 (adding 6 then carries into the high nibble).
    // A carry out of a byte of 0xFA or more only disturbs later bytes, which are masked off.
    return ((w & kHigh) ^ kThrees) | (((w + kSixes) & kHigh) ^ kThrees);
}

// The eight-digit number whose digits are the bytes of v (values 0..9), the lowest byte the most
// significant.
uint64_t EightDigits(uint64_t v) {
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;        // four 2-digit numbers
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;      // two 4-digit numbers
    return (v * 10000 + (v >> 32)) & 0x00000000FFFFFFFFu; // one 8-digit number
}

LineMarks FindMarksPortable(const char* p) {
    LineMarks m;
    for (int i = 0; i < 64; ++i) {
        m.blanks |= static_cast<uint64_t>(p[i] == ' ') << i;
        m.newlines |= static_cast<uint64_t>(p[i] == '\n') << i;
        m.stops |= static_cast<uint64_t>(p[i] == '.') << i;
    }
    return m;
}

// The n whole digits from first and the m fraction digits after stop, as whole * 10^7 plus the
// fraction to 7 decimals; false unless all of them are digits.
bool MantissaPortable(const char* first, const char* stop, int n, int m, uint64_t& mantissa) {
    constexpr uint64_t kZeros = 0x3030303030303030u;
    const uint64_t whole = Load8(first);
    const uint64_t fraction = Load8(stop + 1);
    const uint64_t wholeMask = (uint64_t{1} << (8 * n)) - 1;
    const uint64_t fractionMask = (uint64_t{1} << (8 * m)) - 1;
    if ((NonDigits(whole) & wholeMask) | (NonDigits(fraction) & fractionMask)) return false;
    // The whole part as the last n digits of an 8-digit number; the fraction as the first m of
    // another, which is ten times its value to 7 decimals.
    mantissa = EightDigits((whole - kZeros) << (8 * (8 - n))) * 10000000u +
               EightDigits((fraction - kZeros) & fractionMask) / 10;
    return true;
}

// ---- SSE2 ----

#if DLS_SSE2
LineMarks FindMarksVector(const char* p) {
    LineMarks m;
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i stop = _mm_set1_epi8('.');
    const auto bits = [](__m128i is) {
        return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(is)));
    };
    for (int i = 0; i < 4; ++i) {
        const __m128i b =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * std::ptrdiff_t{i}));
        m.blanks |= bits(_mm_cmpeq_epi8(b, blank)) << (16 * i);
        m.newlines |= bits(_mm_cmpeq_epi8(b, newline)) << (16 * i);
        m.stops |= bits(_mm_cmpeq_epi8(b, stop)) << (16 * i);
    }
    return m;
}

// Keeps bytes [8 - n, 8) and [9, 9 + m) of a 16-byte window around a full stop at byte 8.
struct WindowMasks {
    alignas(16) uint8_t keep[8][8][16];
    constexpr WindowMasks() : keep() {
        for (int n = 0; n < 8; ++n)
            for (int m = 0; m < 8; ++m)
                for (int i = 0; i < 16; ++i)
                    keep[n][m][i] = (i >= 8 - n && i < 8) || (i >= 9 && i < 9 + m) ? 0xFF : 0;
    }
};
constexpr WindowMasks kWindowMasks;

bool MantissaVector(const char* stop, int n, int m, uint64_t& mantissa) {
    // The 16 bytes around the stop as digit values, everything but the number's digits zeroed:
    // two 8-digit numbers, the whole part and (the stop being a 0) the fraction to 7 decimals.
    const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stop - 8));
    const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(kWindowMasks.keep[n][m]));
    const __m128i values = _mm_sub_epi8(window, _mm_set1_epi8('0'));
    // A digit is at most 9 above '0', unsigned.
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    if (_mm_movemask_epi8(_mm_andnot_si128(digit, keep)) != 0) return false;
    const __m128i digits = _mm_and_si128(values, keep);
    // Multiply-adds of neighbours: 2-digit, 4-digit, then 8-digit numbers.
    const __m128i zero = _mm_setzero_si128();
    const __m128i tens = _mm_set1_epi32(0x0001000A);     // 16-bit pairs (10, 1)
    const __m128i hundreds = _mm_set1_epi32(0x00010064); // (100, 1)
    const __m128i myriads = _mm_set1_epi32(0x00012710);  // (10000, 1)
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), tens),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), tens));
    const __m128i fours = _mm_madd_epi16(pairs, hundreds);
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), myriads);
    const auto both = static_cast<uint64_t>(_mm_cvtsi128_si64(eights));
    mantissa = (both & 0xFFFFFFFFu) * 10000000u + (both >> 32);
    return true;
}
#endif

// One number, [first, last) with its first full stop at stop: false unless an optional minus,
// 1 to 7 digits, the stop and 1 to 7 digits.
template <bool kVector>
bool ParseNumber(const char* first, const char* last, const char* stop, float& out) {
    const bool negative = *first == '-';
    first += negative;
    const long n = stop - first;
    const long m = last - stop - 1;
    if (n < 1 || n > 7 || m < 1 || m > 7) return false;
    uint64_t mantissa = 0;
#if DLS_SSE2
    if constexpr (kVector) {
        if (!MantissaVector(stop, static_cast<int>(n), static_cast<int>(m), mantissa)) return false;
    } else
#endif
    {
        if (!MantissaPortable(first, stop, static_cast<int>(n), static_cast<int>(m), mantissa))
            return false;
    }
    return ScaledToFloat(mantissa, negative, out);
}

template <bool kVector> bool ParseLine(const char* line, float out[4], const char*& next) {
    LineMarks m;
#if DLS_SSE2
    if constexpr (kVector)
        m = FindMarksVector(line);
    else
#endif
        m = FindMarksPortable(line);
    if (m.newlines == 0) return false;
    const int newline = std::countr_zero(m.newlines);
    // Set before the numbers are read, so that finding the next line never waits for them.
    next = line + newline + 1;
    if (newline == 0) return false;
    const int end = line[newline - 1] == '\r' ? newline - 1 : newline;

    // Exactly three blanks before the end.
    uint64_t blanks = m.blanks & ((uint64_t{1} << end) - 1);
    const int b0 = Lowest(blanks);
    blanks &= blanks - 1;
    const int b1 = Lowest(blanks);
    blanks &= blanks - 1;
    const int b2 = Lowest(blanks);
    blanks &= blanks - 1;
    if (blanks != 0 || b2 >= end) return false;
    // The first full stop of each number: a second one fails as a digit, none leaves no
    // fraction.
    const auto stopFrom = [&m](int i) { return Lowest(m.stops >> i) + i; };
    bool ok = ParseNumber<kVector>(line, line + b0, line + stopFrom(0), out[0]);
    ok &= ParseNumber<kVector>(line + b0 + 1, line + b1, line + stopFrom(b0 + 1), out[1]);
    ok &= ParseNumber<kVector>(line + b1 + 1, line + b2, line + stopFrom(b1 + 1), out[2]);
    ok &= ParseNumber<kVector>(line + b2 + 1, line + end, line + stopFrom(b2 + 1), out[3]);
    return ok;
}

} // namespace

bool ParseSampleLine(const char* line, float out[4], const char*& next) {
    return ParseLine<DLS_SSE2 != 0>(line, out, next);
}

bool ParseSampleLinePortable(const char* line, float out[4], const char*& next) {
    return ParseLine<false>(line, out, next);
}
