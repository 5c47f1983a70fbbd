// The fixture of tests that run one of the suite's Qt programs as a process
// of its own: TolkTest (the program shares the test's registry, named
// objects and virtual time), with the program's windows offscreen whatever
// platform the test run chose.
#pragma once

#include <string>
#include <vector>

#include "Platform/testsupport/TolkTest.h"

namespace tolk::testing {

class QtProgramTest : public TolkTest {
protected:
    // `program`: the path of the program the test runs.
    explicit QtProgramTest(std::string program);

    const std::string& Program() const { return m_program; }
    // Runs the program with `args` to its end; its exit code.
    int Run(const std::vector<std::string>& args) const;
    // The same on a machine without a display (no platform, no DISPLAY,
    // no WAYLAND_DISPLAY, for the rest of the test), with its first line of
    // output or error output in *said.
    int RunWithoutDisplay(const std::vector<std::string>& args, std::string* said) const;

private:
    std::string m_program;
};

}  // namespace tolk::testing
