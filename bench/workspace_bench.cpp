// Workspace files and the CSV export against their baselines, in one run: reading beside `cat`
// (read() into a reused buffer) and fscanf, writing beside memcpy and fprintf. The last
// benchmark, WorkspaceRatios, reports the ratios of the best rounds, in process CPU time (the
// machine is shared, so wall time says more about the neighbours; fsync waits are not counted).
// first_read_x_cat, repeat_read_x_cat and cli_summary_x_cat are whole processes beside a real
// `cat`, in wall-clock time: what a user meets when opening a workspace.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchProcess.h"
#include "BenchRecords.h"
#include "BenchTiming.h"
#include "data/CsvExport.h"
#include "data/WorkspaceFile.h"

namespace {

const char* const kFile = "/tmp/dls_bench_workspace.kvo";
const char* const kOutFile = "/tmp/dls_bench_out.kvo";
const char* const kPrintfFile = "/tmp/dls_bench_fprintf.kvo";
const char* const kCsvFile = "/tmp/dls_bench_out.csv";
const char* const kCsvPrintfFile = "/tmp/dls_bench_fprintf.csv";
constexpr int kRecords = 100;
constexpr int kSamples = 43690;

struct Data {
    std::vector<Storage> records;
    std::string text;              // the workspace as written
    std::string csv;               // the export of record 0
    std::vector<Storage> readBack; // what the reader made of text, for the fscanf comparison
    std::unique_ptr<char[]> copy;
    std::size_t copySize = 0;
};

// Downloaded-looking recordings: a slowly changing flow with noise, pressure that follows it.
Data& Fixture() {
    static Data* data = [] {
        auto* d = new Data;
        uint32_t seed = 7;
        for (int r = 0; r < kRecords; ++r) {
            Storage s("12/05/2009 9:03:41", 250, r % 2, false);
            s.SetCalibration(20, 12, 50, r % 3 ? 'p' : 'b');
            s.SetTitle(r % 5 ? "Memory" : "Live");
            s.SetInfo(r % 4 ? "" : "pump test, line 3");
            AddDownloadedSamples(s, r, kSamples, seed);
            d->records.push_back(std::move(s));
        }
        d->text = FormatWorkspace(d->records);
        d->csv = FormatCsv(kCsvFile, d->records[0]);
        d->copySize = std::max(d->text.size(), d->csv.size());
        d->copy = std::make_unique<char[]>(d->copySize);
        std::string error;
        if (!WriteWorkspaceFile(kFile, d->records, &error))
            std::fprintf(stderr, "%s\n", error.c_str());
        return d;
    }();
    return *data;
}

bool SameBits(const std::vector<Storage>& a, const std::vector<Storage>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto n = a[i].GetSampleCount() * sizeof(float);
        if (a[i].GetSampleCount() != b[i].GetSampleCount() ||
            std::memcmp(a[i].Time().data(), b[i].Time().data(), n) != 0 ||
            std::memcmp(a[i].Flow().data(), b[i].Flow().data(), n) != 0 ||
            std::memcmp(a[i].Pressure().data(), b[i].Pressure().data(), n) != 0 ||
            std::memcmp(a[i].Volume().data(), b[i].Volume().data(), n) != 0)
            return false;
    }
    return true;
}

