// The second process of the common library's tests. It says what it did on
// its output and keeps what it holds until its input ends (or it is killed):
//   CommonTestChild block <name> <value>   holds a 184-byte shared block,
//       reports MeFirst and the int at offset 0, writes <value>, takes the
//       block's lock and reports "locked"
//   CommonTestChild log <count> <tag>      reports "ready", waits for a line
//       on its input, logs <count> lines "<tag> line <i>" at level 1 as model
//       Zolan and reports "done"
//   CommonTestChild mutex <name>           takes the named mutex and reports
//       "held"
//   CommonTestChild trim-at-exit           logs one line as model Zolan,
//       reports "ready", waits for a line on its input, starts a trim of
//       log.txt and ends at once, reporting "exiting" as its end begins
//   CommonTestChild connections            prepares the process's connection
//       table, logs one line as model Zolan, reports "prepared" and ends when
//       its input ends
//   CommonTestChild exchange <variant> <command> <count>
//       opens an Ethernet connection of configuration "Drevin_1" ("winhttp"
//       or "wininet"), reports "ready", waits for a line on its input, sends
//       <command> <count> times and reports "failed=<f> foreign=<r>": the
//       exchanges that failed and the replies that carried another command's
//       code
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "Platform/ipc/NamedMutex.h"
#include "TolkCommon/connections/EthernetConnection.h"
#include "TolkCommon/connections/EthernetWinHttpConnection.h"
#include "TolkCommon/packets/InstrMsg.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/LogData.h"
#include "TolkCommon/services/LogFiles.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/SharedMemory.h"

namespace {

void HoldUntilInputEnds() {
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

int HoldBlock(const std::string& name, int value) {
    CSharedMemory block(184, name.c_str());
    if (!block.IsCreated()) return 1;
    int found = -1;
    block.Read(&found);
    std::cout << "meFirst=" << block.MeFirst() << " value=" << found << std::endl;
    block.Write(value);
    if (!block.Lock()) return 1;
    std::cout << "locked" << std::endl;
    HoldUntilInputEnds();
    block.Unlock();
    return 0;
}

int LogLines(int count, const std::string& tag) {
    SetInstrumentModelID("Zolan");
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    for (int i = 0; i < count; ++i) DiagnosticLog(DiagError, "Test", "%s line %d", tag.c_str(), i);
    std::cout << "done" << std::endl;
    return 0;
}

int HoldMutex(const std::string& name) {
    auto mutex = tolk::NamedMutex::Open(name);
    if (!mutex || mutex->Wait(0) != tolk::WaitResult::Obtained) return 1;
    std::cout << "held" << std::endl;
    HoldUntilInputEnds();
    mutex->Release();
    return 0;
}

int TrimAtExit() {
    SetInstrumentModelID("Zolan");
    DiagnosticLog(DiagError, "Test", "before the trim");
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    std::string folder;
    StartLogTrim(LogData::GetLogPath(folder) + "/log.txt", "LogTrimThread");
    // Registered last, so it runs first once the process ends.
    std::atexit([] { std::cout << "exiting" << std::endl; });
    return 0;
}

int PrepareConnections() {
    if (!CConnection::PrepareConnectionsList()) return 1;
    SetInstrumentModelID("Zolan");
    DiagnosticLog(DiagError, "Test", "connections prepared");
    std::cout << "prepared" << std::endl;
    HoldUntilInputEnds();
    return 0;
}

std::unique_ptr<CConnection> OpenEthernet(const std::string& variant) {
    std::unique_ptr<CConnection> connection;
    if (variant == "winhttp")
        connection = std::make_unique<CEthernetWinHttpConnection>(nullptr, "Drevin_1");
    else if (variant == "wininet")
        connection = std::make_unique<CEthernetConnection>(nullptr, "Drevin_1");
    if (connection) connection->SetIdentification("Drevin_1", "Ixtal", 0);
    return connection;
}

int Exchange(const std::string& variant, unsigned command, int count) {
    auto connection = OpenEthernet(variant);
    if (!connection) return 2;
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    int failed = 0;
    int foreign = 0;
    for (int i = 0; i < count; ++i) {
        CInstrMsg request;
        CInstrMsg reply;
        request.BuildRequest(command);
        reply.SetIsEncoding(false);
        if (connection->Transact(&request, &reply) != 0)
            ++failed;
        else if (reply.GetErrorCode() != static_cast<int>(command))
            ++foreign;
    }
    std::cout << "failed=" << failed << " foreign=" << foreign << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "block" && argc == 4) return HoldBlock(argv[2], std::stoi(argv[3]));
    if (what == "mutex" && argc == 3) return HoldMutex(argv[2]);
    if (what == "trim-at-exit" && argc == 2) return TrimAtExit();
    if (what == "connections" && argc == 2) return PrepareConnections();
    if (what == "log" && argc == 4) return LogLines(std::stoi(argv[2]), argv[3]);
    if (what == "exchange" && argc == 5)
        return Exchange(argv[2], static_cast<unsigned>(std::stoul(argv[3])), std::stoi(argv[4]));
    std::fprintf(stderr,
                 "usage: %s block <name> <value> | log <count> <tag> | mutex <name> | "
                 "trim-at-exit | exchange <variant> <command> <count>\n",
                 argv[0]);
    return 2;
}
