// The IEEE-488 calls carried by a board through linux-gpib's user library.
// The suite does not link the library: it opens it with dlopen and resolves
// the entries it calls, so that a machine without a board is a result the
// callers report rather than a program that does not start.
//
// The library keeps its own status word, error code and count per thread;
// after each call they are copied into the calling thread's status. They use
// the numbers of Gpib.h (the library may set further status bits and report
// further error codes, which are passed on as they are). Board indexes,
// descriptors, addresses and time-out settings go to the library unchanged:
// it reads its boards and their names from its own configuration.
#pragma once

#include <string>

#include "Platform/gpib/GpibBackend.h"

namespace tolk {

// The library's entries that the suite calls, as its manual declares them.
struct GpibLibraryApi {
    int (*ibfind)(const char* name) = nullptr;
    int (*ibdev)(int board, int primary, int secondary, int timeout, int eot, int eos) = nullptr;
    int (*ibonl)(int ud, int online) = nullptr;
    int (*ibsad)(int ud, int secondary) = nullptr;
    int (*ibtmo)(int ud, int timeout) = nullptr;
    int (*ibsic)(int ud) = nullptr;
    int (*ibclr)(int ud) = nullptr;
    int (*ibtrg)(int ud) = nullptr;
    int (*ibwrt)(int ud, const void* buffer, long count) = nullptr;
    int (*ibrd)(int ud, void* buffer, long count) = nullptr;
    int (*ibln)(int ud, int primary, int secondary, short* listener) = nullptr;
    void (*SendIFC)(int board) = nullptr;
    void (*Send)(int board, Addr4882_t address, const void* buffer, long count,
                 int endMode) = nullptr;
    void (*Receive)(int board, Addr4882_t address, void* buffer, long count,
                    int termination) = nullptr;
    void (*TriggerList)(int board, const Addr4882_t* addresses) = nullptr;
    int (*ThreadIbsta)() = nullptr;
    int (*ThreadIberr)() = nullptr;
    long (*ThreadIbcntl)() = nullptr;
};

class BoardLibrary final : public GpibBackend {
public:
    enum class LoadResult { Loaded, LibraryMissing, EntryMissing };

    BoardLibrary() = default;
    // Closes the library when it was opened.
    ~BoardLibrary() override;
    BoardLibrary(const BoardLibrary&) = delete;
    BoardLibrary& operator=(const BoardLibrary&) = delete;

    // Opens `fileName` (searched for as dlopen searches) and resolves every
    // entry of GpibLibraryApi. Loading again first closes what an earlier
    // call opened. The calls below are only made after Loaded.
    LoadResult Load(const std::string& fileName = kFileName);
    // What the last failed Load found (dlopen's text, or the missing entry).
    const std::string& LoadError() const { return m_loadError; }

    // The installed library's name.
    static constexpr const char* kFileName = "libgpib.so.0";

    int ibfind(const char* name) override;
    int ibdev(int board, int primary, int secondary, int timeout, int eot, int eos) override;
    int ibonl(int ud, int online) override;
    int ibsad(int ud, int secondary) override;
    int ibtmo(int ud, int timeout) override;
    int ibsic(int ud) override;
    int ibclr(int ud) override;
    int ibtrg(int ud) override;
    int ibwrt(int ud, const void* buffer, long count) override;
    int ibrd(int ud, void* buffer, long count) override;
    int ibln(int ud, int primary, int secondary, short* listener) override;
    int SendIFC(int board) override;
    int Send(int board, Addr4882_t address, const void* buffer, long count, int endMode) override;
    int Receive(int board, Addr4882_t address, void* buffer, long count, int termination) override;
    int TriggerList(int board, const Addr4882_t* addresses) override;

private:
    void Close();
    // Copies the library's status of this thread's last call; returns the
    // status word.
    int TakeStatus();
    // The same for a call that returns a descriptor: the descriptor.
    int TakeDescriptor(int ud);

    void* m_handle = nullptr;
    GpibLibraryApi m_api;
    std::string m_loadError;
};

}  // namespace tolk
