/*
 * Holds one recording: its texts packed into a single block, and its samples in parallel columns
 * for time, flow, pressure and volume, made when first needed. Samples arrive raw through
 * AddRawSample, which converts them, or ready-made, singly or in bulk. Extents, time order and a
 * summary are cached beside the columns with the number of samples they cover, so a longer series
 * is noticed by its length. A change of values at the same length is not, and must drop the caches
 * itself, as ApplyFilter does.
 */
#include "data/Storage.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

#include "data/UnitTexts.h"

PackedTexts::PackedTexts(const PackedTexts& other) {
    *this = other;
}

// The new block is filled before the old one is let go, so a failed allocation leaves this object
// as it was.
PackedTexts& PackedTexts::operator=(const PackedTexts& other) {
    if (this == &other) return *this;
    if (!other.m_block) {
        m_block.reset();
        return *this;
    }
    const std::size_t n = other.BlockSize();
    auto block = std::make_unique<char[]>(n);
    std::memcpy(block.get(), other.m_block.get(), n);
    m_block = std::move(block);
    return *this;
}

// The block is the length of every field as uint32_t, followed by the texts end to end without
// terminators.
std::size_t PackedTexts::BlockSize() const {
    std::size_t n = kFields * sizeof(uint32_t);
    for (int f = 0; f < kFields; ++f)
        n += Get(static_cast<Field>(f)).size();
    return n;
}

// A text starts after the header and all texts before it: with lengths 3, 0, 2 the third begins 3
// bytes past the header. The view points into the block and dies with the next Set that replaces
// it.
std::string_view PackedTexts::Get(Field f) const {
    if (!m_block) return {};
    uint32_t lengths[kFields];
    std::memcpy(lengths, m_block.get(), sizeof lengths);
    std::size_t at = sizeof lengths;
    for (int i = 0; i < f; ++i)
        at += lengths[i];
    return {m_block.get() + at, lengths[f]};
}

// Rebuilds the whole block, as a new length shifts every later text. The views gathered here point
// into the old block, which must therefore live until the copying is done; so text may itself come
// from Get on this object. When all texts are empty no block is kept.
void PackedTexts::Set(Field f, std::string_view text) {
    if (!m_block && text.empty()) return;
    std::string_view texts[kFields];
    for (int i = 0; i < kFields; ++i)
        texts[i] = i == f ? text : Get(static_cast<Field>(i));
    uint32_t lengths[kFields];
    std::size_t total = 0;
    for (int i = 0; i < kFields; ++i) {
        // A text never comes near 4 GB (lines of a workspace are bounded far below).
        lengths[i] = static_cast<uint32_t>(std::min<std::size_t>(texts[i].size(), UINT32_MAX));
        total += lengths[i];
    }
    if (total == 0) {
        m_block.reset();
        return;
    }
    auto block = std::make_unique<char[]>(sizeof lengths + total);
    std::memcpy(block.get(), lengths, sizeof lengths);
    char* p = block.get() + sizeof lengths;
    for (int i = 0; i < kFields; ++i) {
        if (lengths[i] > 0) std::memcpy(p, texts[i].data(), lengths[i]);
        p += lengths[i];
    }
    m_block = std::move(block);
}

Storage::Storage(const std::string& startDateTime, int sampleInterval, int flowUnit, bool spareFlag)
    : m_flowUnit(flowUnit), m_sampleInterval(sampleInterval), m_spareFlag(spareFlag) {
    m_texts.Set(PackedTexts::StartDateTime, startDateTime);
}

const Storage::Columns& Storage::NoColumns() {
    static const Columns none;
    return none;
}

// The pointer returned aims at one series but shares ownership of the whole Columns, so a holder
// keeps all of them alive even after this record is gone.
ConstSeriesPtr Storage::SharedSeries(Series Columns::*field) const {
    if (!m_columns) {
        static const auto none = std::make_shared<const Series>();
        return none;
    }
    const std::shared_ptr<Columns>& columns = m_columns.Shared();
    return ConstSeriesPtr(columns, &(columns.get()->*field));
}

Series Storage::Columns::*Storage::Field(SeriesColumn c) {
    switch (c) {
    case SeriesColumn::Time:
        return &Columns::time;
    case SeriesColumn::Flow:
        return &Columns::flow;
    case SeriesColumn::Pressure:
        return &Columns::pressure;
    default:
        return &Columns::volume;
    }
}

