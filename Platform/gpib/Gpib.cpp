// Each call of Gpib.h goes to the backend that carries the bus at the time
// of the call: the simulated bus while TOLK_GPIB_BUS names one, else the
// board library, else a simulated bus with no socket, which fails as with
// no board.
#include "Platform/gpib/Gpib.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "Platform/gpib/BoardLibrary.h"
#include "Platform/gpib/BusClient.h"
#include "Platform/gpib/SimulatedBus.h"
#include "Platform/os/ReportHook.h"
#include "Platform/process/ProcessState.h"

namespace tolk {

namespace {

ReportHook& Reporter() {
    static auto* hook = new ReportHook;
    return *hook;
}

// The board library, opened at the first call that needs it; null when it
// could not be opened, which is reported once.
BoardLibrary* Board() {
    static BoardLibrary* board = [] {
        auto* library = new BoardLibrary;
        if (library->Load() == BoardLibrary::LoadResult::Loaded) return library;
        Reporter().Report("IEEE-488: TOLK_GPIB_BUS names no simulated bus and the board library " +
                          std::string(BoardLibrary::kFileName) + " cannot be used (" +
                          library->LoadError() + "); every bus call fails");
        delete library;
        return static_cast<BoardLibrary*>(nullptr);
    }();
    return board;
}

// The bus sockets said to be unusable, each once.
class UnusableBuses {
public:
    // Says once for `path` that it names no socket, when it does not.
    void Check(const std::string& path) {
        struct stat info {};
        std::string why;
        if (::stat(path.c_str(), &info) != 0)
            why = std::strerror(errno);
        else if (!S_ISSOCK(info.st_mode))
            why = "it is not a socket";
        if (why.empty()) return;
        {
            std::lock_guard hold(m_lock);
            if (!m_told.insert(path).second) return;
        }
        Reporter().Report("IEEE-488: TOLK_GPIB_BUS names " + path + ", which cannot be used (" +
                          why + "); every bus call fails");
    }
    void Forget() {
        std::lock_guard hold(m_lock);
        m_told.clear();
    }

private:
    std::mutex m_lock;
    std::set<std::string> m_told;
};

UnusableBuses& Unusable() {
    static auto* buses = new UnusableBuses;
    return *buses;
}

const ProcessStateReset g_forgetUnusableBuses([] { Unusable().Forget(); });

GpibBackend& Backend() {
    thread_local SimulatedBus t_simulated{""};
    const std::string_view bus = gpibwire::BusSocketPath();
    if (bus.empty()) {
        if (BoardLibrary* board = Board()) return *board;
    }
    if (t_simulated.SocketPath() != bus) {
        t_simulated = SimulatedBus(std::string(bus));
        if (!bus.empty()) Unusable().Check(std::string(bus));
    }
    return t_simulated;
}

}  // namespace

GpibStatus& ThreadGpibStatus() {
    thread_local GpibStatus t_status;
    return t_status;
}

void SetGpibReporter(GpibReporter reporter) {
    Reporter().Set(std::move(reporter));
}

int ibsta() {
    return ThreadGpibStatus().sta;
}

int iberr() {
    return ThreadGpibStatus().err;
}

long ibcntl() {
    return ThreadGpibStatus().cnt;
}

int ibfind(const char* name) {
    return Backend().ibfind(name);
}

int ibdev(int board, int primary, int secondary, int timeout, int eot, int eos) {
    return Backend().ibdev(board, primary, secondary, timeout, eot, eos);
}

int ibonl(int ud, int online) {
    return Backend().ibonl(ud, online);
}

int ibsad(int ud, int secondary) {
    return Backend().ibsad(ud, secondary);
}

int ibtmo(int ud, int timeout) {
    return Backend().ibtmo(ud, timeout);
}

int ibsic(int ud) {
    return Backend().ibsic(ud);
}

int ibclr(int ud) {
    return Backend().ibclr(ud);
}

int ibtrg(int ud) {
    return Backend().ibtrg(ud);
}

int ibwrt(int ud, const void* buffer, long count) {
    return Backend().ibwrt(ud, buffer, count);
}

int ibrd(int ud, void* buffer, long count) {
    return Backend().ibrd(ud, buffer, count);
}

int ibln(int ud, int primary, int secondary, short* listener) {
    return Backend().ibln(ud, primary, secondary, listener);
}

int SendIFC(int board) {
    return Backend().SendIFC(board);
}

int Send(int board, Addr4882_t address, const void* buffer, long count, int endMode) {
    return Backend().Send(board, address, buffer, count, endMode);
}

int Receive(int board, Addr4882_t address, void* buffer, long count, int termination) {
    return Backend().Receive(board, address, buffer, count, termination);
}

int TriggerList(int board, const Addr4882_t* addresses) {
    return Backend().TriggerList(board, addresses);
}

}  // namespace tolk
