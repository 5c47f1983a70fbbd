// HRESULT: the 32-bit result code of every COM call. Bit 31 set means
// failure; bits 16-26 name the facility, bits 0-15 the code.
#pragma once

#include "Platform/com/ComTypes.h"

using HRESULT = int32_t;

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

inline constexpr uint32_t SEVERITY_SUCCESS = 0;
inline constexpr uint32_t SEVERITY_ERROR = 1;
inline constexpr uint32_t FACILITY_ITF = 4;

constexpr HRESULT MAKE_HRESULT(uint32_t severity, uint32_t facility, uint32_t code) {
    return static_cast<HRESULT>((severity << 31) | ((facility & 0x7FF) << 16) | (code & 0xFFFF));
}
constexpr uint32_t HRESULT_CODE(HRESULT hr) {
    return static_cast<uint32_t>(hr) & 0xFFFF;
}
constexpr uint32_t HRESULT_FACILITY(HRESULT hr) {
    return (static_cast<uint32_t>(hr) >> 16) & 0x7FF;
}

namespace tolk::detail {
constexpr HRESULT Code(uint32_t value) {
    return static_cast<HRESULT>(value);
}
}  // namespace tolk::detail

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;

inline constexpr HRESULT E_NOTIMPL = tolk::detail::Code(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = tolk::detail::Code(0x80004002);
inline constexpr HRESULT E_POINTER = tolk::detail::Code(0x80004003);
inline constexpr HRESULT E_ABORT = tolk::detail::Code(0x80004004);
inline constexpr HRESULT E_FAIL = tolk::detail::Code(0x80004005);
// A local server that is revoking its class objects refuses new objects.
inline constexpr HRESULT CO_E_SERVER_STOPPING = tolk::detail::Code(0x80004025);
inline constexpr HRESULT E_UNEXPECTED = tolk::detail::Code(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = tolk::detail::Code(0x80070005);
inline constexpr HRESULT E_HANDLE = tolk::detail::Code(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = tolk::detail::Code(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = tolk::detail::Code(0x80070057);

inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = tolk::detail::Code(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = tolk::detail::Code(0x80020003);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = tolk::detail::Code(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = tolk::detail::Code(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = tolk::detail::Code(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = tolk::detail::Code(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = tolk::detail::Code(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = tolk::detail::Code(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = tolk::detail::Code(0x8002000B);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = tolk::detail::Code(0x8002000E);

inline constexpr HRESULT CLASS_E_NOAGGREGATION = tolk::detail::Code(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = tolk::detail::Code(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = tolk::detail::Code(0x80040154);

inline constexpr HRESULT CO_E_NOTINITIALIZED = tolk::detail::Code(0x800401F0);
inline constexpr HRESULT CO_E_CLASSSTRING = tolk::detail::Code(0x800401F3);
inline constexpr HRESULT CO_E_DLLNOTFOUND = tolk::detail::Code(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = tolk::detail::Code(0x800401F9);
inline constexpr HRESULT CO_E_OBJNOTREG = tolk::detail::Code(0x800401FB);
inline constexpr HRESULT CO_E_OBJISREG = tolk::detail::Code(0x800401FC);
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = tolk::detail::Code(0x80080005);

// What a proxy answers once the process of its object has gone, and for a
// reply whose values do not decode.
inline constexpr HRESULT RPC_E_DISCONNECTED = tolk::detail::Code(0x80010108);
// What a client is told that a server refused for serving as many
// connections as it takes.
inline constexpr HRESULT RPC_E_SERVERCALL_RETRYLATER = tolk::detail::Code(0x8001010A);
inline constexpr HRESULT RPC_E_INVALID_DATA = tolk::detail::Code(0x8001000F);
// What a call answers whose arguments or results are too large to cross
// between processes; the call alone fails, the connection stays.
inline constexpr HRESULT RPC_E_INVALID_PARAMETER = tolk::detail::Code(0x80010010);
