#include "data/CsvExport.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/FastFormat.h"
#include "data/TextEncoding.h"
#include "data/UnitTexts.h"
#include "data/AtomicFile.h"

namespace {

// The in-memory writers only stage pieces before appending them to the string.

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The texts the program itself writes into the measurement fields ("%.0f", "%.2f").
bool IsPlainNumber(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    bool digits = false;
    while (i < t.size() && IsDigit(t[i]))
        ++i, digits = true;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i]))
            ++i, digits = true;
    }
    return digits && i == t.size();
}

void PutLine(OutBuffer& out, std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    out.Put(a);
    out.Put(b);
    out.Put(c);
    out.Put("\r\n");
}

char* FormatCsvSampleByNumber(char* out, float time, float flow, float volume, float pressure) {
    out = FormatFixedN<2>(out, time);
    *out++ = ',';
    out = FormatFixedN<0>(out, flow);
    *out++ = ',';
    out = FormatFixedN<0>(out, volume);
    *out++ = ',';
    out = FormatFixedN<2>(out, pressure);
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

#if defined(__x86_64__) && defined(__SSE2__)
// One number from its eight ASCII digits and the mask of its zero digits, then the separator.
template <int D>
char* PutNumber(char* out, uint64_t text, unsigned zeroDigits, bool negative, char separator) {
    if (negative) *out++ = '-';
    out = fastformat_detail::PutEightDigits<D>(out, text, std::countr_one(zeroDigits));
    *out++ = separator;
    return out;
}
#endif

} // namespace

char* FormatCsvSample(char* out, float time, float flow, float volume, float pressure) {
#if defined(__x86_64__) && defined(__SSE2__)
    // All four numbers at once: a CSV export is mostly these lines, and number by number the
    // work is mostly finding digits. Scaled to hundredths or units in doubles (exact).
    const __m128 values = _mm_set_ps(pressure, volume, flow, time);
    const int signs = _mm_movemask_ps(values);
    const __m128 magnitudes = _mm_andnot_ps(_mm_set1_ps(-0.0f), values);
    const __m128d timeFlow = _mm_mul_pd(_mm_cvtps_pd(magnitudes), _mm_set_pd(1.0, 100.0));
    const __m128d volumePressure =
        _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(magnitudes, magnitudes)), _mm_set_pd(100.0, 1.0));
    // Eight digits at most here; larger values, inf and nan go number by number.
    const __m128d limit = _mm_set1_pd(1e8);
    if (_mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(timeFlow, limit),
                                   _mm_cmplt_pd(volumePressure, limit))) != 3) [[unlikely]]
        return FormatCsvSampleByNumber(out, time, flow, volume, pressure);
    // Rounded half to even by the default rounding mode, as printf rounds.
    const __m128i n =
        _mm_unpacklo_epi64(_mm_cvtpd_epi32(timeFlow), _mm_cvtpd_epi32(volumePressure));
    // Halves of four digits: n / 10000 as a multiply-high (exact for any 32-bit n), then the
    // remainder; packed as 16-bit lanes high, low, high, low...
    const __m128i magic = _mm_set1_epi32(static_cast<int>(0xD1B71759u));
    const __m128i q02 = _mm_srli_epi64(_mm_mul_epu32(n, magic), 45);
    const __m128i q13 = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(n, 32), magic), 45);
    const __m128i high = _mm_or_si128(q02, _mm_slli_epi64(q13, 32));
    const __m128i low = _mm_sub_epi32(n, _mm_madd_epi16(high, _mm_set1_epi32(10000)));
    const __m128i halves = _mm_or_si128(high, _mm_slli_epi32(low, 16));
    // Each half into two 2-digit numbers (x / 100 as (x * 5243) >> 19, exact below 43699), and
    // those into digits (x / 10 as (x * 6554) >> 16, exact below 16384).
    const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(halves, _mm_set1_epi16(5243)), 3);
    const __m128i rest = _mm_sub_epi16(halves, _mm_mullo_epi16(hundreds, _mm_set1_epi16(100)));
    const auto digits = [](__m128i twoDigits) {
        const __m128i tens = _mm_mulhi_epu16(twoDigits, _mm_set1_epi16(6554));
        const __m128i units = _mm_sub_epi16(twoDigits, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
        return _mm_or_si128(tens, _mm_slli_epi16(units, 8));
    };
    const __m128i first = digits(_mm_unpacklo_epi16(hundreds, rest));  // time, flow
    const __m128i second = digits(_mm_unpackhi_epi16(hundreds, rest)); // volume, pressure
    const auto zeros = [](__m128i d) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(d, _mm_setzero_si128())));
    };
    const unsigned zeroFirst = zeros(first), zeroSecond = zeros(second);
    const __m128i ascii = _mm_set1_epi8('0');
    const __m128i textFirst = _mm_add_epi8(first, ascii);
    const __m128i textSecond = _mm_add_epi8(second, ascii);
    const auto lowWord = [](__m128i v) { return static_cast<uint64_t>(_mm_cvtsi128_si64(v)); };
    out = PutNumber<2>(out, lowWord(textFirst), zeroFirst & 0xFF, signs & 1, ',');
    out = PutNumber<0>(out, lowWord(_mm_unpackhi_epi64(textFirst, textFirst)), zeroFirst >> 8,
                       signs & 2, ',');
    out = PutNumber<0>(out, lowWord(textSecond), zeroSecond & 0xFF, signs & 4, ',');
    out = PutNumber<2>(out, lowWord(_mm_unpackhi_epi64(textSecond, textSecond)), zeroSecond >> 8,
                       signs & 8, '\r');
    *out++ = '\n';
    return out;
