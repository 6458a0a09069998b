#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A sample series.
using Series = std::vector<float>;
using SeriesPtr = std::shared_ptr<Series>;
using ConstSeriesPtr = std::shared_ptr<const Series>;

// A part of a record kept on the heap only once it holds something, so that a record without
// texts or samples allocates nothing (a workspace may hold millions of them). Copies are deep;
// the shared pointer lets the plot layers keep a record's series alive after the record is gone.
template <typename T> class LazyPart {
  public:
    LazyPart() = default;
    LazyPart(const LazyPart& other) : m_p(other.m_p ? std::make_shared<T>(*other.m_p) : nullptr) {}
    LazyPart& operator=(const LazyPart& other) {
        if (this != &other) m_p = other.m_p ? std::make_shared<T>(*other.m_p) : nullptr;
        return *this;
    }
    LazyPart(LazyPart&&) noexcept = default;
    LazyPart& operator=(LazyPart&&) noexcept = default;

    explicit operator bool() const { return m_p != nullptr; }
    const T* operator->() const { return m_p.get(); }
    const T& operator*() const { return *m_p; }
    T& Make() {
        if (!m_p) m_p = std::make_shared<T>();
        return *m_p;
    }
    void Reset() { m_p.reset(); }
    const std::shared_ptr<T>& Shared() const { return m_p; }

  private:
    std::shared_ptr<T> m_p;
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
    ~Storage() = default;

    void SetCalibration(uint8_t pressureOffset, uint8_t gainWhole, uint8_t gainHundredths,
                        char pressureUnit);
    void SetSerialNumber(int n) { m_serialNumber = n; }
    int GetSerialNumber() const { return m_serialNumber; }

    const std::string& GetTitle() const { return Text(&Texts::title); }
    void SetTitle(const std::string& s) { SetText(&Texts::title, s); }
    const std::string& GetInfo() const { return Text(&Texts::info); }
    void SetInfo(const std::string& s) { SetText(&Texts::info, s); }
    const std::string& GetStartDateTime() const { return Text(&Texts::startDateTime); }
    const std::string& GetFlowMeasurement() const { return Text(&Texts::flowMeasurement); }
    void SetFlowMeasurement(const std::string& s) { SetText(&Texts::flowMeasurement, s); }
    const std::string& GetPressureMeasurement() const { return Text(&Texts::pressureMeasurement); }
    void SetPressureMeasurement(const std::string& s) { SetText(&Texts::pressureMeasurement, s); }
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
    size_t GetSampleCount() const { return Cols().time.size(); }
    int GetFinalVolume() const;
    // Whole seconds: sample count x interval / 1000, truncated.
    long long GetDurationSeconds() const;

    // In-place running smoothing with unfiltered copies kept for switching it off.
    void ApplyFilter(bool on, int halfWidth);

    // What was measured, whether or not the record is shown filtered (files store these).
    const Series& MeasuredFlow() const { return m_filtered ? Cols().flowUnfiltered : Flow(); }
    const Series& MeasuredPressure() const {
        return m_filtered ? Cols().pressureUnfiltered : Pressure();
    }
    const Series& MeasuredVolume() const { return m_filtered ? Cols().volumeUnfiltered : Volume(); }

    const Series& Time() const { return Cols().time; }
    const Series& Flow() const { return Cols().flow; }
    const Series& Pressure() const { return Cols().pressure; }
    const Series& Volume() const { return Cols().volume; }
    // Shared with the plot: a series that grows later (a live capture) is fetched again.
    ConstSeriesPtr TimePtr() const { return SharedSeries(&Columns::time); }
    ConstSeriesPtr FlowPtr() const { return SharedSeries(&Columns::flow); }
    ConstSeriesPtr PressurePtr() const { return SharedSeries(&Columns::pressure); }
    ConstSeriesPtr VolumePtr() const { return SharedSeries(&Columns::volume); }

  private:
    struct Texts {
        std::string title;
        std::string startDateTime;
        std::string info;
        std::string flowMeasurement;
        std::string pressureMeasurement;
    };
    struct Columns {
        Series time;
        Series flow;
        Series pressure;
        Series volume;
        // What was measured, kept while the record is shown filtered.
        Series flowUnfiltered;
        Series pressureUnfiltered;
        Series volumeUnfiltered;
    };

    static const std::string& NoText();
    static const Columns& NoColumns();
    const Columns& Cols() const { return m_columns ? *m_columns : NoColumns(); }
    void SetText(std::string Texts::*field, const std::string& s);
    const std::string& Text(std::string Texts::*field) const {
        return m_texts ? (*m_texts).*field : NoText();
    }
    ConstSeriesPtr SharedSeries(Series Columns::*field) const;

    LazyPart<Texts> m_texts;
    LazyPart<Columns> m_columns;
    uint32_t m_memoryEnd = 0;
    float m_volumeTotal = 0.0f;
    int32_t m_addedSamples = 0;
    int32_t m_flowUnit = 1;
    int32_t m_sampleInterval = 0;
    int32_t m_serialNumber = 0;
    uint8_t m_pressureOffset = 0;
    uint8_t m_pressureGainWhole = 0;
    uint8_t m_pressureGainHundredths = 0;
    char m_pressureUnit = 0;
    bool m_filtered = false;
    bool m_spareFlag = false;
};
