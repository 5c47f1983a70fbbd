// A Pexin module model on a test bus at address 5, the Pexin library
// registered at its absolute path in the test's own registry, and helpers
// to see what the module received, on the fixture's virtual clock.
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BuildTreePaths.h"
#include "Pexin/ServerState.h"
#include "PexinProtocol/IPumpLuskControlServer.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/testsupport/TolkTest.h"
#include "Simulators/gpibbus/TestBus.h"
#include "Simulators/gpibbus/models/PexinModel.h"

namespace pexinserver::testing {

using Commands = std::vector<std::string>;

class PexinTest : public tolk::testing::TolkTest {
protected:
    static constexpr int kAddress = 5;
    static constexpr const char16_t* kProgId = u"PumpLusk.PumpLuskControlServer.1";

    void SetUp() override {
        TolkTest::SetUp();
        m_bus = std::make_unique<tolk::sim::TestBus>();
        m_model = std::make_shared<tolk::sim::PexinModel>(Pumps());
        m_bus->Bus().Attach(kAddress, m_model);
        ASSERT_EQ(tolk::RegisterInprocServer(CLSID_PumpLuskControlServer,
                                             "PumpLusk.PumpLuskControlServer.1", Pexin_PATH),
                  S_OK);
    }
    void TearDown() override {
        m_bus.reset();
        TolkTest::TearDown();
    }
    virtual std::string Pumps() const { return "ABC"; }

    // A new object of the class, created by its ProgID.
    CComPtr<IPumpLuskControlServer> CreateServer() {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(kProgId, &clsid), S_OK);
        CComPtr<IPumpLuskControlServer> server;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER,
                                   tolk::IidOf<IPumpLuskControlServer>(),
                                   reinterpret_cast<void**>(&server)),
                  S_OK);
        return server;
    }
    // A server object with the module at kAddress initialised and what it
    // sent forgotten.
    CComPtr<IPumpLuskControlServer> InitialisedServer() {
        auto server = CreateServer();
        EXPECT_EQ(server->InitializeInstrument(kAddress), S_OK);
        Sent();
        return server;
    }

    // What `model` received since the last call, one "SA:command" each; a
    // segment block shows as "SA:PD#<number>".
    Commands Sent(tolk::sim::PexinModel* model = nullptr) {
        if (model == nullptr) model = m_model.get();
        const auto received = model->Received();
        size_t& seen = m_seen[model];
        Commands sent;
        for (size_t i = seen; i < received.size(); ++i) {
            const std::string& bytes = received[i].bytes;
            std::string shown = bytes.rfind("PD,#J", 0) == 0 && bytes.size() > 5
                                    ? "PD#" + std::to_string(static_cast<uint8_t>(bytes[5]))
                                    : bytes;
            sent.push_back(std::to_string(received[i].secondary) + ":" + shown);
        }
        seen = received.size();
        return sent;
    }
    // Whether `commands` holds `part` in order, one after the other.
    static bool Holds(const Commands& commands, const Commands& part) {
        return std::search(commands.begin(), commands.end(), part.begin(), part.end()) !=
               commands.end();
    }
    // Sets a pump's flow on the module as "PF,#H<counts>" does, unseen by Sent().
    void SetFlow(int pump, uint16_t counts) {
        char command[16];
        std::snprintf(command, sizeof command, "PF,#H%04X", counts);
        m_model->Receive(10 + pump, command, true);
        m_seen[m_model.get()] = m_model->Received().size();
    }

    // The error texts the server holds, left there.
    static std::vector<std::string> Errors() {
        SharedServerState state;
        std::vector<std::string> texts;
        for (int i = 0; i < state->errors.Count(); ++i) texts.emplace_back(state->errors.Text(i));
        return texts;
    }
    static void ForgetErrors() { SharedServerState()->errors.Reset(); }

    std::unique_ptr<tolk::sim::TestBus> m_bus;
    std::shared_ptr<tolk::sim::PexinModel> m_model;
    std::map<tolk::sim::PexinModel*, size_t> m_seen;
};

// The strings of a task-memory array of strings, which is freed with them.
inline std::vector<std::string> TakeTaskStrings(char** array, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        texts.emplace_back(array[i]);
        CoTaskMemFree(array[i]);
    }
    CoTaskMemFree(array);
    return texts;
}

// A record freed with CoTaskMemFree when it goes.
template <class Record>
struct TaskRecord {
    Record* record = nullptr;
    ~TaskRecord() { CoTaskMemFree(record); }
    Record** operator&() { return &record; }
    Record* operator->() const { return record; }
};

}  // namespace pexinserver::testing