std::string Slurp(const char* path) {
    std::string s;
    if (FILE* f = std::fopen(path, "rb")) {
        char buf[1 << 16];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

// Streams into a file without the final fsync, as the fprintf baseline does.
OutBuffer::Sink FileSink(int fd) {
    return [fd](std::string_view piece) {
        return write(fd, piece.data(), piece.size()) == static_cast<ssize_t>(piece.size());
    };
}

// ---- reading ----

void BM_ReadCat(benchmark::State& state) {
    Fixture();
    std::vector<char> buffer(1 << 20);
    Timed(state, "read_cat", [&] {
        const int fd = open(kFile, O_RDONLY);
        std::size_t total = 0;
        for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;)
            total += n;
        close(fd);
        benchmark::DoNotOptimize(total);
    });
    SetBytes(state, Fixture().text.size());
}

void BM_ReadWorkspace(benchmark::State& state) {
    Data& d = Fixture();
    // As the program opens one workspace after another: a file is read in full while the open
    // workspace is still held, and that one is released afterwards (outside the timing).
    std::vector<Storage> open;
    for (auto _ : state) {
        const double start = CpuSeconds();
        WorkspaceReadResult r = ReadWorkspaceFile(kFile);
        const double s = CpuSeconds() - start;
        auto [it, fresh] = Best().emplace("read_ours", s);
        if (!fresh) it->second = std::min(it->second, s);
        if (!r.ok || r.records.size() != d.records.size()) state.SkipWithError("reading failed");
        state.PauseTiming();
        open = std::move(r.records);
        state.ResumeTiming();
    }
    d.readBack = std::move(open);
    SetBytes(state, d.text.size());
}

// What a user meets: a new process opens the workspace (`first_read`), or opens it again while
// still holding the one it read before (`repeat_read`); each paired with a real `cat` of the
// same file in the same cache state (see BenchProcess.h).
constexpr int kPairs = 7;

std::vector<std::string> Cat(const char* path) {
    return {"/bin/cat", path};
}

void BM_ReadNewProcess(benchmark::State& state) {
    Fixture();
    const std::string reader = BesideThisProgram("dls_bench_reader");
    const bool repeat = state.range(0) != 0;
    // Read once first: a file untouched for a while may have left the page cache here.
    RunProcess(Cat(kFile));
    for (auto _ : state) {
        const PairedRatios r =
            RunPairs({reader, repeat ? "repeat" : "first", kFile}, repeat, Cat(kFile), kPairs);
        ReportPairs(state, repeat ? "repeat_read" : "first_read", r);
    }
}

// The program's own headless command as a user runs it: `dls --summary` of the workspace.
void BM_CliSummary(benchmark::State& state) {
    Fixture();
    const std::string dls = BesideThisProgram("dls");
    RunProcess(Cat(kFile));
    for (auto _ : state)
        ReportPairs(state, "cli_summary",
                    RunPairs({dls, "--summary", kFile}, false, Cat(kFile), kPairs));
}

// Starting the program for a small job against starting it for nothing: `dls --summary` of a
// two-record workspace beside `dls --version` (small_summary_x_version; one start each, so near
// 1), with the times of both.
void BM_SmallStart(benchmark::State& state) {
    const char* const path = "/tmp/dls_bench_small.kvo";
    std::vector<Storage> two;
    uint32_t seed = 11;
    for (int r = 0; r < 2; ++r) {
        Storage s("12/05/2009 9:03:41", 250, 1, false);
        s.SetTitle("Memory");
        AddDownloadedSamples(s, r, 100, seed);
        two.push_back(std::move(s));
    }
    std::string error;
    if (!WriteWorkspaceFile(path, two, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string dls = BesideThisProgram("dls");
    for (auto _ : state) {
        const PairedRatios r =
            RunPairs({dls, "--summary", path}, false, {dls, "--version"}, kPairs);
        if (!r.ok || r.ratios.empty()) {
            state.SkipWithError("dls --summary or --version failed");
            break;
        }
        state.counters["small_summary_x_version"] = r.Median();
        state.counters["small_summary_median_ms"] = r.a[r.a.size() / 2] * 1e3;
        state.counters["version_median_ms"] = r.b[r.b.size() / 2] * 1e3;
    }
    std::remove(path);
}

// `dls --summary` of a workspace whose title is one 15 MB line, against one of the same size
// with short lines (samples): long_line_x_short at most 2.
void BM_LongLineSummary(benchmark::State& state) {
    const char* const longPath = "/tmp/dls_bench_longline.kvo";
    const char* const shortPath = "/tmp/dls_bench_shortlines.kvo";
    std::string error;
    Storage titled("12/05/2009 9:03:41", 250, 1, false);
    titled.SetTitle(std::string(15'000'000, 'T'));
    titled.AddSample(0.25f, 1.0f, 2.0f, 3.0f);
    bool ok = WriteWorkspaceFile(longPath, {titled}, &error);
    Storage samples("12/05/2009 9:03:41", 250, 1, false);
    samples.SetTitle("Memory");
    uint32_t seed = 3;
    AddDownloadedSamples(samples, 0, 15'000'000 / 40, seed);
    ok = ok && WriteWorkspaceFile(shortPath, {samples}, &error);
    if (!ok) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string dls = BesideThisProgram("dls");
    RunProcess(Cat(longPath));
    RunProcess(Cat(shortPath));
    for (auto _ : state) {
        const PairedRatios r =
            RunPairs({dls, "--summary", longPath}, false, {dls, "--summary", shortPath}, kPairs);
        if (!r.ok || r.ratios.empty()) {
            state.SkipWithError("dls --summary failed");
            break;
        }
        state.counters["long_line_x_short"] = r.Min();
        state.counters["long_line_median_x_short"] = r.Median();
        state.counters["long_ms"] = r.a.front() * 1e3;
        state.counters["short_ms"] = r.b.front() * 1e3;
    }
    std::remove(longPath);
    std::remove(shortPath);
}

// A small file of very many records without texts or samples (12 bytes each): read in a fresh
// process, the peak memory it adds must stay a small multiple of the file.
void BM_ReadEmptyRecords(benchmark::State& state) {
    const char* const path = "/tmp/dls_bench_empty.kvo";
    constexpr int kEmpty = 2000000;
    {
        std::string text = std::to_string(kEmpty) + "\n";
        for (int r = 0; r < kEmpty; ++r)
            text += "\n\n0\n0\n0\n0\n0\n";
        FILE* f = std::fopen(path, "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
            state.SkipWithError("cannot write the file");
            if (f) std::fclose(f);
            return;
        }
        std::fclose(f);
    }
    struct Result {
        double seconds = 0;
        long addedKiB = 0;
    } result;
    for (auto _ : state) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) break;
        const pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            rusage before{}, after{};
            getrusage(RUSAGE_SELF, &before);
            timespec a{}, b{};
            clock_gettime(CLOCK_MONOTONIC, &a);
            const WorkspaceReadResult r = ReadWorkspaceFile(path);
            clock_gettime(CLOCK_MONOTONIC, &b);
            getrusage(RUSAGE_SELF, &after);
            Result out;
            if (r.ok && r.records.size() == kEmpty) {
                out.seconds = double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) * 1e-9;
                out.addedKiB = after.ru_maxrss - before.ru_maxrss;
            }
            const ssize_t written = write(pipeFds[1], &out, sizeof out);
            _exit(written == sizeof out ? 0 : 1);
        }
        close(pipeFds[1]);
        if (read(pipeFds[0], &result, sizeof result) != sizeof result) result = Result{};
        close(pipeFds[0]);
        waitpid(child, nullptr, 0);
    }
    struct stat st {};
    stat(path, &st);
    std::remove(path);
    if (result.seconds == 0) {
        state.SkipWithError("reading the empty records failed");
        return;
    }
    state.counters["read_ms"] = result.seconds * 1e3;
    state.counters["peak_added_MB"] = static_cast<double>(result.addedKiB) / 1024.0;
    state.counters["memory_x_file"] =
        static_cast<double>(result.addedKiB) * 1024.0 / static_cast<double>(st.st_size);
}

