/*
 * Opens a GPIB library at run time and forwards bus calls to it through a table of function
 * pointers. Load fills the table, and Close empties it again. The forwarding methods do not test
 * their pointers, so they need a Load that returned Loaded. Each of them makes its call and then,
 * on the same thread, copies the library's status, error and count into ThreadGpibStatus, from
 * where the status word is returned.
 */
#include "Platform/gpib/BoardLibrary.h"

#include <dlfcn.h>

#include "Platform/os/DynamicEntry.h"

namespace tolk {

namespace {

bool ResolveAll(void* handle, GpibLibraryApi& api, std::string& missing) {
    bool ok = true;
    // The &= does not short-circuit, so every entry is looked up even after one has failed, and ok
    // stays true only if all were found.
    ok &= ResolveEntry(handle, "ibfind", api.ibfind, missing);
    ok &= ResolveEntry(handle, "ibdev", api.ibdev, missing);
    ok &= ResolveEntry(handle, "ibonl", api.ibonl, missing);
    ok &= ResolveEntry(handle, "ibsad", api.ibsad, missing);
    ok &= ResolveEntry(handle, "ibtmo", api.ibtmo, missing);
    ok &= ResolveEntry(handle, "ibsic", api.ibsic, missing);
    ok &= ResolveEntry(handle, "ibclr", api.ibclr, missing);
    ok &= ResolveEntry(handle, "ibtrg", api.ibtrg, missing);
    ok &= ResolveEntry(handle, "ibwrt", api.ibwrt, missing);
    ok &= ResolveEntry(handle, "ibrd", api.ibrd, missing);
    ok &= ResolveEntry(handle, "ibln", api.ibln, missing);
    ok &= ResolveEntry(handle, "SendIFC", api.SendIFC, missing);
    ok &= ResolveEntry(handle, "Send", api.Send, missing);
    ok &= ResolveEntry(handle, "Receive", api.Receive, missing);
    ok &= ResolveEntry(handle, "TriggerList", api.TriggerList, missing);
    ok &= ResolveEntry(handle, "ThreadIbsta", api.ThreadIbsta, missing);
    ok &= ResolveEntry(handle, "ThreadIberr", api.ThreadIberr, missing);
    ok &= ResolveEntry(handle, "ThreadIbcntl", api.ThreadIbcntl, missing);
    return ok;
}

}  // namespace

BoardLibrary::~BoardLibrary() {
    Close();
}

BoardLibrary::LoadResult BoardLibrary::Load(const std::string& fileName) {
    Close();
    m_loadError.clear();
    // RTLD_NOW makes unresolved functions in the library fail here rather than at a later call,
    // and RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
    m_handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        // dlerror clears its text when read, so it is called once. It may return null, which a
        // string cannot be assigned from; the file name is used then.
        const char* text = dlerror();
        m_loadError = text != nullptr ? text : fileName;
        return LoadResult::LibraryMissing;
    }
    if (!ResolveAll(m_handle, m_api, m_loadError)) {
        // ResolveAll put its finding into m_loadError, which is wrapped here. Close leaves that
        // string alone, so the text outlives the unloading.
        m_loadError = fileName + " lacks " + m_loadError;
        Close();
        return LoadResult::EntryMissing;
    }
    return LoadResult::Loaded;
}

void BoardLibrary::Close() {
    // The pointers lead into the library's code, so they are dropped before it is unloaded. With
    // no handle this does nothing more, which lets Load and the destructor call it at any time.
    m_api = GpibLibraryApi{};
    if (m_handle != nullptr) dlclose(m_handle);
    m_handle = nullptr;
}

// This has to follow the call directly, since the library's next call on this thread replaces the
// values.
int BoardLibrary::TakeStatus() {
    GpibStatus& status = ThreadGpibStatus();
    status = {m_api.ThreadIbsta(), m_api.ThreadIberr(), m_api.ThreadIbcntl()};
    return status.sta;
}

int BoardLibrary::TakeDescriptor(int ud) {
    TakeStatus();
    return ud;
}

int BoardLibrary::ibfind(const char* name) {
    // The argument is evaluated before TakeDescriptor runs, so the status it takes is that of this
    // ibfind.
    return TakeDescriptor(m_api.ibfind(name));
}

int BoardLibrary::ibdev(int board, int primary, int secondary, int timeout, int eot, int eos) {
    return TakeDescriptor(m_api.ibdev(board, primary, secondary, timeout, eot, eos));
}

int BoardLibrary::ibonl(int ud, int online) {
    // The entry's own return value is dropped; the status word is read back through ThreadIbsta
    // instead.
    m_api.ibonl(ud, online);
    return TakeStatus();
}

int BoardLibrary::ibsad(int ud, int secondary) {
    m_api.ibsad(ud, secondary);
    return TakeStatus();
}

int BoardLibrary::ibtmo(int ud, int timeout) {
    m_api.ibtmo(ud, timeout);
    return TakeStatus();
}

int BoardLibrary::ibsic(int ud) {
    m_api.ibsic(ud);
    return TakeStatus();
}

int BoardLibrary::ibclr(int ud) {
    m_api.ibclr(ud);
    return TakeStatus();
}

int BoardLibrary::ibtrg(int ud) {
    m_api.ibtrg(ud);
    return TakeStatus();
}

int BoardLibrary::ibwrt(int ud, const void* buffer, long count) {
    m_api.ibwrt(ud, buffer, count);
    return TakeStatus();
}

int BoardLibrary::ibrd(int ud, void* buffer, long count) {
    m_api.ibrd(ud, buffer, count);
    return TakeStatus();
}

int BoardLibrary::ibln(int ud, int primary, int secondary, short* listener) {
    m_api.ibln(ud, primary, secondary, listener);
    return TakeStatus();
}

int BoardLibrary::SendIFC(int board) {
    // This entry returns nothing, so the thread's status is the only sign of how the call went.
    // Send, Receive and TriggerList work the same way.
    m_api.SendIFC(board);
    return TakeStatus();
}

int BoardLibrary::Send(int board, Addr4882_t address, const void* buffer, long count, int endMode) {
    m_api.Send(board, address, buffer, count, endMode);
    return TakeStatus();
}

int BoardLibrary::Receive(int board, Addr4882_t address, void* buffer, long count,
                          int termination) {
    m_api.Receive(board, address, buffer, count, termination);
    return TakeStatus();
}

int BoardLibrary::TriggerList(int board, const Addr4882_t* addresses) {
    m_api.TriggerList(board, addresses);
    return TakeStatus();
}

}  // namespace tolk
