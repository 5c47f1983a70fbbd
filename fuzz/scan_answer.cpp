// The instrument-scan service's answer as EthernetScan reads it into its
// list of Ethernet instruments, with and without a short-name filter. A
// filtered list holds only instruments of that short name, and no index
// past the list gives one.
//
// Input: one byte that picks the filter (none, "Drevin", "Rivok") and
// whether the answer's bytes are UTF-8 or UTF-16 (little-endian units),
// then the answer.
#include <string>

#include "Platform/com/Bstr.h"
#include "Platform/com/ClassFactory.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ComObject.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/network/EthernetScan.h"
#include "fuzz/PrivateHome.h"

namespace {

using tolk::fuzz::Check;

// The answer of the scan under way.
std::u16string g_answer;

class ScanService final : public tolk::ComObject<IInstrumentScanService> {
public:
    HRESULT Scan(BSTR* result) override {
        *result = SysAllocStringLen(g_answer.data(), static_cast<UINT>(g_answer.size()));
        return S_OK;
    }
};

// The service's class, registered for this process once.
void RegisterService() {
    static const bool registered = [] {
        CComPtr<IClassFactory> factory(new tolk::ClassFactory([](REFIID iid, void** object) {
            return tolk::CreateComObject<ScanService>(iid, object);
        }));
        DWORD cookie = 0;
        return CoRegisterClassObject(CLSID_InstrumentScanService, factory, CLSCTX_INPROC_SERVER,
                                     REGCLS_MULTIPLEUSE, &cookie) == S_OK;
    }();
    Check(registered, "the scan service is registered");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tolk::fuzz::UsePrivateHome();  // the scan logs what it refuses
    RegisterService();
    tolk::fuzz::FuzzInput input(data, size);
    const uint8_t choice = input.Byte();
    const char* const filters[] = {nullptr, "Drevin", "Rivok"};
    const char* filter = filters[choice % 3];
    const std::string bytes = input.RestAsText();
    g_answer = choice & 0x80 ? tolk::fuzz::LittleEndianUnits(bytes) : tolk::Utf8ToUtf16(bytes);

    EthernetScan scan(filter);
    Check(scan.Scan(), "an answer was read");
    const int count = scan.Count();
    for (int i = 0; i < count; ++i) {
        const EthernetInstrument* instrument = scan.GetByIndex(i);
        Check(instrument != nullptr, "an index of the list gives its instrument");
        Check(!filter || instrument->m_strShortName == filter,
              "the filter keeps only its short name");
        Check(scan.GetID(i) == instrument->m_strID, "an instrument's ID is its own");
    }
    Check(scan.GetByIndex(count) == nullptr && scan.GetID(-1).empty(),
          "no index outside the list gives an instrument");
    return 0;
}
