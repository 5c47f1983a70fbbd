// Result codes of the serial-port library and their texts.
#pragma once

// The codes the library itself gives; SerialErrorText knows many more.
enum SerialError : int {
    kSerialSuccess = 0,
    kSerialGeneralError = -1,
    kSerialInvalidPort = -2,
    kSerialInUse = -3,
    kSerialNoMemory = -5,
    kSerialBufferEmpty = -8,  // nothing to read, or a timed read ran out of time
    kSerialBufferFull = -9,   // a write that did not fit
    kSerialBlockedByHandshake = -36,
    kSerialNotPresent = -14,
    kSerialNotSupported = -24,
    kSerialIllegalBaudRate = -25,
    kSerialIllegalParity = -26,
    kSerialIllegalStopBits = -28,
};

// The text for a code: the error-text hook's when it answers, otherwise the
// library's own, "Unknown error code" for a code it does not know.
const char* SerialErrorText(int code);