// Widens the present range, so a series can be added in pieces. A value is finite when x - x
// equals 0: infinity and NaN both give NaN there. This relies on strict IEEE arithmetic; under
// fast-math options the compiler may take the test as true.
void Extent::Add(const float* v, std::size_t n) {
    // A non-finite value leaves both ends as they are.
    float lo = min, hi = max;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Four values at a time: a plain loop chains every minimum on the one before and does not
    // vectorise. Non-finite values are replaced by the end they cannot move.
    const __m128 zero = _mm_setzero_ps(), inf = _mm_set1_ps(__builtin_inff());
    const __m128 minusInf = _mm_set1_ps(-__builtin_inff());
    __m128 lo4 = _mm_set1_ps(lo), hi4 = _mm_set1_ps(hi);
    for (; i + 4 <= n; i += 4) {
        const __m128 x = _mm_loadu_ps(v + i);
        const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(x, x), zero);
        // Each lane takes x where finite and the infinity otherwise: 3, NaN, -2, inf enter the
        // minimum as 3, inf, -2, inf and the maximum as 3, -inf, -2, -inf.
        lo4 = _mm_min_ps(lo4, _mm_or_ps(_mm_and_ps(finite, x), _mm_andnot_ps(finite, inf)));
        hi4 = _mm_max_ps(hi4, _mm_or_ps(_mm_and_ps(finite, x), _mm_andnot_ps(finite, minusInf)));
    }
    float l[4], h[4];
    _mm_storeu_ps(l, lo4);
    _mm_storeu_ps(h, hi4);
    lo = *std::min_element(l, l + 4);
    hi = *std::max_element(h, h + 4);
#endif
    for (; i < n; ++i) {
        const bool finite = v[i] - v[i] == 0.0f;
        lo = std::min(lo, finite ? v[i] : lo);
        hi = std::max(hi, finite ? v[i] : hi);
    }
    min = lo;
    max = hi;
}

// Scans only what was added since the last call: with 1000 samples covered and 1200 present, 200
// are read. A series shorter than what was covered starts afresh.
Extent Storage::ExtentOf(SeriesColumn c) const {
    if (!m_columns) return {};
    const Columns& cols = *m_columns;
    const auto i = static_cast<std::size_t>(c);
    const Series& s = cols.*Field(c);
    if (cols.extentCovers[i] > s.size()) {
        cols.extents[i] = {};
        cols.extentCovers[i] = 0;
    }
    cols.extents[i].Add(s.data() + cols.extentCovers[i], s.size() - cols.extentCovers[i]);
    cols.extentCovers[i] = s.size();
    return cols.extents[i];
}

// True when every time is finite and none is below the one before; equal times pass. Only new
// samples are checked, and once the answer is false it stays so until the series shrinks.
bool Storage::TimeNonDecreasing() const {
    if (!m_columns) return true;
    const Columns& cols = *m_columns;
    const Series& t = cols.time;
    if (cols.orderCovers > t.size()) {
        cols.orderCovers = 0;
        cols.nonDecreasing = true;
    }
    std::size_t i = cols.orderCovers;
    // The first value has no predecessor, so only its finiteness counts. Starting at 1 also keeps
    // the reads of i - 1 below inside the series.
    if (i == 0 && !t.empty()) {
        cols.nonDecreasing = t[0] - t[0] == 0.0f;
        i = 1;
    }
#if defined(__SSE2__)
    // Four at a time: each value finite and not below the one before it.
    const __m128 zero = _mm_setzero_ps();
    for (; i + 4 <= t.size() && cols.nonDecreasing; i += 4) {
        // The two loads overlap by three values: at i = 1, samples 1 to 4 are compared with
        // samples 0 to 3.
        const __m128 x = _mm_loadu_ps(t.data() + i), before = _mm_loadu_ps(t.data() + i - 1);
        const __m128 ok = _mm_and_ps(_mm_cmpeq_ps(_mm_sub_ps(x, x), zero), _mm_cmpge_ps(x, before));
        cols.nonDecreasing = _mm_movemask_ps(ok) == 0xF;
    }
#endif
    for (; i < t.size() && cols.nonDecreasing; ++i)
        cols.nonDecreasing = t[i] - t[i] == 0.0f && t[i] >= t[i - 1];
    cols.orderCovers = t.size();
    return cols.nonDecreasing;
}

