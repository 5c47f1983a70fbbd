// TolkInstrument: the host's local server, class "Halvor.Zolan.1".
//
//   TolkInstrument [-RegServer | -UnregServer | -Embedding | --help]
//
// Started by activation (with "-Embedding") it serves the class until no
// object and no lock holds it, then ends about 1 s later; SIGTERM ends it
// the same way, every client's connection ended first. "-RegServer" or
// "/RegServer" (any case; it must end the line) writes the class's
// registration, "-UnregServer" removes it.
//
// Exit codes: 0 served and done, or (un)registered; 1 the (un)registration
// failed (its HRESULT on stderr).
#include <cstdio>
#include <filesystem>
#include <string>

#include "Platform/com/ClassObjects.h"
#include "Platform/com/HResultText.h"
#include "Platform/rpc/ServerProgram.h"
#include "TolkInstrument/LocalServer.h"

namespace {

constexpr const char* kUsage =
    "Usage: TolkInstrument [-RegServer | -UnregServer | -Embedding | --help]\n"
    "Serves the local server class \"Halvor.Zolan.1\" until its last object and lock are\n"
    "gone. -RegServer registers the class (this program as its local server),\n"
    "-UnregServer removes the registration; '/' may stand for '-', any case.\n"
    "Other switches are ignored (a line on stderr) and the program serves.\n"
    "\n"
    "Exit codes: 0 done; 1 the registration or unregistration failed.\n";

std::string ProgramPath(const char* argv0) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::absolute(argv0).string() : self.string();
}

}  // namespace

int main(int argc, char** argv) {
    // Taken by the main loop once it serves: SIGTERM ends the program as the
    // last client's going does.
    tolk::rpc::BlockTermination();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    const CommandLineScan scan = ScanCommandLine(commandLine);
    for (const std::string& ignored : scan.passedOver)
        std::fprintf(stderr, "TolkInstrument: ignoring switch '%s'\n", ignored.c_str());

    tolk::ServeLocalClasses();
    const HRESULT hr = RunLocalServer(scan, ProgramPath(argv[0]));
    if (FAILED(hr)) {
        std::fprintf(stderr, "TolkInstrument: %s failed: %s\n",
                     scan.action == CommandLineScan::Register ? "registration" : "unregistration",
                     tolk::DescribeHResult(hr).c_str());
        return 1;
    }
    return 0;
}
