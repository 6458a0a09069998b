/*
 * Reads and writes the categories set by hand for events, as a text file whose name is the
 * workspace path plus a suffix. The first line holds a marker and a layout number; each further
 * line holds record, event number, start and category. A bad first line rejects the whole file,
 * while a bad later line is left out and reported, and both mark the result incomplete. Records
 * count from 1 in the file and from 0 in memory, so ParseEndUseFile and FormatEndUseFile must
 * shift them in opposite directions.
 */
#include "document/EndUseFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "analysis/EventStatistics.h"
#include "data/SmallFile.h"

namespace {

constexpr std::string_view kMarker = "enduses ";
// Raising this makes a program that knows only the lower number refuse the file whole.
constexpr int kLayout = 1;
// Lines named one by one in a message; more are counted.
constexpr int kLinesNamed = 5;

// Cuts the next line off the front of text. It accepts LF and CRLF, and a last line without a line
// end.
std::string_view Line(std::string_view& text) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// The number must fill everything up to the next space, so "12x" or a doubled space fails. The
// line is shortened only on success.
template <typename T> bool Field(std::string_view& line, T& value) {
    const std::size_t end = std::min(line.find(' '), line.size());
    const auto [ptr, ec] = std::from_chars(line.data(), line.data() + end, value);
    if (ec != std::errc() || ptr != line.data() + end) return false;
    line.remove_prefix(end < line.size() ? end + 1 : end);
    return true;
}

} // namespace

std::string EndUseFilePath(const std::string& workspacePath) {
    return workspacePath + ".enduses";
}

EndUseFileRead ParseEndUseFile(std::string_view text, const std::string& name) {
    EndUseFileRead read;
    read.exists = true;
    auto whole = [&](const std::string& why) {
        read.incomplete = true;
        read.problem = name + ": " + why + "; no category set by hand was taken from it.";
        return read;
    };
    std::string_view first = Line(text);
    if (first.substr(0, kMarker.size()) != kMarker) return whole("not an end-use file");
    first.remove_prefix(kMarker.size());
    int layout = 0;
    if (!Field(first, layout) || !first.empty() || layout < 1) return whole("not an end-use file");
    if (layout > kLayout)
        return whole("written in layout " + std::to_string(layout) +
                     " by a newer version of the program");
    // The first line is already consumed, and blank lines count too, so the numbers match a text
    // editor's.
    int lineNumber = 1;
    int skipped = 0;
    auto skip = [&](const char* why, std::string_view line) {
        read.incomplete = true;
        // With 8 bad lines, 5 are described and the closing message counts 3 more.
        if (++skipped > kLinesNamed) return;
        read.problem += (read.problem.empty() ? "" : "\n") + name + ": line " +
                        std::to_string(lineNumber) + " (" + std::string(line.substr(0, 60)) +
                        "): " + why + "; it was left out.";
    };
    while (!text.empty()) {
        ++lineNumber;
        std::string_view line = Line(text);
        const std::string_view original = line;
        if (line.empty()) continue;
        HandSetEndUse e;
        if (!Field(line, e.record) || !Field(line, e.number) || !Field(line, e.start)) {
            skip("expected record, event, start and category", original);
            continue;
        }
        // The category is all that remains of the line, so a name may contain spaces.
        const std::optional<EndUse> use = EndUseFromName(line);
        if (!use) {
            skip("a category this version does not know", original);
            continue;
        }
        // from_chars accepts "nan" and "inf", and a NaN would pass the test for a negative start,
        // hence isfinite.
        if (e.record < 1 || e.number < 1 || !std::isfinite(e.start) || e.start < 0) {
            skip("no such event", original);
            continue;
        }
        --e.record;
        e.category = *use;
        read.entries.push_back(e);
    }
    if (skipped > kLinesNamed)
        read.problem +=
            "\n" + name + ": " + std::to_string(skipped - kLinesNamed) + " more lines left out.";
    return read;
}

EndUseFileRead ReadEndUseFile(const std::string& path) {
    const SmallFileRead file = ReadSmallFile(path, kMaxEndUseFileBytes);
    // A file that does not exist is no problem: the result is empty, with no message.
    if (!file.exists) return {};
    if (!file.ok) {
        EndUseFileRead read;
        read.exists = true;
        read.incomplete = true;
        read.problem = file.problem + " No category set by hand was taken from it.";
        return read;
    }
    return ParseEndUseFile(file.text, path);
}

std::string FormatEndUseFile(const std::vector<HandSetEndUse>& entries) {
    std::string text = std::string(kMarker) + std::to_string(kLayout) + "\r\n";
    for (const HandSetEndUse& e : entries)
        text += std::to_string(e.record + 1) + " " + std::to_string(e.number) + " " +
                FixedText(e.start, 3) + " " + EndUseName(e.category) + "\r\n";
    return text;
}
