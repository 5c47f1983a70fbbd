// The bench of the tests of the drivers on the ASCII bus controller (Tamber,
// Corrin): a test bus of their own with an instrument model at address 9, and
// the log and a connection table of the test's own.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Simulators/gpibbus/TestBus.h"
#include "TolkCommon/tests/InstrumentFixture.h"

namespace tolk::testing {

template <typename Model>
class ModelBench : public InstrumentFixture {
protected:
    static constexpr int kAddress = 9;

    void SetUp() override {
        InstrumentFixture::SetUp();
        m_bus = std::make_unique<sim::TestBus>();
        Replace(std::make_shared<Model>());
    }
    void TearDown() override {
        m_bus.reset();
        InstrumentFixture::TearDown();
    }

    // Puts `model` at the address instead of the one there.
    void Replace(std::shared_ptr<Model> model) {
        m_model = std::move(model);
        m_bus->Bus().Attach(kAddress, m_model);
    }
    // Everything the model received, one entry per message.
    std::vector<std::string> Sent() const {
        std::vector<std::string> sent;
        for (const auto& message : m_model->Received()) sent.push_back(message.bytes);
        return sent;
    }
    // What it received after the first `from` messages.
    std::vector<std::string> SentSince(size_t from) const {
        std::vector<std::string> sent = Sent();
        sent.erase(sent.begin(), sent.begin() + static_cast<long>(std::min(from, sent.size())));
        return sent;
    }

    std::unique_ptr<sim::TestBus> m_bus;
    std::shared_ptr<Model> m_model;
};

}  // namespace tolk::testing
