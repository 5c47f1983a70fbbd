// The class that the test library TestComServer serves in process, shared
// by the library and the tests that load it.
#pragma once

#include "Platform/com/Bstr.h"
#include "Platform/com/Unknown.h"

struct ITestGreeter : IUnknown {
    // Sets *greeting to a new BSTR "hello from <library>".
    virtual HRESULT Greet(BSTR* greeting) = 0;
};

inline constexpr IID IID_ITestGreeter = {
    0x7A3C51E0, 0x0001, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
TOLK_INTERFACE_ID(ITestGreeter, IID_ITestGreeter);

// The class the library serves.
inline constexpr CLSID CLSID_TestGreeter = {
    0x7A3C51E0, 0x0002, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};
// A class registered for the library that it does not serve.
inline constexpr CLSID CLSID_TestStranger = {
    0x7A3C51E0, 0x0003, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}};
