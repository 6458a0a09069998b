#pragma once

#include <cstddef>

// A sample line of a workspace as the writer makes it: four plain decimals (an optional minus,
// 1 to 7 digits, a full stop, 1 to 7 digits) separated by single blanks and ended by CR LF or
// LF, the line end within the first 64 bytes. Millions of these make up a big workspace, so
// they get a reader of their own that looks at the whole line at once.
//
// Reads the line into out (time, flow, pressure, volume), each value exactly what ParseFloat
// gives, sets next to the start of the next line and returns true. Returns false when the line
// has any other form (then next is unspecified), for the caller to read it the general way.
// kSampleLineBefore bytes before line and kSampleLineWindow bytes from it must be readable; the
// bytes beyond the line are never taken for it.
inline constexpr std::size_t kSampleLineBefore = 8;
inline constexpr std::size_t kSampleLineWindow = 80;
bool ParseSampleLine(const char* line, float out[4], const char*& next);

// The same without x86 vector instructions: what ParseSampleLine is where they are missing,
// kept callable everywhere so that it is tested everywhere.
bool ParseSampleLinePortable(const char* line, float out[4], const char*& next);
