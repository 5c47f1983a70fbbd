#include "Platform/ui/MessageBox.h"

#include <string>
#include <vector>

#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

using MessageBoxTest = testing::TolkTest;

// A program's hook takes every box; without it the boxes go to the logger.
TEST_F(MessageBoxTest, HookShowsAndLoggerStandsIn) {
    std::vector<std::string> shown;
    std::vector<std::string> logged;
    SetMessageBoxLogger([&](const MessageBoxRequest& box) { logged.push_back(box.text); });
    ShowMessageBox("first", "Error", MessageBoxIcon::Error);

    MessageBoxHook previous = SetMessageBoxHook([&](const MessageBoxRequest& box) {
        shown.push_back(box.title + "|" + box.text + "|" +
                        std::to_string(static_cast<int>(box.icon)));
    });
    EXPECT_FALSE(previous);
    ShowMessageBox("second", "Error", MessageBoxIcon::Information);
    EXPECT_TRUE(SetMessageBoxHook({}));
    ShowMessageBox("third", "", MessageBoxIcon::Default);
    SetMessageBoxLogger({});

    EXPECT_EQ(shown, std::vector<std::string>{"Error|second|1"});
    EXPECT_EQ(logged, (std::vector<std::string>{"first", "third"}));

    ::testing::internal::CaptureStderr();
    ShowMessageBox("fourth", "Title", MessageBoxIcon::Default);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Title] fourth\n");
}

}  // namespace
}  // namespace tolk
