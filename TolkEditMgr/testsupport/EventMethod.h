// A method of every module kind for the event grid's tests and screenshot:
// an Ixtal pump in slot 1, a Tamber pump in slot 2, a Fennick pump in slot
// 3, the Rivok and the Pexin module, their event tables empty. It writes the
// registry configuration "Vordel_1" and provides the installed data files,
// so it belongs in a temporary TOLK_HOME.
#pragma once

#include <memory>

#include "TolkXML/ZolanMethod.h"

std::unique_ptr<ZolanMethod> MakeEventMethod();
