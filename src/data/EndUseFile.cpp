/*
 * Carries the categories set by hand between a list of events and a small text file.
 * HandSetEndUses picks the flagged events out of the list and WriteEndUseFile stores them;
 * ReadEndUseFile parses them back and ApplyHandSetEndUses puts them on the events that still
 * match. Reading is all or nothing: one bad line discards the entries read before it. Records
 * count from 0 in memory and from 1 in the file, so both directions shift by one.
 */
#include "data/EndUseFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "analysis/EventStatistics.h"
#include "data/AtomicFile.h"

namespace {

constexpr std::string_view kMarker = "enduses 1";
// Starts are written to the millisecond; an event starting within this is the one meant.
constexpr double kSameStart = 0.01;

// Cuts the first line off text, without its line end, "\n" or "\r\n". A last line without a line
// feed leaves text empty, which ends the reader's loop. The result points into the caller's buffer
// and must not outlive it.
std::string_view Line(std::string_view& text) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// The number must fill everything up to the next blank, so "12x" fails. Just one blank is removed
// after it, so a doubled blank leaves an empty field, which fails next time.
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

EndUseFileRead ReadEndUseFile(const std::string& path) {
    EndUseFileRead read;
    std::ifstream in(path, std::ios::binary);
    if (!in) return read;
    read.exists = true;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string all = buffer.str();
    std::string_view text = all;
    int lineNumber = 1;
    auto damaged = [&](const char* why) {
        read.entries.clear();
        read.problem = path + ": line " + std::to_string(lineNumber) + ": " + why +
                       "; the categories set by hand are not restored.";
        return read;
    };
    if (in.bad() || Line(text) != kMarker) return damaged("not an end-use file");
    while (!text.empty()) {
        // Blank lines are skipped below but counted here, so that a message names the line an
        // editor shows.
        ++lineNumber;
        std::string_view line = Line(text);
        if (line.empty()) continue;
        HandSetEndUse e;
        if (!Field(line, e.record) || !Field(line, e.number) || !Field(line, e.start))
            return damaged("expected record, event, start and category");
        // What is left after three fields is the name as a whole, blanks included.
        const std::optional<EndUse> use = EndUseFromName(line);
        if (!use) return damaged("unknown category");
        // from_chars also accepts "inf" and "nan", and a NaN would pass the test for negative
        // starts, hence isfinite.
        if (e.record < 1 || e.number < 1 || !std::isfinite(e.start) || e.start < 0)
            return damaged("no such event");
        --e.record;
        e.category = *use;
        read.entries.push_back(e);
    }
    return read;
}

bool WriteEndUseFile(const std::string& path, const std::vector<HandSetEndUse>& entries,
                     std::string* error) {
    if (entries.empty()) {
        // A file that was never there is as good as removed, so ENOENT counts as success.
        if (std::remove(path.c_str()) == 0 || errno == ENOENT) return true;
        if (error) *error = "Cannot remove " + path;
        return false;
    }
    return WriteFileAtomically(
        path,
        [&](OutBuffer& out) {
            out.Put(kMarker);
            out.Put("\r\n");
            for (const HandSetEndUse& e : entries) {
                out.Put(std::to_string(e.record + 1) + " " + std::to_string(e.number) + " " +
                        FixedText(e.start, 3) + " " + EndUseName(e.category) + "\r\n");
            }
        },
        error);
}

void ApplyHandSetEndUses(std::vector<FlowEvent>& events,
                         const std::vector<HandSetEndUse>& entries) {
    // Events come grouped by record in number order, so each entry is found by a search.
    for (const HandSetEndUse& h : entries) {
        // The search relies on events being sorted by record, then number; in any other order
        // entries would be missed without a message.
        const auto at = std::lower_bound(
            events.begin(), events.end(), h, [](const FlowEvent& e, const HandSetEndUse& key) {
                return e.record != key.record ? e.record < key.record : e.number < key.number;
            });
        // lower_bound gives the first event not before the key, which may be a later one, so
        // record and number are compared again. A start of 12.3456 stored as 12.346 is 0.0004 off
        // and still matches.
        if (at == events.end() || at->record != h.record || at->number != h.number ||
            std::fabs(at->start - h.start) > kSameStart)
            continue;
        at->category = h.category;
        at->handSet = true;
    }
}

std::vector<HandSetEndUse> HandSetEndUses(const std::vector<FlowEvent>& events) {
    std::vector<HandSetEndUse> entries;
    for (const FlowEvent& e : events)
        if (e.handSet) entries.push_back({e.record, e.number, e.start, e.category});
    return entries;
}
