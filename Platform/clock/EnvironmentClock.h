// The clock that a program started by a test (a local server started
// through activation) takes from its environment: with TOLK_VIRTUAL_CLOCK
// set to "namespace" (the test fixture sets it) the program joins the
// virtual time that the test's processes share in their IPC namespace;
// otherwise it keeps the system clock.
#pragma once

namespace tolk {

// Installs the clock the environment asks for, once per process and for the
// rest of its life; later calls do nothing. Whether a virtual clock is in use.
bool UseClockOfEnvironment();

}  // namespace tolk
