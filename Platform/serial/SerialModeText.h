// Line settings from a mode text, as a COM port's mode is written on the
// command line. Two forms, each optionally after "COM<n>:":
//
//   "baud=9600 parity=N data=8 stop=1 xon=off odsr=off octs=off dtr=on rts=on idsr=off to=off"
//       every key optional, in any order, case ignored; parity n, e, o, m
//       or s; data 5 to 8; stop 1, 1.5 or 2; dtr on, off or hs; rts on,
//       off, hs or tg; to (a write time-out) is accepted and ignored.
//   "9600,n,8,1[,x|p]"
//       baud (two-digit short forms such as 96 for 9600 and 19 for 19200),
//       then parity, data and stop bits, then the handshake: x XON/XOFF,
//       p hardware (CTS and DSR output flow with RTS and DTR handshaking),
//       none: no flow control with DTR and RTS on.
#pragma once

#include <string>

#include "Platform/serial/SerialPort.h"

namespace tolk {

// Changes the fields of `settings` that `mode` names; false, leaving
// `settings` as it was, when the text is not a mode text.
bool ParseSerialMode(const std::string& mode, SerialSettings& settings);

}  // namespace tolk
