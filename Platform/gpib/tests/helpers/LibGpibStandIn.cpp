// A stand-in for linux-gpib's user library, built for the tests only: the
// entries the suite resolves, with the library's C names, carried by the
// simulated bus whose socket $TOLK_GPIB_STANDIN_BUS names. The tests load it
// as "libgpib.so.0" through the board backend's own loading path.
#include <cstdlib>

#include "Platform/gpib/Gpib.h"
#include "Platform/gpib/SimulatedBus.h"

namespace {

// Read at each call: every test has a bus of its own.
tolk::SimulatedBus Bus() {
    const char* path = std::getenv("TOLK_GPIB_STANDIN_BUS");
    return tolk::SimulatedBus(path != nullptr ? path : "");
}

}  // namespace

extern "C" {

int ibfind(const char* name) {
    return Bus().ibfind(name);
}
int ibdev(int board, int primary, int secondary, int timeout, int eot, int eos) {
    return Bus().ibdev(board, primary, secondary, timeout, eot, eos);
}
int ibonl(int ud, int online) {
    return Bus().ibonl(ud, online);
}
int ibsad(int ud, int secondary) {
    return Bus().ibsad(ud, secondary);
}
int ibtmo(int ud, int timeout) {
    return Bus().ibtmo(ud, timeout);
}
int ibsic(int ud) {
    return Bus().ibsic(ud);
}
int ibclr(int ud) {
    return Bus().ibclr(ud);
}
int ibtrg(int ud) {
    return Bus().ibtrg(ud);
}
int ibwrt(int ud, const void* buffer, long count) {
    return Bus().ibwrt(ud, buffer, count);
}
int ibrd(int ud, void* buffer, long count) {
    return Bus().ibrd(ud, buffer, count);
}
int ibln(int ud, int primary, int secondary, short* listener) {
    return Bus().ibln(ud, primary, secondary, listener);
}
void SendIFC(int board) {
    Bus().SendIFC(board);
}
void Send(int board, tolk::Addr4882_t address, const void* buffer, long count, int endMode) {
    Bus().Send(board, address, buffer, count, endMode);
}
void Receive(int board, tolk::Addr4882_t address, void* buffer, long count, int termination) {
    Bus().Receive(board, address, buffer, count, termination);
}
void TriggerList(int board, const tolk::Addr4882_t* addresses) {
    Bus().TriggerList(board, addresses);
}
int ThreadIbsta() {
    return tolk::ibsta();
}
int ThreadIberr() {
    return tolk::iberr();
}
long ThreadIbcntl() {
    return tolk::ibcntl();
}

}  // extern "C"
