// A Pexin module model on a test bus at address 5 and a PumpLusk or a
// HalvorPexin bound to it, on the fixture's virtual clock. The bench stands
// on a test fixture of the caller's choice: the plain one for the protocol
// and the front end, the one with a connection table for the drivers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Lusk/HalvorPexin.h"
#include "Lusk/PumpLusk.h"
#include "Platform/testsupport/TolkTest.h"
#include "Simulators/gpibbus/TestBus.h"
#include "Simulators/gpibbus/models/PexinModel.h"

namespace lusk::testing {

template <class Fixture>
class PexinBench : public Fixture {
protected:
    static constexpr int kAddress = 5;

    void SetUp() override {
        Fixture::SetUp();
        m_bus = std::make_unique<tolk::sim::TestBus>();
        m_model = std::make_shared<tolk::sim::PexinModel>(Pumps());
        m_bus->Bus().Attach(kAddress, m_model);
    }
    void TearDown() override {
        m_bus.reset();
        Fixture::TearDown();
    }
    virtual std::string Pumps() const { return "ABC"; }

    // A PumpLusk on the model after TrovInit, with what it sent forgotten.
    std::unique_ptr<PumpLusk> InitialisedPump() {
        auto pump = std::make_unique<PumpLusk>(kAddress);
        pump->TrovInit();
        m_seen = m_model->Received().size();
        return pump;
    }
    // A HalvorPexin bound to the model, with what it sent forgotten.
    std::unique_ptr<HalvorPexin> BoundFrontEnd() {
        auto pexin = std::make_unique<HalvorPexin>(kAddress);
        m_seen = m_model->Received().size();
        return pexin;
    }
    // What the model received since the last call (or InitialisedPump), one
    // "SA:command" each; a segment block shows as "SA:PD#<number>".
    std::vector<std::string> Sent() {
        auto received = m_model->Received();
        std::vector<std::string> sent;
        for (size_t i = m_seen; i < received.size(); ++i) {
            const std::string& bytes = received[i].bytes;
            std::string shown = bytes.rfind("PD,#J", 0) == 0 && bytes.size() > 5
                                    ? "PD#" + std::to_string(static_cast<uint8_t>(bytes[5]))
                                    : bytes;
            sent.push_back(std::to_string(received[i].secondary) + ":" + shown);
        }
        m_seen = received.size();
        return sent;
    }
    // How many times `command` was sent since the last Sent().
    int Count(const std::string& command) {
        int count = 0;
        for (const std::string& line : Sent()) count += line.substr(line.find(':') + 1) == command;
        return count;
    }
    // Sets a pump's flow on the module, as "PF,#H<counts>" does; not counted
    // in Sent().
    void SetFlow(int pump, const std::string& counts) {
        IeeeDevice device(kAddress, true, 0);
        const std::string command = "PF,#H" + counts;
        EXPECT_TRUE(device.WriteData(command.data(), static_cast<int>(command.size()), 10 + pump));
        m_seen = m_model->Received().size();
    }
    // Every queued alarm's text, oldest first; the queue is then empty.
    std::vector<std::string> Alarms(PumpLusk& pump) {
        std::vector<std::string> texts;
        Pexin_Alarm::Severity severity;
        char text[Pexin_Alarm::kTextSize];
        while (pump.GetAlarm(&severity, text)) {
            EXPECT_EQ(severity, Pexin_Alarm::Shutdown);
            texts.emplace_back(text);
        }
        return texts;
    }

    std::unique_ptr<tolk::sim::TestBus> m_bus;
    std::shared_ptr<tolk::sim::PexinModel> m_model;
    size_t m_seen = 0;
};

using LuskTest = PexinBench<tolk::testing::TolkTest>;

}  // namespace lusk::testing