// A summary counts only while the number of samples is the one it was kept for; after any are
// added the caller gets null.
std::shared_ptr<const SampleSummary> Storage::KeptSummary() const {
    if (!m_columns || m_columns->summaryCovers != m_columns->time.size()) return nullptr;
    return m_columns->summary;
}

void Storage::KeepSummary(std::shared_ptr<const SampleSummary> summary) const {
    if (!m_columns) return;
    m_columns->summary = std::move(summary);
    m_columns->summaryCovers = m_columns->time.size();
}

// Applies to raw samples added from now on; those already stored are not converted again.
void Storage::SetCalibration(uint8_t pressureOffset, uint8_t gainWhole, uint8_t gainHundredths,
                             char pressureUnit) {
    m_pressureOffset = pressureOffset;
    m_pressureGainWhole = gainWhole;
    m_pressureGainHundredths = gainHundredths;
    m_pressureUnit = pressureUnit;
}

void Storage::AddRawSample(int32_t rawFlow, int32_t rawPressure) {
    ++m_addedSamples;
    // Counted from the number of raw samples rather than summed, so rounding does not build up.
    // The interval is in milliseconds and the first sample lies one interval in: at 500 the times
    // are 0.5, 1.0, 1.5.
    const double time = static_cast<double>(m_addedSamples) * m_sampleInterval / 1000.0;
    const float flow = static_cast<float>(rawFlow);

    int32_t d = rawPressure - static_cast<int32_t>(m_pressureOffset);
    // Readings less than 5 above the offset, or below it, count as zero: with offset 10, raw 14
    // gives 0 and raw 15 gives 5.
    if (d < 5) d = 0;
    // Whole 2 and hundredths 50 make a gain of 2.5, so a difference of 250 becomes 100 before any
    // unit conversion.
    const float gain = static_cast<float>(m_pressureGainWhole + m_pressureGainHundredths / 100.0);
    // A zero gain yields inf/NaN, stored as it comes (views must cope).
    float p = static_cast<float>(d) / gain;
    if (m_pressureUnit == 'b') p = static_cast<float>(p / kPsiPerBar);
    // Flow is per minute and the interval in milliseconds, hence 60000: a flow of 6 over 500 ms
    // adds 0.05.
    m_volumeTotal = static_cast<float>(m_volumeTotal + m_sampleInterval * flow / 60000.0);
    AddSample(static_cast<float>(time), flow, p, m_volumeTotal);
}

// All columns grow together, since GetSample reads them with one index. The running count and
// volume of AddRawSample are not touched here.
void Storage::AddSample(float time, float flow, float pressure, float volume) {
    Columns& c = m_columns.Make();
    c.time.push_back(time);
    c.flow.push_back(flow);
    c.pressure.push_back(pressure);
    c.volume.push_back(volume);
    // A filtered record keeps its measured copies whole: switching the filter off loses nothing.
    if (m_filtered) {
        Measured& m = c.measured.Make();
        m.flow.push_back(flow);
        m.pressure.push_back(pressure);
        m.volume.push_back(volume);
    }
}

void Storage::AppendSamples(const float* time, const float* flow, const float* pressure,
                            const float* volume, size_t n) {
    if (n == 0) return;
    Columns& c = m_columns.Make();
    c.time.insert(c.time.end(), time, time + n);
    c.flow.insert(c.flow.end(), flow, flow + n);
    c.pressure.insert(c.pressure.end(), pressure, pressure + n);
    c.volume.insert(c.volume.end(), volume, volume + n);
    if (m_filtered) {
        Measured& m = c.measured.Make();
        m.flow.insert(m.flow.end(), flow, flow + n);
        m.pressure.insert(m.pressure.end(), pressure, pressure + n);
        m.volume.insert(m.volume.end(), volume, volume + n);
    }
}

// For a change of values that leaves the length alone, which the cover counts cannot notice. The
// extent and order of the times stay, as the filter does not alter them.
void Storage::ForgetValueExtents(const Columns& c) {
    for (SeriesColumn v : {SeriesColumn::Flow, SeriesColumn::Pressure, SeriesColumn::Volume}) {
        c.extents[static_cast<std::size_t>(v)] = {};
        c.extentCovers[static_cast<std::size_t>(v)] = 0;
    }
    c.summary.reset();
}