std::vector<Storage> ReadWithFscanf(const char* path) {
    std::vector<Storage> records;
    FILE* f = std::fopen(path, "r");
    if (!f) return records;
    auto text = [f] {
        char line[200] = "";
        if (!std::fgets(line, sizeof line, f)) return std::string();
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        return s;
    };
    int marker = 0, count = 0;
    if (std::fscanf(f, "%d\n", &marker) == 1 && std::fscanf(f, "%d\n", &count) == 1) {
        for (int r = 0; r < count; ++r) {
            const std::string title = text(), start = text(), info = text();
            int serial, interval, pressureUnit, flowUnit, flag, samples;
            if (std::fscanf(f, "%d\n%d\n%d\n%d\n%d\n%d\n", &serial, &interval, &pressureUnit,
                            &flowUnit, &flag, &samples) != 6)
                break;
            Storage s(start, interval, flowUnit, flag != 0);
            s.SetTitle(title);
            s.SetInfo(info);
            s.Reserve(static_cast<std::size_t>(samples));
            float t, fl, p, v;
            for (int k = 0; k < samples && std::fscanf(f, "%f %f %f %f\n", &t, &fl, &p, &v) == 4;
                 ++k)
                s.AddSample(t, fl, p, v);
            records.push_back(std::move(s));
        }
    }
    std::fclose(f);
    return records;
}

void BM_ReadFscanf(benchmark::State& state) {
    Data& d = Fixture();
    Timed(state, "read_fscanf", [&] {
        if (!SameBits(ReadWithFscanf(kFile), d.readBack))
            state.SkipWithError("fscanf read other float bits");
    });
    SetBytes(state, d.text.size());
}

// ---- writing ----

void BM_WriteMemcpy(benchmark::State& state) {
    Data& d = Fixture();
    Timed(state, "write_memcpy", [&] {
        std::memcpy(d.copy.get(), d.text.data(), d.text.size());
        benchmark::ClobberMemory();
    });
    SetBytes(state, d.text.size());
}

void WriteToCopy(Data& d, FormatThreads threads) {
    char* dest = d.copy.get();
    OutBuffer out([&dest](std::string_view piece) {
        std::memcpy(dest, piece.data(), piece.size());
        dest += piece.size();
        return true;
    });
    WriteWorkspace(out, d.records, threads);
    out.Finish();
    benchmark::ClobberMemory();
}

