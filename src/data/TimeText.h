#pragma once

#include <cstdint>
#include <string>

// A whole number of seconds shown as a clock time: hours modulo 24, negative values counting
// back from midnight; "%H:%M:%S", or "%M:%S" when the hour is 0. The record list's durations
// and the plot's time labels both read this way.
std::string ClockText(int64_t seconds);
