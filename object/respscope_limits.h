// The object's point limits, shared with the tools that say what it serves.
#pragma once
#include <stdint.h>

// Largest list the host's signed 16-bit list count can carry.
constexpr int32_t RESPSCOPE_MAX_POINTS = 32767;
// The points of an instance created with numpoints 0 or none.
constexpr int64_t RESPSCOPE_DEFAULT_POINTS = 512;
