#include "data/Storage.h"

#include <cmath>

namespace {
SeriesPtr NewSeries() {
    return std::make_shared<Series>();
}
SeriesPtr CopySeries(const SeriesPtr& s) {
    return std::make_shared<Series>(s ? *s : Series{});
}
} // namespace

Storage::Storage(const std::string& startDateTime, int sampleInterval, int flowUnit, bool spareFlag)
    : m_time(NewSeries()), m_flow(NewSeries()), m_pressure(NewSeries()), m_volume(NewSeries()),
      m_spareFlag(spareFlag), m_flowUnit(flowUnit), m_sampleInterval(sampleInterval),
      m_startDateTime(startDateTime) {}

Storage::Storage(const Storage& other)
    : m_flowMeasurement(other.m_flowMeasurement),
      m_pressureMeasurement(other.m_pressureMeasurement), m_info(other.m_info),
      m_pressureOffset(other.m_pressureOffset), m_pressureGainWhole(other.m_pressureGainWhole),
      m_pressureGainHundredths(other.m_pressureGainHundredths),
      m_pressureUnit(other.m_pressureUnit), m_title(other.m_title), m_memoryEnd(other.m_memoryEnd),
      m_filtered(other.m_filtered), m_time(CopySeries(other.m_time)),
      m_flow(CopySeries(other.m_flow)), m_pressure(CopySeries(other.m_pressure)),
      m_volume(CopySeries(other.m_volume)), m_flowUnfiltered(other.m_flowUnfiltered),
      m_pressureUnfiltered(other.m_pressureUnfiltered),
      m_volumeUnfiltered(other.m_volumeUnfiltered), m_volumeTotal(other.m_volumeTotal),
      m_addedSamples(other.m_addedSamples), m_spareFlag(other.m_spareFlag),
      m_flowUnit(other.m_flowUnit), m_sampleInterval(other.m_sampleInterval),
      m_startDateTime(other.m_startDateTime), m_serialNumber(other.m_serialNumber) {}

Storage& Storage::operator=(const Storage& other) {
    if (this != &other) {
        Storage copy(other);
        *this = std::move(copy);
    }
    return *this;
}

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
    m_time->push_back(static_cast<float>(time));

    const float flow = static_cast<float>(rawFlow);
    m_flow->push_back(flow);

    int32_t d = rawPressure - static_cast<int32_t>(m_pressureOffset);
    if (d < 5) d = 0;
    const float gain = static_cast<float>(m_pressureGainWhole + m_pressureGainHundredths / 100.0);
    // A zero gain yields inf/NaN, stored as it comes (views must cope).
    float p = static_cast<float>(d) / gain;
    if (m_pressureUnit == 'b') p = static_cast<float>(p / 14.504);
    m_pressure->push_back(p);

    m_volumeTotal = static_cast<float>(m_volumeTotal + m_sampleInterval * flow / 60000.0);
    m_volume->push_back(m_volumeTotal);
}

void Storage::AddSample(float time, float flow, float pressure, float volume) {
    m_time->push_back(time);
    m_flow->push_back(flow);
    m_pressure->push_back(pressure);
    m_volume->push_back(volume);
}

void Storage::AppendSamples(const float* time, const float* flow, const float* pressure,
                            const float* volume, size_t n) {
    m_time->insert(m_time->end(), time, time + n);
    m_flow->insert(m_flow->end(), flow, flow + n);
    m_pressure->insert(m_pressure->end(), pressure, pressure + n);
    m_volume->insert(m_volume->end(), volume, volume + n);
}

void Storage::Reserve(size_t n) {
    m_time->reserve(n);
    m_flow->reserve(n);
    m_pressure->reserve(n);
    m_volume->reserve(n);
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
