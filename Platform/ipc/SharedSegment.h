// The machine-wide memory behind every named object of the suite: a POSIX
// shared-memory object that lives while any process holds it.
//
// Each holder keeps a shared lock on the object's holder byte for as long as
// it holds it; the system drops that lock when the holder dies. An opener
// that can take the holder byte exclusively is therefore the only live holder:
// it gets the block zero-filled and is told it came first, also when dead
// processes left the object behind. The last holder to close removes the
// name. Openers and closers take turns through a second byte, the gate.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ipc/SecurityAttributes.h"

namespace tolk {

class SharedSegment {
public:
    // Called on the zero-filled block by its first live holder, before any
    // other process can open it.
    using FirstUse = std::function<bool(void* data)>;

    // Creates or opens the object of `kind` ("mutex", "memory") and `name`
    // with at least `size` bytes. Null on failure, with errno set.
    static std::unique_ptr<SharedSegment> Open(const std::string& kind, const std::string& name,
                                               size_t size, const SecurityAttributes& attributes,
                                               const FirstUse& firstUse = {});
    ~SharedSegment();
    SharedSegment(const SharedSegment&) = delete;

    // For an object that threads may use until the process is gone: gives up
    // this holder's part now, as the destructor would (the name goes when no
    // other live holder remains), but keeps the bytes mapped until the
    // destructor, which then removes nothing.
    void LetGo();
    SharedSegment& operator=(const SharedSegment&) = delete;

    void* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    // Whether this holder found no other live holder and so made the block.
    bool First() const { return m_first; }
    // The system name of the object (below /dev/shm).
    const std::string& SystemName() const { return m_systemName; }
    // The descriptor of the object, for diagnostics.
    int Descriptor() const { return m_fd; }

private:
    SharedSegment(std::string systemName, int fd, void* data, size_t size, bool first);
    // Takes the gate and removes the name when this is the only live holder;
    // the locks stay taken.
    void RemoveNameWhenLast();

    std::string m_systemName;
    int m_fd;
    void* m_data;
    size_t m_size;
    bool m_first;
    bool m_letGo = false;
};

// The system name of a named object of the current user and IPC namespace:
// "/tolk.<uid>.<kind>.<namespace>#<name>". Namespace and name are escaped
// ('/', '%', '#', control and non-ASCII bytes become "%XX"), so neither
// holds the '#' between them and no two pairs give one name; a very long
// name is cut and given a hash of the whole.
std::string SystemObjectName(const std::string& kind, const std::string& name);

// The system names (below /dev/shm) of every object of the current user in
// the IPC namespace `ipcNamespace` (not empty).
std::vector<std::string> NamespaceObjects(const std::string& ipcNamespace);
// Removes the system names of every object of the current user in the IPC
// namespace `ipcNamespace` (not empty); processes that still hold one keep
// it until they let go. For test fixtures, whose helpers may be killed.
void RemoveNamespaceObjects(const std::string& ipcNamespace);

}  // namespace tolk

namespace tolk {

// Named shared memory: the first live holder gets it zero-filled
// (SharedSegment::First), later holders share its bytes.
inline std::unique_ptr<SharedSegment> OpenSharedMemory(const std::string& name, size_t size,
                                                       const SecurityAttributes& attributes = {}) {
    return SharedSegment::Open("memory", name, size, attributes);
}

}  // namespace tolk