#else
    return FormatCsvSampleByNumber(out, time, flow, volume, pressure);
#endif
}

void WriteCsv(OutBuffer& out, const std::string& path, const Storage& record) {
    const FlowUnitTexts& flowTexts = FlowTexts(record.GetFlowUnit());
    const std::string pressureUnit = CsvPressureUnit(record.GetPressureUnit());
    // UTF-8 with its byte-order mark: spreadsheets then read letters beyond ASCII right.
    out.Put(kUtf8Bom);
    PutLine(out, "File Name,", CsvField(path));
    PutLine(out, "Title,", CsvField(record.GetTitle() + " " + record.GetStartDateTime()));
    PutLine(out, "Information,", CsvField(record.GetInfo()));
    PutLine(out, "Flow Measurement,", CsvField(record.GetFlowMeasurement()),
            std::string(",") + flowTexts.csvFlowUnit);
    PutLine(out, "Pressure Measurement,", CsvField(record.GetPressureMeasurement()),
            "," + pressureUnit);
    PutLine(out, std::string("Time (s),Flow (") + flowTexts.csvFlowUnit + "),Volume (" +
                     flowTexts.csvVolumeUnit + "),Pressure (" + pressureUnit + ")");

    const std::size_t n = record.GetSampleCount();
    const float* time = record.Time().data();
    const float* flow = record.Flow().data();
    const float* pressure = record.Pressure().data();
    const float* volume = record.Volume().data();
    for (std::size_t k = 0; k < n; ++k)
        out.Commit(FormatCsvSample(out.Room(4 * kMaxNumberChars + 8), time[k], flow[k], volume[k],
                                   pressure[k]));
}

std::string CsvDefaultFileName(const std::string& startDateTime) {
    std::string name = startDateTime;
    for (char& c : name) {
        if (c == ':' || c == '/' || c == '.' || c == ',' || c == '\'') c = '_';
    }
    return name;
}

std::string CsvCompletePath(const std::string& chosen) {
    return chosen.find(".csv") == std::string::npos ? chosen + ".csv" : chosen;
}

std::string CsvField(std::string_view raw) {
    const std::string text = TextAsUtf8(raw);
    std::string field;
    field.reserve(text.size() + 3);
    // What spreadsheets take for the start of a formula, the full-width forms included.
    const bool formulaLike =
        !text.empty() &&
        (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' || text[0] == '\t' ||
         text[0] == '\r' || text.rfind("\xEF\xBC\x9D", 0) == 0 ||
         text.rfind("\xEF\xBC\x8B", 0) == 0 || text.rfind("\xEF\xBC\x8D", 0) == 0 ||
         text.rfind("\xEF\xBC\xA0", 0) == 0);
    if (formulaLike && !IsPlainNumber(text)) field += '\'';
    field.append(text);
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string FormatCsv(const std::string& path, const Storage& record) {
    return FormatToString([&](OutBuffer& out) { WriteCsv(out, path, record); });
}

bool WriteCsvFile(const std::string& path, const Storage& record, std::string* error) {
    return WriteFileAtomically(
        path, [&](OutBuffer& out) { WriteCsv(out, path, record); }, error);
}
