// Instruments with data channels in tests: a command set whose status
// reports errors on demand and whose data record has two sampled channels,
// a detector whose AcceptData and AbortCurrentRun the test can hook, and
// connections that the table makes for CommSocket as scripted connections
// (queue their replies before a data thread starts).
#pragma once

#include <atomic>
#include <bit>
#include <functional>
#include <memory>
#include <string>

#include "InstrumentFixture.h"
#include "Platform/thread/Thread.h"
#include "TolkCommon/connections/TransportFactory.h"
#include "TolkCommon/instrument/DetectorInstrument.h"
#include "TolkCommon/tests/ScriptedConnection.h"

namespace tolk::testing {

// Decodes an error count; the data thread reads the flag while the test sets it.
class ErrorStatus : public PeriodicStatus {
public:
    void EncodeDecode(HStream& stream) override {
        uint16_t errors = 0;
        stream += errors;
        if (!stream.IsEncoding()) errors_ = errors != 0;
    }
    bool HaveErrors() override {
        ++checks;
        return errors_;
    }
    std::atomic<bool> errors_{false};
    std::atomic<int> checks{0};
};

class TypeAlarm : public PeriodicAlarm {
public:
    void EncodeDecode(HStream& stream) override { stream += m_dwType; }
};

// Two sampled channels, each described by its own index; a reply carries one
// value.
class TwoChannelData : public PeriodicData {
public:
    TwoChannelData() : PeriodicData(2, 0) {
        for (int i = 0; i < 2; ++i) {
            m_Channels.push_back(std::make_unique<PeriodicDataChannel>(InstrData2DSampled, 0));
        }
    }
    PeriodicDataChannel* ActiveChannel(int channel) override {
        return channel >= 0 && channel < 2 ? m_Channels[static_cast<size_t>(channel)].get()
                                           : nullptr;
    }
    void EncodeDecode(HStream& stream) override { stream += m_fValue; }
    void Reset() override { ++resets; }
    float m_fValue = 0;
    std::atomic<int> resets{0};
};

class DataCommands : public InstrumentCommands {
public:
    DataCommands() : InstrumentCommands(&alarm, &status, &data, nullptr, nullptr) {}
    ErrorStatus status;
    TypeAlarm alarm;
    TwoChannelData data;
};

class TestDetector : public CDetectorInstrument {
public:
    explicit TestDetector(InstrumentCommands* commands, int channels = 2)
        : CDetectorInstrument(commands, "Detector", channels) {}
    ~TestDetector() override {
        StopDataCollection(false);
        EndDataThreads();
    }
    void AcceptData(PeriodicData* data) override {
        const int call = accepted++;
        if (onData) onData(call, data);
    }
    void AbortCurrentRun() override {
        ++aborts;
        if (onAbort) onAbort();
        CDetectorInstrument::AbortCurrentRun();
    }
    using CDetectorInstrument::EndDataThreads;

    // Set before a data thread starts.
    std::function<void(int call, PeriodicData* data)> onData;
    std::function<void()> onAbort;
    std::atomic<int> accepted{0};
    std::atomic<int> aborts{0};
};

// A reply to a data request: the reply code and one value.
inline Bytes DataReply(float value, uint16_t code = 0) {
    Bytes payload;
    AppendU32(payload, std::bit_cast<uint32_t>(value));
    return ReplyWithCode(code, payload);
}

class DataChannelFixture : public InstrumentFixture {
protected:
    void SetUp() override {
        InstrumentFixture::SetUp();
        CreateRegistryKey(kInstrumentsRegistryKey);  // gives the temporary folder
        m_previousMaker = SetTransportMaker(
            TransportKind::Socket, [](InstrumentCommands* commands, const std::string& name) {
                return std::make_unique<ScriptedConnection>(name, nullptr, commands);
            });
    }
    void TearDown() override {
        SetTransportMaker(TransportKind::Socket, m_previousMaker);
        InstrumentFixture::TearDown();
    }

    static ScriptedConnection& Scripted(CInstrument& instrument) {
        return dynamic_cast<ScriptedConnection&>(*instrument.GetConnection());
    }
    // Starts the detector's data-collection thread directly (not through
    // InitDataCollection), the events as the test left them.
    static std::unique_ptr<tolk::Thread> StartThread(CDetectorInstrument& detector) {
        auto thread = std::make_unique<tolk::Thread>();
        thread->Start([&detector] { return InstrumentCommands::DataCollectionThread(&detector); });
        return thread;
    }
    // Moves the clock until the thread ends: its exit code.
    uint32_t FinishThread(tolk::Thread& thread) {
        AdvanceUntil([&] { return thread.ExitCode().has_value(); });
        thread.Join(tolk::kInfinite);
        return thread.ExitCode().value_or(~0u);
    }
    static void ResetEvents(CInstrument& instrument) {
        instrument.GetStopCollectionEventPtr()->Reset();
        instrument.GetStoppedEventPtr()->Reset();
    }

    DataCommands m_commands;

private:
    TransportMaker m_previousMaker;
};

}  // namespace tolk::testing
