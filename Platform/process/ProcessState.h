// State that a library keeps for the whole process and sets up once:
// settings read at the first call, caches, objects made in the IPC namespace
// of their day. Beside such state its library places a static
// ProcessStateReset that tells how to forget it; ResetProcessState forgets
// all of it, so that a test fixture lets each test meet the process as it
// started. Nothing else calls it: between the tests no thread of the test
// may still use the state.
#pragma once

namespace tolk {

class ProcessStateReset {
public:
    using Forget = void (*)();
    explicit ProcessStateReset(Forget forget);
    ProcessStateReset(const ProcessStateReset&) = delete;
    ProcessStateReset& operator=(const ProcessStateReset&) = delete;
};

// Forgets every registered state, the latest registered first, in two rounds
// (forgetting one state may set up another again).
void ResetProcessState();

}  // namespace tolk
