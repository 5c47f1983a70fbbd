// The local server's COM class "VordelServer": ProgID "Halvor.Zolan.1"
// (version-independent "Halvor.Zolan"), description "Halvor Zolan Server",
// served by the program TolkInstrument (LocalServer32), programmable, with
// the dual interface IVordelServer beside the host's IInstrument and
// IInstrumentData. Its objects are CVordelServer (VordelServer.h).
#pragma once

#include <string>

#include "Platform/com/ClassRegistration.h"
#include "Platform/com/Guid.h"

inline constexpr CLSID CLSID_VordelServer = {
    0x5089178C, 0x33AF, 0x453D, {0xAC, 0x8D, 0xA7, 0x92, 0xD1, 0x2D, 0x5B, 0x35}};
inline constexpr GUID LIBID_VordelServerLib = {
    0xBA55BDAC, 0x8A1A, 0x482D, {0x97, 0x2B, 0x9E, 0x67, 0x5B, 0x7C, 0x5A, 0xC8}};
inline constexpr GUID APPID_VordelServer = {
    0x2D55BC90, 0xEBEC, 0x48D9, {0xB5, 0x86, 0xBC, 0x5D, 0xBE, 0xC0, 0x59, 0xEF}};

inline constexpr const char* kVordelServerProgId = "Halvor.Zolan.1";

// The class's registration, served by the program at `programPath` (an
// absolute path): the ProgID keys, the CLSID key written whole with
// LocalServer32, AppID, Programmable and TypeLib.
tolk::ClassRegistration VordelServerRegistration(const std::string& programPath);
