// Creating objects of COM classes by class identifier.
//
// A class is found, in this order:
// 1. among the class objects registered in this process (CoRegisterClassObject),
//    the latest registration first, when its context overlaps the one asked;
// 2. for an in-process context, in the registry file: the default value of
//    Software\Classes\CLSID\{clsid}\InprocServer32 names the shared library
//    (an absolute path) that serves it. The library is loaded with dlopen
//    on first use and stays loaded for the life of the process; it exports
//    the get-class-object function
//        extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object);
//    which answers CLASS_E_CLASSNOTAVAILABLE for a class it does not serve.
// 3. for a local-server context, from the program that serves it: a live
//    endpoint of its server program, or the program that the default value
//    of CLSID\{clsid}\LocalServer32 names, started on demand (see
//    Platform/rpc/Activation.h). What the caller gets is a proxy.
//
// A server program (one whose main calls tolk::ServeLocalClasses) serves the
// classes it registers for the local-server context to other processes. Any
// other process keeps such registrations to itself: tests register fakes of
// outside servers so, and their creations find them in step 1.
//
// The process-wide classes of the platform (the global interface table) are
// always registered.
//
// There are no apartments: every object is free-threaded and an interface
// pointer may be used on any thread; the global interface table still hands
// pointers from thread to thread the way the suite's callers expect.
#pragma once

#include "Platform/com/ClassFactory.h"

// Where a class may be served from (flags, combined with |).
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_SERVER =
    CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER;

// How a registered class object may be used. Within one process both mean
// that the object serves every request until it is revoked.
inline constexpr DWORD REGCLS_MULTIPLEUSE = 1;
inline constexpr DWORD REGCLS_MULTI_SEPARATE = 2;

// The type of an in-process server's DllGetClassObject.
using LPFNGETCLASSOBJECT = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);

// Makes `classObject` (normally an IClassFactory) the class object of
// `clsid` for requests in `context`, taking a reference to it, and sets
// *cookie to the registration's non-zero cookie. A later registration of the
// same class answers before an earlier one until it is revoked.
// E_INVALIDARG for a null object or cookie, a context that names no server
// or flags other than the two above.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags,
                              DWORD* cookie);
// In a server program, a registration for the local-server context also
// opens the class's endpoint; CO_E_OBJISREG when another live program
// serves the class already, E_FAIL when the endpoint cannot be opened (the
// registration is not kept then).
//
// Ends a registration and releases its class object; CO_E_OBJNOTREG for a
// cookie that is not registered. A served class's endpoint is closed first.
HRESULT CoRevokeClassObject(DWORD cookie);

// Sets *object to the interface `iid` of the class object of `clsid` (the
// caller owns it). REGDB_E_CLASSNOTREG when no registration and no
// in-process server of the class exists for `context`; CO_E_DLLNOTFOUND when
// the registered library cannot be loaded; CO_E_ERRORINDLL when it lacks
// DllGetClassObject; otherwise what the class object or the library answers
// (CLASS_E_CLASSNOTAVAILABLE for a class the library does not serve). A
// context that also names the local server goes on to the local server when
// the class has no in-process server; see Activation.h for its failures.
// `serverInfo` must be null (no remote machines). E_POINTER for a null
// `object`, E_INVALIDARG for a context that names no server.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID iid,
                         void** object);
namespace tolk {

// Declares the calling process a server program, from its main (whatever its
// command line): its local-server registrations open endpoints from then
// on. It also joins the clock its environment names (EnvironmentClock.h).
void ServeLocalClasses();

}  // namespace tolk

// Makes a new object of `clsid` through its class factory (found as
// CoGetClassObject finds it) and sets *object to its interface `iid` (the
// caller owns it). *object is null after any failure.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
