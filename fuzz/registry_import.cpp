// A ".reg" text imported into a registry that holds a configuration
// already (ImportRegistryText), in either mode. A text that does not parse
// leaves the registry file as it was; one that imports leaves every key and
// value that was there, and every value of the text is there as the text
// has it (or, in OnlyMissing, as the registry had it before).
//
// Input: one byte that picks the mode, then the text.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "Platform/paths/Paths.h"
#include "Platform/registry/RegistryImport.h"
#include "Platform/registry/RegistryStore.h"
#include "Platform/registry/RegistryText.h"
#include "fuzz/PrivateHome.h"

namespace {

using tolk::fuzz::Check;

const char kBefore[] =
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Halvor\\Instruments]\n"
    "\"Log\"=dword:00000002\n\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Halvor\\Instruments\\Zolan\\Configurations\\Vordel_1\\"
    "Vordel1]\n"
    "@=\"Drevin_1\"\n\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Halvor\\Instruments\\Zolan\\Configurations\\Drevin_1]\n"
    "\"Name\"=\"Ixtal pump\"\n"
    "\"Paths\"=hex(7):41,00,42,00,00\n";

std::string FileText() {
    std::ifstream file(tolk::RegistryFilePath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The registry file replaced whole, as another process's change does.
void WriteFile(const std::string& text) {
    const std::string path = tolk::RegistryFilePath();
    {
        std::ofstream file(path + ".next", std::ios::binary | std::ios::trunc);
        file << text;
    }
    Check(std::rename((path + ".next").c_str(), path.c_str()) == 0, "the registry file is set");
}

tolk::RegistryNode Parsed(const std::string& text) {
    tolk::RegistryNode root;
    tolk::RegistryParseError error;
    Check(tolk::ParseRegistryText(text, root, error), "the registry text parses");
    return root;
}

// Every key and value of `part` is in `whole`. With `equal`, each value
// is `part`'s, or `kept`'s where `kept` holds one of that name.
void CheckHolds(const tolk::RegistryNode& whole, const tolk::RegistryNode& part, bool equal,
                const tolk::RegistryNode* kept) {
    for (const tolk::RegistryNamedValue& value : part.Values()) {
        const tolk::RegistryValue* found = whole.FindValue(value.name);
        Check(found != nullptr, "a value is in the registry after the import");
        const tolk::RegistryValue* before = kept ? kept->FindValue(value.name) : nullptr;
        Check(!equal || *found == (before ? *before : value.value),
              "a value has the value it should");
    }
    for (const auto& [name, sub] : part.SubKeys()) {
        const tolk::RegistryNode* found = whole.FindSubKey(name);
        Check(found != nullptr, "a key is in the registry after the import");
        CheckHolds(*found, sub, equal, kept ? kept->FindSubKey(name) : nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tolk::fuzz::UsePrivateHome();
    tolk::fuzz::FuzzInput input(data, size);
    const auto mode =
        input.Choice(2) == 0 ? tolk::ImportMode::SetEveryValue : tolk::ImportMode::OnlyMissing;
    const std::string text = input.RestAsText();

    const tolk::RegistryNode before = Parsed(kBefore);
    WriteFile(kBefore);
    const std::string fileBefore = FileText();
    std::string why;
    const tolk::RegistryStatus status = tolk::ImportRegistryText(text, &why, mode);
    if (status != tolk::RegistryStatus::Ok) {
        Check(!why.empty() || status != tolk::RegistryStatus::DamagedFile,
              "a text that does not parse says why");
        Check(FileText() == fileBefore, "a failed import changed the registry");
        return 0;
    }
    const tolk::RegistryNode after = Parsed(FileText());
    const tolk::RegistryNode imported = Parsed(text);
    const bool onlyMissing = mode == tolk::ImportMode::OnlyMissing;
    CheckHolds(after, before, onlyMissing, nullptr);
    CheckHolds(after, imported, true, onlyMissing ? &before : nullptr);
    return 0;
}
