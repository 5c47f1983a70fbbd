// The valve states of the Brannock sample manager, which a component
// outside the suite writes into the machine-wide shared memory
// "HalvorTresselValveStates": two 32-bit words, the right valve's state and
// the left valve's. The pump-system object makes the block when it is
// missing (both words 1) and copies it into the status document at every
// status poll.
#pragma once

#include <memory>

#include "TolkCommon/services/SharedMemory.h"

class CZolanStatusDocument;

// The block, made or opened; its first creator sets both words to 1. Null,
// after logging "Error allocating shared memory for Tressel status" (level
// 1, "Tressel"), when it cannot be made.
std::unique_ptr<CSharedMemory> OpenValveStateArea();

// Word 0 into the document's right valve state, word 1 into its left; a
// block that is not mapped leaves the document's states as they are.
void CopyValveStates(CSharedMemory& area, CZolanStatusDocument& document);
