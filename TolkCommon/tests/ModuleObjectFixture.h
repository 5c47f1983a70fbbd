// A module object over a scripted connection, with a fake alarm logger that
// records what it is given.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/com/CComBSTR.h"
#include "Platform/com/ClassObjects.h"
#include "TolkCommon/instrument/AlarmLogger.h"
#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/instrument/InstrumentObjectCommon.h"
#include "TolkCommon/tests/InstrumentFixture.h"
#include "TolkCommon/tests/ScriptedConnection.h"

namespace tolk::testing {

// Records that the tests fill directly; nothing is decoded into them.
class ModuleStatus : public PeriodicStatus {
public:
    void EncodeDecode(HStream&) override {}
};
class ModuleAlarm : public PeriodicAlarm {
public:
    void EncodeDecode(HStream&) override {}
};

class ModuleCommands : public InstrumentCommands {
public:
    // The base class is constructed before the two members, so at this point just their addresses
    // are usable; their contents are not.
    ModuleCommands() : InstrumentCommands(&alarm, &status, nullptr, nullptr, nullptr) {}
    ModuleStatus status;
    ModuleAlarm alarm;
};

class ModuleInstrument : public CInstrument {
public:
    explicit ModuleInstrument(InstrumentCommands* commands) : CInstrument(commands, "Pump") {}
};

// A module as a derived class builds it: names, command set, instrument.
class TestModule : public InstrumentObjectCommon {
public:
    explicit TestModule(const char* configuration = "Pump1") {
        m_strConfigName = configuration;
        m_strTypeName = "Pump";
        // Both pointers name the same object. The one declared here keeps the derived type, which
        // lets tests fill status and alarm directly. It has to be set before the next line hands
        // it to the instrument.
        m_pCommands = commands = new ModuleCommands;
        m_pInstrument = new ModuleInstrument(commands);
    }
    bool GetConfiguration() override {
        // Counted so that a test can tell whether and how often the module asked; the answer is
        // always success.
        ++configurations;
        return true;
    }
    void SnapshotXML(bool) override { ++snapshots; }

    ModuleCommands* commands;
    int configurations = 0;
    int snapshots = 0;
};

// What the fake alarm logger was given, and how it answers.
struct AlarmLoggerRecord {
    struct Call {
        std::string level, instrument, text, context;
    };
    std::vector<Call> calls;
    std::string context;
    HRESULT contextResult = S_OK;
    HRESULT logResult = S_OK;
};

class FakeAlarmLogger final : public tolk::ComObject<IAlarmLogger> {
public:
    explicit FakeAlarmLogger(std::shared_ptr<AlarmLoggerRecord> record)
        : m_record(std::move(record)) {}
    HRESULT LogAlarm(BSTR level, BSTR instrument, BSTR text) override {
        // The context is copied into each call, so a later SetContext does not change alarms
        // already recorded.
        m_record->calls.push_back({tolk::BstrToUtf8(level), tolk::BstrToUtf8(instrument),
                                   tolk::BstrToUtf8(text), m_record->context});
        return m_record->logResult;
    }
    HRESULT SetContext(BSTR context) override {
        // Kept even when contextResult is a failure, so later alarms carry this context all the
        // same.
        m_record->context = tolk::BstrToUtf8(context);
        return m_record->contextResult;
    }

private:
    std::shared_ptr<AlarmLoggerRecord> m_record;
};

class ModuleObjectFixture : public ConnectionTableFixture {
protected:
    void TearDown() override {
        // A cookie of 0 means that no logger was installed. The module goes before the base class
        // is torn down, because its instrument was connected through the table.
        if (m_loggerCookie) CoRevokeClassObject(m_loggerCookie);
        m_module.reset();
        ConnectionTableFixture::TearDown();
    }

    // Makes the module and connects its instrument to a new scripted
    // connection through the table.
    TestModule& ConnectedModule(const char* configuration = "Pump1", int flags = 0) {
        m_module = std::make_unique<TestModule>(configuration);
        m_module->m_nFlags = flags;
        // The connection works with the module's own command set, so module, instrument and
        // connection share the same status and alarm records.
        m_connection = new ScriptedConnection(configuration, nullptr, m_module->commands);
        // EXPECT, not ASSERT: an ASSERT needs a function that returns void, and this one returns
        // the module.
        EXPECT_EQ(m_module->m_pInstrument->Connect(configuration, CommCustom, flags, m_connection),
                  0);
        return *m_module;
    }

    std::shared_ptr<AlarmLoggerRecord> InstallAlarmLogger() {
        // The factory holds a share of the record and so does each logger, so the test can read it
        // after the loggers are gone.
        auto record = std::make_shared<AlarmLoggerRecord>();
        CComPtr<IClassFactory> factory(new tolk::ClassFactory([record](REFIID iid, void** object) {
            return tolk::CreateComObject<FakeAlarmLogger>(iid, object, record);
        }));
        // The registration serves any number of creations, and all the loggers made write to the
        // one record. Install at most once per test, since there is room for a single cookie to
        // revoke.
        EXPECT_EQ(CoRegisterClassObject(CLSID_AlarmLogger, factory, CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &m_loggerCookie),
                  S_OK);
        return record;
    }

    std::unique_ptr<TestModule> m_module;
    ScriptedConnection* m_connection = nullptr;  // owned by the table
    DWORD m_loggerCookie = 0;
};

}  // namespace tolk::testing
