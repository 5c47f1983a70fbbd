// Turning a class-library exception caught in a method of a dual COM
// interface into the method's HRESULT and the thread's error information.
#pragma once

#include "Platform/com/Exceptions.h"
#include "Platform/com/Guid.h"

// The HRESULT to return for `exception`, caught in a method of the
// interface `iid`; sets the thread's COM error information (description,
// help context and file, source) as a side effect. A dispatch exception
// gives 0x80040200 plus its code, a memory exception E_OUTOFMEMORY, any
// other E_UNEXPECTED.
HRESULT DualHandleException(REFIID iid, const CException* exception);
