// Whole-workspace outputs: every record of a 200 MB workspace in one CSV file beside a memcpy of
// the same bytes (goal: at most 15x), a PDF report of 100 such records (goal: at most 5 s), and
// one page whose title and notes are a megabyte each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "BenchRecords.h"
#include "BenchTiming.h"
#include "data/AllRecordsCsv.h"
#include "plot/Report.h"

namespace {

constexpr int kRecords = 100;
constexpr int kSamples = 43690; // as a workspace file, about 200 MB

struct Data {
    std::vector<Storage> records;
    std::size_t csvSize = 0;
    std::unique_ptr<char[]> source, copy;
};

// Downloaded-looking recordings, made the way the workspace benchmarks make theirs.
Data& Fixture() {
    static Data* data = [] {
        auto* d = new Data;
        uint32_t seed = 11;
        for (int r = 0; r < kRecords; ++r) {
            Storage s("12/05/2009 9:03:41", 250, r % 2, false);
            s.SetCalibration(20, 12, 50, r % 3 ? 'p' : 'b');
            s.SetTitle(r % 5 ? "Memory" : "Live, line \"3\"");
            AddDownloadedSamples(s, r, kSamples, seed);
            d->records.push_back(std::move(s));
        }
        OutBuffer counter([d](std::string_view piece) {
            d->csvSize += piece.size();
            return true;
        });
        WriteAllRecordsCsv(counter, d->records);
        counter.Finish();
        d->source = std::make_unique<char[]>(d->csvSize);
        d->copy = std::make_unique<char[]>(d->csvSize);
        std::memset(d->source.get(), 'x', d->csvSize);
        std::memset(d->copy.get(), 0, d->csvSize); // touched before any timing
        return d;
    }();
    return *data;
}

void BM_AllRecordsCsvMemcpy(benchmark::State& state) {
    Data& d = Fixture();
    Timed(state, "all_csv_memcpy", [&] {
        std::memcpy(d.copy.get(), d.source.get(), d.csvSize);
        benchmark::ClobberMemory();
    });
    SetBytes(state, d.csvSize);
}

void BM_AllRecordsCsv(benchmark::State& state) {
    Data& d = Fixture();
    Timed(state, "all_csv", [&] {
        char* dest = d.copy.get();
        OutBuffer out([&dest](std::string_view piece) {
            std::memcpy(dest, piece.data(), piece.size());
            dest += piece.size();
            return true;
        });
        WriteAllRecordsCsv(out, d.records);
        out.Finish();
        benchmark::ClobberMemory();
    });
    SetBytes(state, d.csvSize);
    const double ratio =
        Best()["all_csv_memcpy"] > 0 ? Best()["all_csv"] / Best()["all_csv_memcpy"] : 0;
    state.counters["csv_mb"] = static_cast<double>(d.csvSize) / 1e6;
    state.counters["x_memcpy"] = ratio;
    if (ratio > 15) state.SkipWithError("the export takes more than 15x a memcpy of its output");
}

void BM_Report100Pages(benchmark::State& state) {
    Data& d = Fixture();
    std::vector<const Storage*> pages;
    for (const Storage& record : d.records)
        pages.push_back(&record);
    double best = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        std::string error;
        const std::string pdf = ReportPdf(pages, "bench.kvo", ReportPlotStyle(), &error);
        const double s = CpuSeconds() - start;
        best = best == 0 ? s : std::min(best, s);
        bytes = pdf.size();
        if (pdf.empty()) state.SkipWithError(error.c_str());
    }
    state.counters["pdf_mb"] = static_cast<double>(bytes) / 1e6;
    state.counters["seconds"] = best;
    if (best > 5) {
        std::fprintf(stderr, "a 100-page report took %.1f s\n", best);
        state.SkipWithError("a 100-page report takes more than 5 s");
    }
}

// A page whose title and notes are a megabyte each: the page shows their start, and the rest
// costs no more than reading past it.
void BM_ReportLongTexts(benchmark::State& state) {
    Storage record("12/05/2009 9:03:41", 250, 1, false);
    uint32_t seed = 5;
    AddDownloadedSamples(record, 0, kSamples, seed);
    std::string text;
    for (int k = 0; text.size() < (1u << 20); ++k)
        text += "word" + std::to_string(k % 997) + (k % 13 ? " " : "");
    record.SetTitle(text);
    record.SetInfo(text);
    double best = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        std::string error;
        if (ReportPdf({&record}, "bench.kvo", ReportPlotStyle(), &error).empty())
            state.SkipWithError(error.c_str());
        const double s = CpuSeconds() - start;
        best = best == 0 ? s : std::min(best, s);
    }
    state.counters["long_texts_ms"] = best * 1e3;
}

} // namespace

BENCHMARK(BM_ReportLongTexts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AllRecordsCsvMemcpy)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AllRecordsCsv)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Report100Pages)->Unit(benchmark::kMillisecond)->Iterations(2);