namespace {

// Fresh memory faulted in one call instead of page by page as the samples arrive: about a
// quarter off opening a big workspace in a new process (the kernel's page faults cost more
// than the parsing there). Only whole pages inside the series are touched.
void Prefault([[maybe_unused]] Series& s) {
#if defined(__linux__)
    constexpr int kPopulateWrite = 23; // MADV_POPULATE_WRITE, Linux 5.14; older kernels refuse it
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    char* const begin = reinterpret_cast<char*>(s.data());
    char* const end = reinterpret_cast<char*>(s.data() + s.capacity());
    // Rounds up to a page start: with 4096-byte pages, an address 4 past a boundary moves on by
    // 4092. The outer remainder keeps an aligned address where it is instead of skipping a page.
    char* const first = begin + (page - reinterpret_cast<uintptr_t>(begin) % page) % page;
    char* const last = end - reinterpret_cast<uintptr_t>(end) % page;
    if (last > first) madvise(first, static_cast<size_t>(last - first), kPopulateWrite);
#endif
}

} // namespace

void Storage::Reserve(size_t n) {
    if (n == 0) return;
    Columns& c = m_columns.Make();
    for (Series* s : {&c.time, &c.flow, &c.pressure, &c.volume}) {
        s->reserve(n);
        Prefault(*s);
    }
}

// No bounds check: k must be below the sample count, and GetLastSample needs at least one sample.
Sample Storage::GetSample(size_t k) const {
    const Columns& c = Cols();
    return Sample{c.time[k], c.flow[k], c.pressure[k], c.volume[k]};
}

Sample Storage::GetLastSample() const {
    return GetSample(GetSampleCount() - 1);
}

int Storage::GetFinalVolume() const {
    const Series& volume = Volume();
    if (volume.empty()) return 0;
    // As a float the limit below is 2147483648, so every value that passes fits an int. The
    // conversion drops the fraction: 12.9 gives 12.
    const float v = volume.back();
    // Out-of-range values would make the int conversion undefined.
    if (!std::isfinite(v) || std::fabs(v) >= 2147483647.0f) return 0;
    return static_cast<int>(v);
}

// Worked out from the count and the interval, not the time column, and cut to whole seconds: 7
// samples at 500 ms give 3.
long long Storage::GetDurationSeconds() const {
    return static_cast<long long>(static_cast<double>(GetSampleCount()) * m_sampleInterval /
                                  1000.0);
}

// Replaces flow, volume and pressure by a moving average over 2 * halfWidth + 1 samples, or brings
// the measured values back. Asking for the state already in force does nothing, so a new width
// takes effect only after switching off and on again.
void Storage::ApplyFilter(bool on, int halfWidth) {
    if (on && !m_filtered) {
        Columns& c = m_columns.Make();
        Measured& m = c.measured.Make();
        m.flow = c.flow;
        m.volume = c.volume;
        m.pressure = c.pressure;
        // Signed, so that n - h below can go negative for a short record and the loop simply does
        // not run.
        const long long n = static_cast<long long>(c.time.size());
        const long long h = halfWidth;
        Series& flow = c.flow;
        Series& volume = c.volume;
        Series& pressure = c.pressure;
        // In place and in increasing order: earlier averages feed later windows.
        for (long long i = h; i < n - h; ++i) {
            // The first and last h samples lack a full window and stay as measured. With h = 1,
            // the values 0, 0, 9, 0 become 0, 3, 4, 0: the 4 is (3 + 9 + 0) / 3, using the 3 just
            // written.
            double f = 0, v = 0, p = 0;
            for (long long j = i - h; j <= i + h; ++j) {
                f += flow[j];
                v += volume[j];
                p += pressure[j];
            }
            const double w = 2.0 * h + 1;
            flow[i] = static_cast<float>(f / w);
            volume[i] = static_cast<float>(v / w);
            pressure[i] = static_cast<float>(p / w);
        }
        ForgetValueExtents(c);
        m_filtered = true;
    } else if (m_filtered && !on) {
        Columns& c = m_columns.Make();
        // Copied into the series the plot holds, then the copies are let go.
        const Measured& m = *c.measured;
        c.flow = m.flow;
        c.volume = m.volume;
        c.pressure = m.pressure;
        // Must follow the copying, as m refers to what is let go here.
        c.measured.Reset();
        ForgetValueExtents(c);
        m_filtered = false;
    }
}
