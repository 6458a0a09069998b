#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/FastFormat.h"
#include "data/Storage.h"

// The workspace file (".kvo"): plain text, CR LF line ends, every item on a line of its own.
//   marker 430000, record count N, then per record: title, start date and time, annotation
//   (text lines), serial number, sample interval, pressure unit code, flow unit, flag,
//   sample count S (integers), and S lines "%f %f %f %f" (time, flow, pressure, volume).
// Read as well: marker 410000 (no serial number line) and the oldest layout, where the first
// number is the record count itself and neither annotation nor serial number lines exist.

inline constexpr int kWorkspaceMarker = 430000;
inline constexpr int kWorkspaceMarker410 = 410000;

struct WorkspaceReadResult {
    bool ok = false;
    // When !ok: one sentence saying what is wrong, naming the line when there is one,
    // e.g. "Line 7: expected the sample interval (a whole number) but found \"abc\"."
    std::string error;
    int line = 0;            // 1-based line of the fault; 0 when it concerns no line (cannot open)
    bool cannotOpen = false; // the file could not be opened at all
    // Every record of the file, in file order; empty unless ok (never a partial result).
    std::vector<Storage> records;
    // Bytes the reader copied inside its buffer to make room: a few buffers' worth whatever
    // the lines' lengths (a long line is read into place, not gathered again on every read).
    uint64_t bytesMoved = 0;
};

// Reads a whole workspace held in memory.
WorkspaceReadResult ParseWorkspace(std::string_view text);
// Reads a workspace file, streaming it through one reused buffer; a large one on two threads
// when there are two processors, with the same result as on one.
WorkspaceReadResult ReadWorkspaceFile(const std::string& path);
// The streamed reader Open uses, on an open file of size bytes read through a buffer of chunk
// bytes to begin with (tests and the fuzzer take small ones, so lines cross its edges).
WorkspaceReadResult ReadWorkspaceFd(int fd, uint64_t size, std::size_t chunk);
// The same on two threads: the records from a record boundary found at or after byte `near`
// are read on a second one (fd must allow pread). Whatever the file holds, the result is
// ReadWorkspaceFd's, error messages and line numbers included. *joined (when given) tells
// whether the second thread's records were taken.
WorkspaceReadResult ReadWorkspaceFdSplit(int fd, uint64_t size, std::size_t chunk, uint64_t near,
                                         bool* joined = nullptr);

// Who formats the samples: Auto takes a second thread for a large workspace when there are two
// processors; the bytes are the same either way.
enum class FormatThreads { Auto, One, Two };
// Sample lines handed to the second thread at a time (tests take few).
inline constexpr std::size_t kFormatPieceLines = std::size_t{1} << 15;

// The current layout (marker 430000), byte for byte, CR LF line ends, streamed into out.
void WriteWorkspace(OutBuffer& out, const std::vector<Storage>& records,
                    FormatThreads threads = FormatThreads::Auto,
                    std::size_t pieceLines = kFormatPieceLines);
// The same as one string.
std::string FormatWorkspace(const std::vector<Storage>& records);
// Writes FormatWorkspace(records) to path through a temporary file in the same folder that
// replaces path only once it is completely written and flushed. On failure returns false, sets
// *error (when given) to a message, leaves any old file at path untouched and removes the
// temporary file.
bool WriteWorkspaceFile(const std::string& path, const std::vector<Storage>& records,
                        std::string* error);

// Save As: appends ".kvo" unless the chosen path contains ".kvo" anywhere (case-sensitive).
std::string WorkspaceCompletePath(const std::string& chosen);

// True when stored holds exactly what a workspace file of records holds: the same record count,
// sample counts and every sample value as written (six decimals) and read back.
bool HoldsSameSamples(const std::vector<Storage>& records, const std::vector<Storage>& stored);
