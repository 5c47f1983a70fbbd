// Initialising COM on a thread. There are no apartments: every threading
// model is accepted and they all collapse into one free-threaded process
// (a thread never gets RPC_E_CHANGED_MODE). What is kept is a count per
// thread of its initialisations and a count per process of its initialised
// threads: when the last initialised thread of the process ends its
// initialisation, every interface held in the global interface table is
// released, as COM releases what a process registered when it shuts down.
#pragma once

#include "Platform/com/ComTypes.h"
#include "Platform/com/HResult.h"

// The threading models and options of CoInitializeEx (combined with |).
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
inline constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

// Initialises COM on the calling thread: S_OK for the thread's first call,
// S_FALSE for each further one; every successful call needs its own
// CoUninitialize. E_INVALIDARG for a reserved pointer that is not null or
// flags other than the ones above.
HRESULT CoInitializeEx(void* reserved, DWORD coInit);

// Ends one initialisation of the calling thread; nothing for a thread that
// is not initialised. The end of the last initialised thread's last one
// revokes every cookie of the global interface table and releases the
// objects registered there.
void CoUninitialize();
