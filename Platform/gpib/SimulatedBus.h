// The IEEE-488 calls carried by the simulated bus that the bus program
// (Simulators/gpibbus) serves at a Unix-domain socket. There is one board,
// "GPIB0" (board index and descriptor 0). The device descriptors are shared
// by every SimulatedBus of the process. When the socket is not there, every
// call fails as with no board installed: ERR with ENEB.
//
// Time-outs are waited on tolk::GetClock(): a device that does not answer, or
// answers late, costs the caller that much clock time.
#pragma once

#include <string>

#include "Platform/gpib/GpibBackend.h"

namespace tolk {

class SimulatedBus final : public GpibBackend {
public:
    // The bus at `socketPath`; an empty path names no bus.
    explicit SimulatedBus(std::string socketPath);

    const std::string& SocketPath() const { return m_path; }

    int ibfind(const char* name) override;
    int ibdev(int board, int primary, int secondary, int timeout, int eot, int eos) override;
    int ibonl(int ud, int online) override;
    int ibsad(int ud, int secondary) override;
    int ibtmo(int ud, int timeout) override;
    int ibsic(int ud) override;
    int ibclr(int ud) override;
    int ibtrg(int ud) override;
    int ibwrt(int ud, const void* buffer, long count) override;
    int ibrd(int ud, void* buffer, long count) override;
    int ibln(int ud, int primary, int secondary, short* listener) override;
    int SendIFC(int board) override;
    int Send(int board, Addr4882_t address, const void* buffer, long count, int endMode) override;
    int Receive(int board, Addr4882_t address, void* buffer, long count, int termination) override;
    int TriggerList(int board, const Addr4882_t* addresses) override;

private:
    std::string m_path;
};

}  // namespace tolk
