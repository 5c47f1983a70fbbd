// Copies of strings and arrays for the Pexin server: heap copies that an
// object keeps (freed with std::free, by the next copy into the same target
// or by the object's owner) and copies in COM task memory that go to a
// client across the interface (the client frees them with CoTaskMemFree).
//
// A null source always leaves the target null. A count or size below 0
// counts as 0; a copy of 0 bytes is a valid allocation of zero bytes. When
// memory is short the target is left null.
#pragma once

// Frees *target's previous string, then sets it to a heap copy of `source`.
void CopyAllocatedString(char** target, const char* source);
// Frees *target's previous buffer, then sets it to a heap copy of the
// count x size bytes at `source`.
void CopyAllocatedBuffer(void** target, const void* source, int count, int size);
// Sets *target to a task-memory copy of `source`; nothing is freed first.
void MakeComString(char** target, const char* source);
// Sets *target to a task-memory copy of the count x size bytes at `source`;
// nothing is freed first.
void MakeComArray(void** target, const void* source, int count, int size);
