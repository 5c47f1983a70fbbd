// The text form of the registry file, in the style of a ".reg" export:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\Software\Halvor\Instruments]
//   @="default value"
//   "HTMLDirectory"="/home/user/.local/share/tolkware/html"
//   "Log"=dword:00000001
//   "Paths"=hex(2):2f,74,6d,70,00
//   "Names"=hex(7):41,00,42,00,00
//   "Blob"=hex:01,02,03
//
// Long hex data is continued on the next line after a trailing backslash.
// Strings are UTF-8 (also inside hex(2) and hex(7) data); quoted text escapes
// only '\' and '"'. A string that cannot be quoted on one line is written as
// hex(1). Only the local-machine hive is stored.
#pragma once

#include <string>

#include "Platform/registry/RegistryTree.h"

namespace tolk {

inline constexpr const char* kRegistryFileHeader = "Windows Registry Editor Version 5.00";
inline constexpr const char* kLocalMachineHive = "HKEY_LOCAL_MACHINE";

struct RegistryParseError {
    int line = 0;
    std::string reason;
};

// Parses a whole file into `root`. An empty file is an empty registry.
// Anything that is not the format above fails with the line and the reason,
// and `root` is then left empty.
bool ParseRegistryText(const std::string& text, RegistryNode& root, RegistryParseError& error);

// The file text of the tree: every key in its own section, parents before
// children, subkeys in case-insensitive order.
std::string WriteRegistryText(const RegistryNode& root);

}  // namespace tolk
