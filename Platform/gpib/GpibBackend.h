// What carries the IEEE-488 calls of Gpib.h: the simulated bus or a board's
// library. Each call has the meaning and the result that Gpib.h gives it and
// leaves the calling thread's status behind in ThreadGpibStatus().
#pragma once

#include "Platform/gpib/Gpib.h"

namespace tolk {

// Status word, error code and byte count of the calling thread's last call.
struct GpibStatus {
    int sta = 0;
    int err = 0;
    long cnt = 0;
};
GpibStatus& ThreadGpibStatus();

class GpibBackend {
public:
    virtual ~GpibBackend() = default;

    virtual int ibfind(const char* name) = 0;
    virtual int ibdev(int board, int primary, int secondary, int timeout, int eot, int eos) = 0;
    virtual int ibonl(int ud, int online) = 0;
    virtual int ibsad(int ud, int secondary) = 0;
    virtual int ibtmo(int ud, int timeout) = 0;
    virtual int ibsic(int ud) = 0;
    virtual int ibclr(int ud) = 0;
    virtual int ibtrg(int ud) = 0;
    virtual int ibwrt(int ud, const void* buffer, long count) = 0;
    virtual int ibrd(int ud, void* buffer, long count) = 0;
    virtual int ibln(int ud, int primary, int secondary, short* listener) = 0;
    virtual int SendIFC(int board) = 0;
    virtual int Send(int board, Addr4882_t address, const void* buffer, long count,
                     int endMode) = 0;
    virtual int Receive(int board, Addr4882_t address, void* buffer, long count,
                        int termination) = 0;
    virtual int TriggerList(int board, const Addr4882_t* addresses) = 0;
};

}  // namespace tolk
