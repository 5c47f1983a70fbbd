// The main of every Qt test program: an offscreen QApplication (unless the
// caller chose a platform) with the C numeric locale and a fixed look, so
// that widgets measure and draw the same on every machine.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "TolkCommon/controls/QtProgram.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"

int main(int argc, char** argv) {
    // Before the application exists; test discovery runs this program
    // without CTest's environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    tolk::testing::BeforeApplication::RunAll();
    QApplication application(argc, argv);
    if (!tolk::RestoreNumericLocale()) {
        std::fprintf(stderr, "cannot put LC_NUMERIC back to \"C\"\n");
        return 2;
    }
    tolk::testing::UseFixedLook(application);
    return RUN_ALL_TESTS();
}
