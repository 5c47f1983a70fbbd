// The line settings of a port in termios terms.
#pragma once

#include <termios.h>

#include "Platform/serial/SerialPort.h"

namespace tolk {

// Puts `settings` into `tio`, keeping the fields the settings do not cover;
// 0, or EINVAL for a baud rate or data bits that termios cannot express.
int ToTermios(const SerialSettings& settings, termios& tio);
// The settings that `tio` stands for; fields termios has no say in keep
// their defaults.
SerialSettings FromTermios(const termios& tio);
// Raw input and output: no echo, no line editing, no character mapping,
// reads that return what is there.
void MakeRaw(termios& tio);

}  // namespace tolk
