// Writes the registry file text; ParseRegistryText reads it back unchanged.
#include <algorithm>

#include "Platform/registry/RegistryText.h"
#include "Platform/text/Format.h"

namespace tolk {

namespace {

// Hex data lines are continued before they grow past this width.
constexpr size_t kHexLineWidth = 76;

std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// A string value whose data is one line of text with a single terminating
// zero can be written in quotes.
bool IsQuotable(const RegistryValue& value) {
    const auto& data = value.data;
    if (value.type != RegistryType::String || data.empty() || data.back() != 0) return false;
    return std::none_of(data.begin(), data.end() - 1,
                        [](uint8_t c) { return c == 0 || c == '\n' || c == '\r'; });
}

std::string HexData(const RegistryValue& value, size_t lineStart) {
    std::string text = value.type == RegistryType::Binary
                           ? "hex:"
                           : Format("hex(%x):", static_cast<unsigned>(value.type));
    size_t lineLength = lineStart + text.size();
    for (size_t i = 0; i < value.data.size(); ++i) {
        std::string byte = Format("%02x", value.data[i]);
        if (i + 1 < value.data.size()) byte += ',';
        if (lineLength + byte.size() > kHexLineWidth) {
            text += "\\\n  ";
            lineLength = 2;
        }
        text += byte;
        lineLength += byte.size();
    }
    return text;
}

std::string ValueLine(const RegistryNamedValue& named) {
    std::string line = named.name.empty() ? "@=" : Quote(named.name) + "=";
    const RegistryValue& value = named.value;
    if (IsQuotable(value)) return line + Quote(value.Text());
    if (auto number = value.Dword()) return line + Format("dword:%08x", *number);
    return line + HexData(value, line.size());
}

void WriteKey(const RegistryNode& node, const std::string& path, bool isRoot, std::string& text) {
    if (!isRoot || !node.Values().empty()) {
        text += "[" + path + "]\n";
        // The default value first, as the registry editor writes it.
        for (const auto& v : node.Values()) {
            if (v.name.empty()) text += ValueLine(v) + "\n";
        }
        for (const auto& v : node.Values()) {
            if (!v.name.empty()) text += ValueLine(v) + "\n";
        }
        text += "\n";
    }
    for (const auto& [name, sub] : node.SubKeys()) WriteKey(sub, path + "\\" + name, false, text);
}

}  // namespace

std::string WriteRegistryText(const RegistryNode& root) {
    std::string text = std::string(kRegistryFileHeader) + "\n\n";
    WriteKey(root, kLocalMachineHive, true, text);
    return text;
}

}  // namespace tolk
