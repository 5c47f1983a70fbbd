#include "TolkCommon/controls/testsupport/QtProgramTest.h"

#include <cstdlib>
#include <utility>

#include "Platform/testsupport/ChildProcess.h"

namespace tolk::testing {

// The environment is put back by TolkTest once the test is over.
QtProgramTest::QtProgramTest(std::string program) : m_program(std::move(program)) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

int QtProgramTest::Run(const std::vector<std::string>& args) const {
    ChildProcess program(m_program, args);
    return program.Wait();
}

}  // namespace tolk::testing
