// A loss of the IEEE-488 bus as this process sees it: it begins with an
// exchange on the bus that fails and ends with the next one that passes
// (the bus port reports each exchange it runs, BusPort.h).
//
// A module that binds its address again after a failed read waits for the
// bus's devices to settle, as after an interface clear. On a healthy bus
// each binding waits; while the bus is lost one wait serves every module
// that binds again, so that the polls after a loss do not wait once per
// bus module each, nor again at each poll until the bus is back.
//
// Process-wide and thread-safe.
#pragma once

class BusLoss {
public:
    // An exchange on the bus ran its attempts and passed or failed.
    static void NoteExchange(bool passed);
    // Whether a module that binds again is to wait for the bus to settle:
    // always outside a loss; within one, for the first that asks only.
    static bool ClaimSettleWait();
};
