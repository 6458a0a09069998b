#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A sample series.
using Series = std::vector<float>;
using SeriesPtr = std::shared_ptr<Series>;
using ConstSeriesPtr = std::shared_ptr<const Series>;

// A record's series, shared read-only with the plot layers (which then keep it alive after the
// record is gone) and copied whole when the record is copied.
class OwnedSeries {
  public:
    OwnedSeries() : m_p(std::make_shared<Series>()) {}
    OwnedSeries(const OwnedSeries& other) : m_p(std::make_shared<Series>(*other.m_p)) {}
    OwnedSeries& operator=(const OwnedSeries& other) {
        if (this != &other) m_p = std::make_shared<Series>(*other.m_p);
        return *this;
    }
    OwnedSeries(OwnedSeries&&) noexcept = default;
    OwnedSeries& operator=(OwnedSeries&&) noexcept = default;

    Series* operator->() const { return m_p.get(); }
    Series& operator*() const { return *m_p; }
    const SeriesPtr& Shared() const { return m_p; }

  private:
    SeriesPtr m_p;
};

struct Sample {
    float time = 0;
    float flow = 0;
    float pressure = 0;
    float volume = 0;
};

// One recording: its description and four equal-length series (time, flow, pressure, volume).
// A value type: copies own their own series.
class Storage {
  public:
    Storage(const std::string& startDateTime, int sampleInterval, int flowUnit, bool spareFlag);
    Storage(const Storage& other) = default;
    Storage(Storage&& other) noexcept = default;
    Storage& operator=(const Storage& other) = default;
    Storage& operator=(Storage&& other) noexcept = default;
    virtual ~Storage() = default;

    void SetCalibration(uint8_t pressureOffset, uint8_t gainWhole, uint8_t gainHundredths,
                        char pressureUnit);
    void SetSerialNumber(int n) { m_serialNumber = n; }
    int GetSerialNumber() const { return m_serialNumber; }

    const std::string& GetTitle() const { return m_title; }
    void SetTitle(const std::string& s) { m_title = s; }
    const std::string& GetInfo() const { return m_info; }
    void SetInfo(const std::string& s) { m_info = s; }
    const std::string& GetStartDateTime() const { return m_startDateTime; }
    const std::string& GetFlowMeasurement() const { return m_flowMeasurement; }
    void SetFlowMeasurement(const std::string& s) { m_flowMeasurement = s; }
    const std::string& GetPressureMeasurement() const { return m_pressureMeasurement; }
    void SetPressureMeasurement(const std::string& s) { m_pressureMeasurement = s; }
    int GetFlowUnit() const { return m_flowUnit; }
    int GetSampleInterval() const { return m_sampleInterval; }
    char GetPressureUnit() const { return m_pressureUnit; }
    void SetPressureUnit(char unit) { m_pressureUnit = unit; }
    bool GetSpareFlag() const { return m_spareFlag; }
    uint8_t GetPressureOffset() const { return m_pressureOffset; }
    uint8_t GetPressureGainWhole() const { return m_pressureGainWhole; }
    uint8_t GetPressureGainHundredths() const { return m_pressureGainHundredths; }
    uint32_t GetMemoryEnd() const { return m_memoryEnd; }
    void SetMemoryEnd(uint32_t end) { m_memoryEnd = end; }
    bool IsFiltered() const { return m_filtered; }
    int GetAddedSamples() const { return m_addedSamples; }

    // Converts one raw meter reading (14-bit flow, 10-bit pressure) and appends it.
    void AddRawSample(int32_t rawFlow, int32_t rawPressure);
    // Appends engineering values unchanged (workspace reader).
    void AddSample(float time, float flow, float pressure, float volume);
    // Appends n samples given as four columns (the workspace reader's batches).
    void AppendSamples(const float* time, const float* flow, const float* pressure,
                       const float* volume, size_t n);
    void Reserve(size_t n);

    Sample GetSample(size_t k) const;
    Sample GetLastSample() const;
    size_t GetSampleCount() const { return m_time->size(); }
    int GetFinalVolume() const;
    // Whole seconds: sample count x interval / 1000, truncated.
    long long GetDurationSeconds() const;

    // In-place running smoothing with unfiltered copies kept for switching it off.
    void ApplyFilter(bool on, int halfWidth);

    // What was measured, whether or not the record is shown filtered (files store these).
    const Series& MeasuredFlow() const { return m_filtered ? m_flowUnfiltered : *m_flow; }
    const Series& MeasuredPressure() const {
        return m_filtered ? m_pressureUnfiltered : *m_pressure;
    }
    const Series& MeasuredVolume() const { return m_filtered ? m_volumeUnfiltered : *m_volume; }

    const Series& Time() const { return *m_time; }
    const Series& Flow() const { return *m_flow; }
    const Series& Pressure() const { return *m_pressure; }
    const Series& Volume() const { return *m_volume; }
    ConstSeriesPtr TimePtr() const { return m_time.Shared(); }
    ConstSeriesPtr FlowPtr() const { return m_flow.Shared(); }
    ConstSeriesPtr PressurePtr() const { return m_pressure.Shared(); }
    ConstSeriesPtr VolumePtr() const { return m_volume.Shared(); }

  private:
    std::string m_flowMeasurement;
    std::string m_pressureMeasurement;
    std::string m_info;
    uint8_t m_pressureOffset = 0;
    uint8_t m_pressureGainWhole = 0;
    uint8_t m_pressureGainHundredths = 0;
    char m_pressureUnit = 0;
    std::string m_title;
    uint32_t m_memoryEnd = 0;
    bool m_filtered = false;
    OwnedSeries m_time;
    OwnedSeries m_flow;
    OwnedSeries m_pressure;
    OwnedSeries m_volume;
    Series m_flowUnfiltered;
    Series m_pressureUnfiltered;
    Series m_volumeUnfiltered;
    float m_volumeTotal = 0.0f;
    int32_t m_addedSamples = 0;
    bool m_spareFlag = false;
    int32_t m_flowUnit = 1;
    int32_t m_sampleInterval = 0;
    std::string m_startDateTime;
    int32_t m_serialNumber = 0;
};
