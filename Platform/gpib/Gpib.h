// The IEEE-488 board and device calls of the suite.
//
// A call goes to the simulated bus served by the bus program
// (Simulators/gpibbus) when TOLK_GPIB_BUS names its Unix-domain socket, else
// to a board through linux-gpib's user library, "libgpib.so.0", opened at the
// first call that needs it (BoardLibrary.h). With neither every call fails as
// it would with no board installed: ERR with ENEB, and -1 from the calls that
// give a descriptor; the missing library is reported once.
//
// Every call leaves the status word, the error code and the byte count of
// the calling thread behind (ibsta(), iberr(), ibcntl()); the error code is
// meaningful only while the status word has ERR set. On the simulated bus
// there is one board, "GPIB0" (board index and descriptor 0); see
// SimulatedBus.h for its time-outs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace tolk {

// Status word bits.
enum : int {
    ERR = 0x8000,   // the call failed; see iberr()
    TIMO = 0x4000,  // the time-out expired
    END = 0x2000,   // the last byte read came with END
    SRQI = 0x1000,  // a device requests service
    RQS = 0x0800,   // the device requests service
    CMPL = 0x0100,  // the transfer completed
    CIC = 0x0020,   // the board is controller in charge
    ATN = 0x0010,   // attention is asserted
};

// Error codes (iberr()).
enum : int {
    EDVR = 0,  // system error: an unknown name or descriptor
    ECIC = 1,  // the board is not controller in charge
    ENOL = 2,  // no listener answered
    EADR = 3,  // the board is not addressed correctly
    EARG = 4,  // an argument is out of range
    ESAC = 5,  // the board is not system controller
    EABO = 6,  // the transfer was aborted by the time-out
    ENEB = 7,  // no such board: the bus is not reachable
};

// Time-out settings (ibdev, ibtmo).
enum : int {
    TNONE = 0,  // wait without limit
    T10us = 1,
    T30us = 2,
    T100us = 3,
    T300us = 4,
    T1ms = 5,
    T3ms = 6,
    T10ms = 7,
    T30ms = 8,
    T100ms = 9,
    T300ms = 10,
    T1s = 11,
    T3s = 12,
    T10s = 13,
    T30s = 14,
    T100s = 15,
    T300s = 16,
    T1000s = 17,
};

// The board the suite drives, the machine's first GPIB board.
constexpr int kGpibBoard = 0;

// Secondary addresses (ibdev, ibsad, ibln): none, any, or 0x60 + n for n 0..30.
enum : int {
    NO_SAD = 0,
    ALL_SAD = -1,
    SAD_BASE = 0x60,
};

// Board-level addresses: the primary address in the low byte, the secondary
// address (0x60 + n, or 0) in the high byte; lists end with NOADDR.
using Addr4882_t = uint16_t;
constexpr Addr4882_t NOADDR = 0xFFFF;
constexpr Addr4882_t MakeAddr(int primary, int secondary) {
    return static_cast<Addr4882_t>((primary & 0xFF) | ((secondary & 0xFF) << 8));
}

// End of a board-level Send: no END, END with the last byte, or a line feed
// sent with END after the data.
enum : int {
    NULLend = 0x00,
    NLend = 0x01,
    DABend = 0x02,
};
// Termination of a board-level Receive: stop at END.
constexpr int STOPend = 0x0100;

// Receives the one report of a process that found neither a simulated bus
// nor the board library. The default writes it to stderr; the diagnostic log
// installs its own. An empty reporter restores the default.
using GpibReporter = std::function<void(const std::string& message)>;
void SetGpibReporter(GpibReporter reporter);

// The time a time-out setting stands for; TNONE and invalid settings give 0.
std::chrono::microseconds TimeoutDuration(int setting);

// Status, error and byte count of the calling thread's last call.
int ibsta();
int iberr();
long ibcntl();

// --- Descriptor calls; each returns the status word. ---------------------

// A descriptor by name: "GPIB0" for the board, "DEV<n>" for the device at
// primary address n on it (no secondary address, END with the last byte,
// the board's time-out). -1 when the name is unknown or the bus unreachable.
// Every device descriptor opened here or by ibdev is told to the bus, which
// counts the devices open, until ibonl gives it back.
int ibfind(const char* name);
// A device descriptor: board index, primary address, secondary address
// (NO_SAD or 0x60 + n), time-out setting, END with the last byte written
// (eot != 0), end-of-string (must be 0: not supported). -1 on failure.
int ibdev(int board, int primary, int secondary, int timeout, int eot, int eos);
// Takes a descriptor offline (online 0): a device descriptor is given back
// and the bus told, after which the descriptor is unknown; the board stays.
// Any other value leaves the descriptor online as it is.
int ibonl(int ud, int online);
// Sets the secondary address of a device descriptor (NO_SAD or 0x60 + n).
// On the simulated bus a setting sends nothing when it changes nothing or
// the bus answered the process's last request; otherwise it asks whether
// the bus is there (ENEB when not).
int ibsad(int ud, int secondary);
// Sets the time-out of a board or device descriptor; the simulated bus is
// asked as for ibsad.
int ibtmo(int ud, int timeout);
// Interface clear on a board descriptor.
int ibsic(int ud);
// Selected device clear.
int ibclr(int ud);
// Device trigger.
int ibtrg(int ud);
// Writes `count` bytes to the device, END with the last when the
// descriptor says so. ibcntl() is the count written.
int ibwrt(int ud, const void* buffer, long count);
// Reads up to `count` bytes from the device, stopping at END; ibcntl() is
// the count read, and END is set in the status when the read stopped there.
int ibrd(int ud, void* buffer, long count);
// Whether a listener answers at `primary` and `secondary` (NO_SAD, ALL_SAD or
// 0x60 + n) on the descriptor's board: *listener is 1 or 0.
int ibln(int ud, int primary, int secondary, short* listener);

// --- Board-level calls (board index); each returns the status word. -------

// Interface clear.
int SendIFC(int board);
// Writes to one device; `endMode` is NULLend, DABend or NLend.
int Send(int board, Addr4882_t address, const void* buffer, long count, int endMode);
// Reads from one device up to `count` bytes; `termination` must be STOPend.
int Receive(int board, Addr4882_t address, void* buffer, long count, int termination);
// One group trigger to the addresses listed (ended by NOADDR; at most 31).
int TriggerList(int board, const Addr4882_t* addresses);

}  // namespace tolk
