// tolk-register: writes what an installation writes into the registry. It
// registers (or unregisters) the COM classes of an in-process server library
// by calling its DllRegisterServer (or DllUnregisterServer), or imports a
// prepared ".reg"-style file: every value of it, or with --import-missing
// only those the registry does not hold yet (shipped defaults).
//   tolk-register [--unregister] <absolute path of the library>
//   tolk-register --import FILE | --import-missing FILE
// Exit codes: 0 done; 1 the library could not be loaded or its entry
// failed (the HRESULT on stderr), or the file could not be read or imported
// (a folder, or a file that names no key, is refused); 2 bad arguments.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Platform/com/HResultText.h"
#include "Platform/com/InprocServer.h"
#include "Platform/files/Files.h"
#include "Platform/registry/RegistryImport.h"

namespace {

void Usage() {
    std::printf(
        "Usage: tolk-register [--unregister] LIBRARY\n"
        "  or:  tolk-register --import FILE | --import-missing FILE\n"
        "Registers the COM classes of the in-process server library at the absolute\n"
        "path LIBRARY (its DllRegisterServer), or with --unregister removes them (its\n"
        "DllUnregisterServer). --import merges a .reg-style file into the registry;\n"
        "--import-missing sets only the values the registry lacks.\n"
        "\n"
        "Exit codes: 0 done; 1 the registration or import failed; 2 bad arguments.\n");
}

int BadArgument(const std::string& why) {
    std::fprintf(stderr, "tolk-register: %s (try --help)\n", why.c_str());
    return 2;
}

int Import(const std::string& path, tolk::ImportMode mode) {
    std::string text;
    std::string why;
    if (!tolk::ReadWholeFile(path, text, &why)) {
        std::fprintf(stderr, "tolk-register: cannot import %s: %s\n", path.c_str(), why.c_str());
        return 1;
    }
    const tolk::RegistryStatus status = tolk::ImportRegistryText(text, &why, mode);
    if (status == tolk::RegistryStatus::Ok) return 0;
    std::fprintf(stderr, "tolk-register: cannot import %s: %s\n", path.c_str(),
                 why.empty() ? "the registry refused the change" : why.c_str());
    return 1;
}

int Register(const std::string& library, bool unregister) {
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    void* entry = nullptr;
    HRESULT hr = tolk::FindInprocServerEntry(library, entryName, entry);
    if (SUCCEEDED(hr)) hr = reinterpret_cast<tolk::LPFNREGISTERSERVER>(entry)();
    if (FAILED(hr)) {
        std::fprintf(stderr, "tolk-register: %s of %s failed: %s\n", entryName, library.c_str(),
                     tolk::DescribeHResult(hr).c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        Usage();
        return 0;
    }
    if (argc >= 2 &&
        (std::strcmp(argv[1], "--import") == 0 || std::strcmp(argv[1], "--import-missing") == 0)) {
        if (argc != 3) return BadArgument(std::string(argv[1]) + " takes one file");
        return Import(argv[2], std::strcmp(argv[1], "--import") == 0
                                   ? tolk::ImportMode::SetEveryValue
                                   : tolk::ImportMode::OnlyMissing);
    }
    bool unregister = false;
    std::string library;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help") {
            Usage();
            return 0;
        }
        if (argument == "--unregister" && !unregister) {
            unregister = true;
        } else if (library.empty() && !argument.empty() && argument.front() == '/') {
            library = argument;
        } else if (library.empty() && !argument.empty() && argument.front() != '-') {
            return BadArgument("the library must be given by its absolute path, not \"" + argument +
                               "\"");
        } else {
            return BadArgument("unexpected argument \"" + argument + "\"");
        }
    }
    if (library.empty()) return BadArgument("no library given");
    return Register(library, unregister);
}
