#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/SeriesMemory.h"

// A sample series.
using Series = std::vector<float, SeriesAllocator<float>>;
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

// A record's texts in one block: their lengths, then their bytes; no block while all are empty.
// A std::string each would cost 32 bytes apiece and a heap block for any longer than 15.
class PackedTexts {
  public:
    enum Field { Title, StartDateTime, Info, FlowMeasurement, PressureMeasurement, kFields };

    PackedTexts() = default;
    PackedTexts(const PackedTexts& other);
    PackedTexts& operator=(const PackedTexts& other);
    PackedTexts(PackedTexts&&) noexcept = default;
    PackedTexts& operator=(PackedTexts&&) noexcept = default;

    std::string_view Get(Field f) const;
    void Set(Field f, std::string_view text);

  private:
    std::size_t BlockSize() const;
    std::unique_ptr<char[]> m_block;
};

// The smallest and largest finite value of a series; empty (min > max) without one.
struct Extent {
    float min = __builtin_inff();
    float max = -__builtin_inff();
    bool Empty() const { return !(min <= max); }
    // Widened by n more values.
    void Add(const float* v, std::size_t n);
};

enum class SeriesColumn { Time, Flow, Pressure, Volume };

// What the statistics learn from one pass over every sample (analysis/SampleSummary.h).
struct SampleSummary;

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

    std::string GetTitle() const { return Text(PackedTexts::Title); }
    void SetTitle(std::string_view s) { m_texts.Set(PackedTexts::Title, s); }
    std::string GetInfo() const { return Text(PackedTexts::Info); }
    void SetInfo(std::string_view s) { m_texts.Set(PackedTexts::Info, s); }
    std::string GetStartDateTime() const { return Text(PackedTexts::StartDateTime); }
    // The texts in place, valid until the record changes: drawing needs only their start.
    std::string_view TitleView() const { return m_texts.Get(PackedTexts::Title); }
    std::string_view InfoView() const { return m_texts.Get(PackedTexts::Info); }
    std::string_view StartDateTimeView() const { return m_texts.Get(PackedTexts::StartDateTime); }
    std::string GetFlowMeasurement() const { return Text(PackedTexts::FlowMeasurement); }
    void SetFlowMeasurement(std::string_view s) { m_texts.Set(PackedTexts::FlowMeasurement, s); }
    std::string GetPressureMeasurement() const { return Text(PackedTexts::PressureMeasurement); }
    void SetPressureMeasurement(std::string_view s) {
        m_texts.Set(PackedTexts::PressureMeasurement, s);
    }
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
    // Raw readings that were lost (a damaged journal): the next one's time leaves their gap,
    // and the volume does not count them.
    void SkipRawSamples(int32_t count) { m_addedSamples += count; }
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
    const Series& MeasuredFlow() const { return m_filtered ? Cols().measured->flow : Flow(); }
    const Series& MeasuredPressure() const {
        return m_filtered ? Cols().measured->pressure : Pressure();
    }
    const Series& MeasuredVolume() const { return m_filtered ? Cols().measured->volume : Volume(); }

    const Series& Time() const { return Cols().time; }
    const Series& Flow() const { return Cols().flow; }
    const Series& Pressure() const { return Cols().pressure; }
    const Series& Volume() const { return Cols().volume; }
    // Shared with the plot: a series that grows later (a live capture) is fetched again.
    ConstSeriesPtr TimePtr() const { return SharedSeries(&Columns::time); }
    ConstSeriesPtr FlowPtr() const { return SharedSeries(&Columns::flow); }
    ConstSeriesPtr PressurePtr() const { return SharedSeries(&Columns::pressure); }
    ConstSeriesPtr VolumePtr() const { return SharedSeries(&Columns::volume); }
    ConstSeriesPtr SeriesPtr(SeriesColumn c) const { return SharedSeries(Field(c)); }

    // Kept with the record, so showing it again scans nothing: extended only over samples
    // appended since it was last asked for, and found anew after the filter changed values.
    Extent ExtentOf(SeriesColumn c) const;
    // The times are all finite and never decrease (what a binary search needs).
    bool TimeNonDecreasing() const;
    // The statistics' pass over every sample, kept with the record by the statistics: none
    // once samples were added or the filter changed since it was kept.
    std::shared_ptr<const SampleSummary> KeptSummary() const;
    void KeepSummary(std::shared_ptr<const SampleSummary> summary) const;

  private:
    struct Measured {
        Series flow;
        Series pressure;
        Series volume;
    };
    struct Columns {
        Series time;
        Series flow;
        Series pressure;
        Series volume;
        // What was measured, kept only while the record is shown filtered.
        LazyPart<Measured> measured;
        // Caches of what the const accessors report, each with the samples it covers.
        mutable Extent extents[4];
        mutable std::size_t extentCovers[4] = {};
        mutable std::size_t orderCovers = 0;
        mutable bool nonDecreasing = true;
        mutable std::shared_ptr<const SampleSummary> summary;
        mutable std::size_t summaryCovers = 0;
    };

    static const Columns& NoColumns();
    const Columns& Cols() const { return m_columns ? *m_columns : NoColumns(); }
    std::string Text(PackedTexts::Field f) const { return std::string(m_texts.Get(f)); }
    ConstSeriesPtr SharedSeries(Series Columns::*field) const;
    static Series Columns::*Field(SeriesColumn c);
    // Values changed in place.
    static void ForgetValueExtents(const Columns& c);

    PackedTexts m_texts;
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