double WallSeconds(const std::function<void()>& f) {
    const double start = ClockSeconds(CLOCK_MONOTONIC);
    f();
    return ClockSeconds(CLOCK_MONOTONIC) - start;
}

// Writing as a user waits for it: wall time, on both processors when there are two, each round
// beside a memcpy of the same bytes (write_x_memcpy: median of the rounds' ratios). The
// process CPU time of the same write is write_cpu_x_memcpy below; one thread alone,
// write_one_thread_x_memcpy.
void BM_WriteWorkspaceToMemory(benchmark::State& state) {
    Data& d = Fixture();
    std::vector<double> both, one;
    for (auto _ : state) {
        const double start = CpuSeconds();
        const double ours = WallSeconds([&] { WriteToCopy(d, FormatThreads::Auto); });
        const double cpu = CpuSeconds() - start;
        auto [it, fresh] = Best().emplace("write_ours_memory", cpu);
        if (!fresh) it->second = std::min(it->second, cpu);
        const double copy = WallSeconds([&] {
            std::memcpy(d.copy.get(), d.text.data(), d.text.size());
            benchmark::ClobberMemory();
        });
        const double single = WallSeconds([&] { WriteToCopy(d, FormatThreads::One); });
        both.push_back(ours / copy);
        one.push_back(single / copy);
    }
    if (std::memcmp(d.copy.get(), d.text.data(), d.text.size()) != 0)
        state.SkipWithError("other bytes written");
    state.counters["write_x_memcpy"] = Median(both);
    state.counters["write_min_x_memcpy"] = *std::min_element(both.begin(), both.end());
    state.counters["write_one_thread_x_memcpy"] = Median(one);
    SetBytes(state, d.text.size());
}

