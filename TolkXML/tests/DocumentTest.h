// The fixture of the document tests: the test's own registry (filled and
// read back past the code under test) with logging at level 4 into the
// test home's "Log" folder.
#pragma once

#include <string>

#include "TolkCommon/tests/LogFixture.h"

namespace tolk::testing {

// The key of the pump system's configurations, as the tests write and read
// it past the code under test.
inline const std::string kConfigurationsKey =
    "Software\\Halvor\\Instruments\\Zolan\\Configurations";

class DocumentTest : public LogFixture {
protected:
    void SetUp() override {
        LogFixture::SetUp();
        LogSettings(4);
    }

    // Whether the diagnostic log holds a line of that category with the
    // message in it.
    bool Logged(const std::string& category, const std::string& message) const {
        for (const std::string& line : Lines(LogText("log.txt"))) {
            bool found = line.find("[" + category + "] ") != std::string::npos &&
                         line.find(message) != std::string::npos;
            if (found) return true;
        }
        return false;
    }
};

}  // namespace tolk::testing
