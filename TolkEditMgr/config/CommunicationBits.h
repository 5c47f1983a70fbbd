// How the configuration dialog reaches the pump-system servers while it is
// open: for each of the four system configurations Vordel_1 to Vordel_4 it
// creates the pump-system server's class in its own process (by its ProgID),
// asks for the host's instrument interface and calls Identify with the
// configuration name and one option bit (HostInterfaces.h), which does no
// more than set or clear a flag in that configuration's shared status area.
// The local server's pump-system object sees the flag at its next status
// poll: suspended (polls answer BUSY) or reset (the next poll answers
// NOTFOUND with errors). The objects made here are released at once.
//
// A configuration whose object cannot be made is skipped without a word; the
// answer of Identify is not looked at. All four configurations are always
// addressed, whatever `MultiPumps` says. Calls run on the dialog's thread.
#pragma once

#include "Platform/com/ComTypes.h"

// The ProgID of the pump-system server's class.
inline constexpr const char16_t* kPumpSystemProgId = u"Halvor.ZolanDLL.1";

// Passes `bit` to Vordel_1 to Vordel_4, each through an object of its own.
void PassOptionBit(LONG bit);

// The option bits of one configuration dialog.
class CommunicationBits {
public:
    // ResetComms to the four configurations, once per dialog: later calls
    // do nothing, whether the Scan button or OK sent it first.
    void ResetCommunications();
    // SuspendComms (true) or ResumeComms (false), every time.
    void SuspendCommunications(bool suspend);

private:
    bool m_resetDone = false;
};
