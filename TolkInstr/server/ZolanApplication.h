// The TolkInstr library as an application of its own: the name its message
// boxes carry.
#pragma once

inline constexpr const char* kZolanApplicationName = "Pemmer";
