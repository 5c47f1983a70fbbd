/*
 * Checks where a message box goes: to the hook if one is set, otherwise to the logger, and to
 * standard error if there is neither. The tests install callbacks that record what they receive
 * and then compare the records. The callbacks refer to locals and stay installed until replaced,
 * so each test clears them before it ends.
 */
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
    // No hook was set before, so the one handed back is empty.
    EXPECT_FALSE(previous);
    ShowMessageBox("second", "Error", MessageBoxIcon::Information);
    // An empty hook removes the current one, which is returned, and the next box reaches the
    // logger again.
    EXPECT_TRUE(SetMessageBoxHook({}));
    ShowMessageBox("third", "", MessageBoxIcon::Default);
    SetMessageBoxLogger({});

    // The 1 is the numeric value of the Information icon. The second box is missing from the log,
    // so a hooked box is not logged as well.
    EXPECT_EQ(shown, std::vector<std::string>{"Error|second|1"});
    EXPECT_EQ(logged, (std::vector<std::string>{"first", "third"}));

    ::testing::internal::CaptureStderr();
    ShowMessageBox("fourth", "Title", MessageBoxIcon::Default);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Title] fourth\n");
}

// An asking box answers what the hook pressed; a logged one its default.
TEST_F(MessageBoxTest, AskingBoxAnswersThroughTheHookOrItsDefault) {
    std::vector<MessageBoxButtons> asked;
    SetMessageBoxLogger([](const MessageBoxRequest&) {});
    EXPECT_EQ(AskMessageBox("Save?", "Editor", MessageBoxIcon::Question, MessageBoxButtons::YesNo,
                            MessageBoxButton::No),
              MessageBoxButton::No);

    // The hook takes the box by non-const reference, because it answers by writing into it.
    SetMessageBoxHook([&](MessageBoxRequest& box) {
        asked.push_back(box.buttons);
        if (box.buttons == MessageBoxButtons::OkCancel) box.answer = MessageBoxButton::Cancel;
    });
    EXPECT_EQ(AskMessageBox("Go on?", "", MessageBoxIcon::Warning, MessageBoxButtons::OkCancel,
                            MessageBoxButton::Ok),
              MessageBoxButton::Cancel);
    // A box that only shows something also passes through the hook, with Ok as its buttons.
    ShowMessageBox("Done", "", MessageBoxIcon::Stop);
    SetMessageBoxHook({});
    SetMessageBoxLogger({});
    EXPECT_EQ(asked,
              (std::vector<MessageBoxButtons>{MessageBoxButtons::OkCancel, MessageBoxButtons::Ok}));
}

}  // namespace
}  // namespace tolk
