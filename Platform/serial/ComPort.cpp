#include "Platform/serial/SerialPort.h"

#include "Platform/registry/RegistryKey.h"

namespace tolk {

namespace {
// Where an installation maps COM port numbers to devices of its own.
constexpr const char* kPortMapKey = "Software\\Halvor\\Instruments\\SerialPorts";
// Longest device path read from the map.
constexpr size_t kMaxPath = 2048;
}  // namespace

std::string ComPortPath(int port) {
    if (port < 1) return "";
    RegistryKey map;
    RegistryValue value;
    if (RegistryKey::Open(kPortMapKey, map) == RegistryStatus::Ok &&
        map.QueryValue("COM" + std::to_string(port), value, kMaxPath) == RegistryStatus::Ok) {
        std::string path = value.Text();
        if (!path.empty() && path[0] == '/') return path;
    }
    return "/dev/ttyS" + std::to_string(port - 1);
}

}  // namespace tolk
