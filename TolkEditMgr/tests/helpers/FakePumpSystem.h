// An in-process stand-in for the pump-system server's class, for the tests
// of the configuration dialog's option bits: a library that serves
// CLSID_FakePumpSystem, the shared pump-system stand-in
// (TolkCommon/testsupport) whose objects write each Identify as
// "<configuration> <bits in hex>" into a list of the library, which the test
// reads through the exported function kFakePumpSystemCalls.
#pragma once

#include <string>
#include <vector>

#include "Platform/com/Guid.h"

inline constexpr CLSID CLSID_FakePumpSystem = {
    0x5D2C6A11, 0x7E43, 0x4B8F, {0x9A, 0x12, 0x3C, 0x54, 0x8E, 0x01, 0xB7, 0x6D}};

// The exported function that answers the library's list of calls (the
// library keeps it; the test may empty it).
inline constexpr const char* kFakePumpSystemCalls = "FakePumpSystemCalls";
using FakePumpSystemCallsFunction = std::vector<std::string>* (*)();
