/*
 * Fills in a registration record from the header's fixed ids and names and the caller's program
 * path; it returns the record and writes nothing to the registry itself.
 */
#include "TolkInstrument/VordelServerClass.h"

tolk::ClassRegistration VordelServerRegistration(const std::string& programPath) {
    tolk::ClassRegistration registration;
    registration.clsid = CLSID_VordelServer;
    registration.description = "Halvor Zolan Server";
    registration.progId = kVordelServerProgId;
    registration.versionIndependentProgId = "Halvor.Zolan";
    registration.localServer = programPath;
    registration.programmable = true;
    registration.appId = APPID_VordelServer;
    registration.typeLib = LIBID_VordelServerLib;
    return registration;
}
