// A registry file as the store reads it; a file that parses is written again
// and must parse to the same text.
//
// Input: the file's text.
#include "Platform/registry/RegistryText.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tolk::fuzz::Check;
    const std::string text(reinterpret_cast<const char*>(data), size);
    tolk::RegistryNode root;
    tolk::RegistryParseError error;
    if (!tolk::ParseRegistryText(text, root, error)) return 0;

    const std::string written = tolk::WriteRegistryText(root);
    tolk::RegistryNode again;
    Check(tolk::ParseRegistryText(written, again, error), "a written registry does not parse");
    Check(tolk::WriteRegistryText(again) == written, "a registry changed between two writes");
    return 0;
}
