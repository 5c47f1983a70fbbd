/*
 * Starts the program under test as a child process that takes its Qt platform from the test's
 * environment, and reports how it ended.
 */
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

int QtProgramTest::RunWithoutDisplay(const std::vector<std::string>& args,
                                     std::string* said) const {
    // The constructor's offscreen choice has to go too, or the program would still find a platform
    // to start on.
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        unsetenv(variable);
    ChildProcess program(m_program, args, ChildOutput::WithErrors);
    said->clear();
    program.ReadLine(*said);
    return program.Wait();
}

}  // namespace tolk::testing
