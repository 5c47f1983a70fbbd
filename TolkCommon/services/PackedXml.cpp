/*
 * Converts XML text to and from a BSTR by byte length, so "abc" is stored as four bytes and cut
 * again at the padding zero.
 */
#include "TolkCommon/services/PackedXml.h"

BSTR PackXmlText(std::string_view utf8) {
    if (utf8.empty()) return nullptr;
    std::string bytes(utf8);
    if (bytes.size() % 2 != 0) bytes.push_back('\0');
    return SysAllocStringByteLen(bytes.data(), static_cast<UINT>(bytes.size()));
}

std::string UnpackXmlText(BSTR packed) {
    if (!packed) return {};
    std::string bytes(reinterpret_cast<const char*>(packed), SysStringByteLen(packed));
    return bytes.substr(0, bytes.find('\0'));
}
