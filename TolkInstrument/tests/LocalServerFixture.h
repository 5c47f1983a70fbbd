// The fixture of the local server tests: the log at level 4 and the model
// "Zolan" (InstrumentFixture), an installation whose XML folder holds the
// suite's data files, the pump-system server's class registered from its
// library, and COM entered on the test's thread (left at teardown, which
// releases what the interface table still holds, as the program's end does).
#pragma once

#include <string>

#include "BuildTreePaths.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/ComInitialize.h"
#include "TolkCommon/tests/InstrumentFixture.h"
#include "TolkInstr/server/ZolanClass.h"
#include "TolkInstrument/ServerStatics.h"
#include "TolkInstrument/VordelServer.h"
#include "TolkInstrument/VordelServerFactory.h"
#include "TolkXML/InstalledData.h"

namespace tolk::testing {

inline const std::string kDunmereKey = "Software\\Dunmere\\Vozodo";

class LocalServerTest : public InstrumentFixture {
protected:
    void SetUp() override {
        InstrumentFixture::SetUp();
        PutRegistry(kInstrumentsRegistryKey, "HTMLDirectory",
                    RegistryValue::FromString(HomePath("html")));
        SetInstrumentModelID("Zolan");
        ASSERT_TRUE(ProvideInstalledData());
        ASSERT_EQ(RegisterInprocServer(CLSID_Zolan, "Halvor.ZolanDLL.1", TolkInstr_PATH), S_OK);
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
    void TearDown() override {
        CoUninitialize();
        InstrumentFixture::TearDown();
    }

    // A new server object as the program's class factory makes it.
    static CComPtr<IVordelServer> NewServer() {
        CComPtr<IClassFactory> factory(new CVordelServerFactory);
        CComPtr<IVordelServer> server;
        EXPECT_EQ(
            factory->CreateInstance(nullptr, IID_IVordelServer, reinterpret_cast<void**>(&server)),
            S_OK);
        return server;
    }
    static CComPtr<IInstrument> HostSide(IVordelServer* server) {
        CComPtr<IInstrument> host;
        EXPECT_EQ(server->QueryInterface(IID_IInstrument, reinterpret_cast<void**>(&host)), S_OK);
        return host;
    }
    static HRESULT ScriptIdentify(IVordelServer* server, const std::string& name,
                                  LONG options = 0) {
        CComBSTR bstr(name);
        return server->identify(bstr, options);
    }
    static HRESULT HostIdentify(IInstrument* server, const std::string& name = "Vordel_1",
                                LONG options = 0) {
        CComBSTR bstr(name);
        return server->Identify(bstr, options);
    }

    static DWORD CookieOf(int instance) { return Statics().instances[instance].cookie; }

    std::string StatusFile() const {
        return HomePath("html/Zolan/Zolan-StatusDetail-~Current.xml");
    }
};

}  // namespace tolk::testing
