// A stand-in for the instrument-scan service, registered as its class for
// the calling process: it answers scripted texts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Platform/com/ClassFactory.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ComObject.h"
#include "TolkCommon/network/InstrumentScanService.h"

namespace scan_testing {

// What the fake answers: one text per scan (null for no answer), the last
// one again when they run out; and how often it was asked.
struct ScanScript {
    std::vector<const char*> answers;
    int scans = 0;
};

class FakeScanService final : public tolk::ComObject<IInstrumentScanService> {
public:
    explicit FakeScanService(std::shared_ptr<ScanScript> script) : m_script(std::move(script)) {}

    HRESULT Scan(BSTR* result) override {
        size_t turn = std::min<size_t>(m_script->scans++, m_script->answers.size() - 1);
        const char* answer = m_script->answers[turn];
        *result = answer ? tolk::BstrFromUtf8(answer) : nullptr;
        return S_OK;
    }

private:
    std::shared_ptr<ScanScript> m_script;
};

// Registers the fake with these answers for the rest of the test.
inline std::shared_ptr<ScanScript> InstallScanService(std::vector<const char*> answers) {
    auto script = std::make_shared<ScanScript>(ScanScript{std::move(answers)});
    CComPtr<IClassFactory> factory(new tolk::ClassFactory([script](REFIID iid, void** object) {
        return tolk::CreateComObject<FakeScanService>(iid, object, script);
    }));
    DWORD cookie = 0;
    EXPECT_EQ(CoRegisterClassObject(CLSID_InstrumentScanService, factory, CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    return script;
}

}  // namespace scan_testing
