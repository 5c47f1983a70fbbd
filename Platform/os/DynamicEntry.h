// The entries of a library opened with dlopen.
#pragma once

#include <dlfcn.h>

#include <string>

namespace tolk {

// Resolves the entry `name` of the library `handle` into `slot`; false when
// the library lacks it, and then `missing` names it unless it already names
// an earlier one.
template <typename Fn>
bool ResolveEntry(void* handle, const char* name, Fn& slot, std::string& missing) {
    slot = reinterpret_cast<Fn>(dlsym(handle, name));
    if (slot == nullptr && missing.empty()) missing = name;
    return slot != nullptr;
}

}  // namespace tolk
