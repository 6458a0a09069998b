#include "data/Storage.h"

#include <cmath>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

Storage::Storage(const std::string& startDateTime, int sampleInterval, int flowUnit, bool spareFlag)
    : m_spareFlag(spareFlag), m_flowUnit(flowUnit), m_sampleInterval(sampleInterval),
      m_startDateTime(startDateTime) {}

void Storage::SetCalibration(uint8_t pressureOffset, uint8_t gainWhole, uint8_t gainHundredths,
                             char pressureUnit) {
    m_pressureOffset = pressureOffset;
    m_pressureGainWhole = gainWhole;
    m_pressureGainHundredths = gainHundredths;
    m_pressureUnit = pressureUnit;
}

void Storage::AddRawSample(int32_t rawFlow, int32_t rawPressure) {
    ++m_addedSamples;
    const double time = static_cast<double>(m_addedSamples) * m_sampleInterval / 1000.0;
    const float flow = static_cast<float>(rawFlow);

    int32_t d = rawPressure - static_cast<int32_t>(m_pressureOffset);
    if (d < 5) d = 0;
    const float gain = static_cast<float>(m_pressureGainWhole + m_pressureGainHundredths / 100.0);
    // A zero gain yields inf/NaN, stored as it comes (views must cope).
    float p = static_cast<float>(d) / gain;
    if (m_pressureUnit == 'b') p = static_cast<float>(p / 14.504);
    m_volumeTotal = static_cast<float>(m_volumeTotal + m_sampleInterval * flow / 60000.0);
    AddSample(static_cast<float>(time), flow, p, m_volumeTotal);
}

void Storage::AddSample(float time, float flow, float pressure, float volume) {
    m_time->push_back(time);
    m_flow->push_back(flow);
    m_pressure->push_back(pressure);
    m_volume->push_back(volume);
    // A filtered record keeps its measured copies whole: switching the filter off loses nothing.
    if (m_filtered) {
        m_flowUnfiltered.push_back(flow);
        m_pressureUnfiltered.push_back(pressure);
        m_volumeUnfiltered.push_back(volume);
    }
}

void Storage::AppendSamples(const float* time, const float* flow, const float* pressure,
                            const float* volume, size_t n) {
    m_time->insert(m_time->end(), time, time + n);
    m_flow->insert(m_flow->end(), flow, flow + n);
    m_pressure->insert(m_pressure->end(), pressure, pressure + n);
    m_volume->insert(m_volume->end(), volume, volume + n);
    if (m_filtered) {
        m_flowUnfiltered.insert(m_flowUnfiltered.end(), flow, flow + n);
        m_pressureUnfiltered.insert(m_pressureUnfiltered.end(), pressure, pressure + n);
        m_volumeUnfiltered.insert(m_volumeUnfiltered.end(), volume, volume + n);
    }
}

namespace {

// Fresh memory faulted in one call instead of page by page as the samples arrive: about a
// quarter off opening a big workspace in a new process (the kernel's page faults cost more
// than the parsing there). Only whole pages inside the series are touched.
void Prefault([[maybe_unused]] Series& s) {
#if defined(__linux__)
    constexpr int kPopulateWrite = 23; // MADV_POPULATE_WRITE, Linux 5.14; older kernels refuse it
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (reinterpret_cast<uintptr_t>(s.data()) + page - 1) & ~(page - 1);
    const uintptr_t last = reinterpret_cast<uintptr_t>(s.data() + s.capacity()) & ~(page - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, kPopulateWrite);
#endif
}

} // namespace

void Storage::Reserve(size_t n) {
    for (Series* s : {&*m_time, &*m_flow, &*m_pressure, &*m_volume}) {
        s->reserve(n);
        Prefault(*s);
    }
}

Sample Storage::GetSample(size_t k) const {
    return Sample{(*m_time)[k], (*m_flow)[k], (*m_pressure)[k], (*m_volume)[k]};
}

Sample Storage::GetLastSample() const {
    return GetSample(GetSampleCount() - 1);
}

int Storage::GetFinalVolume() const {
    if (m_volume->empty()) return 0;
    const float v = m_volume->back();
    // Out-of-range values would make the int conversion undefined.
    if (!std::isfinite(v) || std::fabs(v) >= 2147483647.0f) return 0;
    return static_cast<int>(v);
}

long long Storage::GetDurationSeconds() const {
    return static_cast<long long>(static_cast<double>(GetSampleCount()) * m_sampleInterval /
                                  1000.0);
}

void Storage::ApplyFilter(bool on, int halfWidth) {
    if (on && !m_filtered) {
        m_flowUnfiltered = *m_flow;
        m_volumeUnfiltered = *m_volume;
        m_pressureUnfiltered = *m_pressure;
        const long long n = static_cast<long long>(m_time->size());
        const long long h = halfWidth;
        Series& flow = *m_flow;
        Series& volume = *m_volume;
        Series& pressure = *m_pressure;
        // In place and in increasing order: earlier averages feed later windows.
        for (long long i = h; i < n - h; ++i) {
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
        m_filtered = true;
    } else if (m_filtered && !on) {
        *m_flow = m_flowUnfiltered;
        *m_volume = m_volumeUnfiltered;
        *m_pressure = m_pressureUnfiltered;
        m_filtered = false;
    }
}