void BM_WriteWorkspaceToFile(benchmark::State& state) {
    Data& d = Fixture();
    Timed(state, "write_ours_file", [&] {
        const int fd = open(kOutFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        OutBuffer out(FileSink(fd));
        WriteWorkspace(out, d.records);
        out.Finish();
        close(fd);
    });
    if (Slurp(kOutFile) != d.text) state.SkipWithError("other bytes written");
    SetBytes(state, d.text.size());
}

// The complete save: temporary file, fsync, rename.
void BM_WriteWorkspaceFileSafely(benchmark::State& state) {
    Data& d = Fixture();
    Timed(state, "write_ours_safe", [&] {
        std::string error;
        if (!WriteWorkspaceFile(kOutFile, d.records, &error)) state.SkipWithError(error.c_str());
    });
    SetBytes(state, d.text.size());
}

void BM_WriteFprintf(benchmark::State& state) {
    Data& d = Fixture();
    Timed(state, "write_fprintf", [&] {
        FILE* f = std::fopen(kPrintfFile, "wb");
        std::fprintf(f, "%d\r\n%d\r\n", 430000, static_cast<int>(d.records.size()));
        for (const Storage& s : d.records) {
            std::fprintf(f, "%s\r\n%s\r\n%s\r\n%d\r\n%d\r\n%d\r\n%d\r\n%d\r\n%d\r\n",
                         s.GetTitle().c_str(), s.GetStartDateTime().c_str(), s.GetInfo().c_str(),
                         s.GetSerialNumber(), s.GetSampleInterval(), s.GetPressureUnit(),
                         s.GetFlowUnit(), s.GetSpareFlag() ? 1 : 0,
                         static_cast<int>(s.GetSampleCount()));
            for (std::size_t k = 0; k < s.GetSampleCount(); ++k) {
                const Sample x = s.GetSample(k);
                std::fprintf(f, "%f %f %f %f\r\n", x.time, x.flow, x.pressure, x.volume);
            }
        }
        std::fclose(f);
    });
    if (Slurp(kPrintfFile) != d.text) state.SkipWithError("fprintf wrote other bytes");
    SetBytes(state, d.text.size());
}

// Formatting alone, every value of the workspace with six decimals: the writer's inner loop.
void BM_FormatNumbers(benchmark::State& state) {
    Data& d = Fixture();
    std::size_t values = 0;
    Timed(state, "format", [&] {
        char* p = d.copy.get();
        values = 0;
        for (const Storage& s : d.records) {
            for (const Series* c : {&s.Time(), &s.Flow(), &s.Pressure(), &s.Volume()}) {
                for (float v : *c)
                    p = FormatFixed6(p, v), *p++ = ' ';
                values += c->size();
            }
            p = d.copy.get();
        }
        benchmark::ClobberMemory();
    });
    if (values > 0) state.counters["format_ns_per_value"] = Best()["format"] * 1e9 / double(values);
}

// ---- CSV export of one recording ----

void BM_CsvMemcpy(benchmark::State& state) {
    Data& d = Fixture();
    Timed(state, "csv_memcpy", [&] {
        std::memcpy(d.copy.get(), d.csv.data(), d.csv.size());
        benchmark::ClobberMemory();
    });
    SetBytes(state, d.csv.size());
}

void BM_CsvToMemory(benchmark::State& state) {
    Data& d = Fixture();
    Timed(state, "csv_ours_memory", [&] {
        char* dest = d.copy.get();
        OutBuffer out([&dest](std::string_view piece) {
            std::memcpy(dest, piece.data(), piece.size());
            dest += piece.size();
            return true;
        });
        WriteCsv(out, kCsvFile, d.records[0]);
        out.Finish();
        benchmark::ClobberMemory();
    });
    if (std::memcmp(d.copy.get(), d.csv.data(), d.csv.size()) != 0)
        state.SkipWithError("other bytes written");
    SetBytes(state, d.csv.size());
}

void BM_CsvToFile(benchmark::State& state) {
    Data& d = Fixture();
    Timed(state, "csv_ours_file", [&] {
        const int fd = open(kCsvFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        OutBuffer out(FileSink(fd));
        WriteCsv(out, kCsvFile, d.records[0]);
        out.Finish();
        close(fd);
    });
    if (Slurp(kCsvFile) != d.csv) state.SkipWithError("other bytes written");
    SetBytes(state, d.csv.size());
}

void BM_CsvFprintf(benchmark::State& state) {
    Data& d = Fixture();
    const Storage& s = d.records[0];
    std::size_t headerEnd = 0;
    for (int line = 0; line < 6; ++line)
        headerEnd = d.csv.find('\n', headerEnd) + 1;
    const std::string header = d.csv.substr(0, headerEnd);
    Timed(state, "csv_fprintf", [&] {
        FILE* f = std::fopen(kCsvPrintfFile, "wb");
        // The header as the export writes it (byte-order mark and all): the samples are
        // what is compared.
        std::fputs(header.c_str(), f);
        for (std::size_t k = 0; k < s.GetSampleCount(); ++k) {
            const Sample x = s.GetSample(k);
            std::fprintf(f, "%.2f,%.0f,%.0f,%.2f\r\n", x.time, x.flow, x.volume, x.pressure);
        }
        std::fclose(f);
    });
    if (Slurp(kCsvPrintfFile) != d.csv) state.SkipWithError("fprintf wrote other bytes");
    SetBytes(state, d.csv.size());
}

void BM_WorkspaceRatios(benchmark::State& state) {
    for (auto _ : state) {
    }
    auto& b = Best();
    auto ratio = [&b](const char* a, const char* over) {
        return b.count(a) && b.count(over) && b[over] > 0 ? b[a] / b[over] : 0.0;
    };
    // Process CPU time (both threads of a split read), beside cat's.
    state.counters["read_cpu_x_cat"] = ratio("read_ours", "read_cat");
    state.counters["fscanf_x_read"] = ratio("read_fscanf", "read_ours");
    state.counters["write_cpu_x_memcpy"] = ratio("write_ours_memory", "write_memcpy");
    state.counters["write_file_x_memcpy"] = ratio("write_ours_file", "write_memcpy");
    state.counters["safe_x_memcpy"] = ratio("write_ours_safe", "write_memcpy");
    state.counters["fprintf_x_write"] = ratio("write_fprintf", "write_ours_file");
    state.counters["csv_mem_x_memcpy"] = ratio("csv_ours_memory", "csv_memcpy");
    state.counters["csv_file_x_memcpy"] = ratio("csv_ours_file", "csv_memcpy");
    state.counters["csv_fprintf_x_file"] = ratio("csv_fprintf", "csv_ours_file");
    for (const char* f : {kFile, kOutFile, kPrintfFile, kCsvFile, kCsvPrintfFile})
        std::remove(f);
}

} // namespace

BENCHMARK(BM_ReadCat)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadWorkspace)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadNewProcess)
    ->ArgName("repeat")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_CliSummary)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SmallStart)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LongLineSummary)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ReadEmptyRecords)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ReadFscanf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WriteMemcpy)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WriteWorkspaceToMemory)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();
BENCHMARK(BM_WriteWorkspaceToFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteWorkspaceFileSafely)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WriteFprintf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FormatNumbers)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CsvMemcpy)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_CsvToMemory)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CsvToFile)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CsvFprintf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WorkspaceRatios)->Iterations(1);
