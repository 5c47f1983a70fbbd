/*
 * Checks how message box requests reach Qt and how their answers come back. The first test
 * replaces the presenter with a scripted one and compares a call on the GUI thread with calls on a
 * worker. The second builds the real box from a request, then lets a dialog runner press a button
 * in place of a user. The fixture installs the hook in SetUp and puts the previous one back in
 * TearDown.
 */
#include "TolkCommon/controls/QtMessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>
#include <atomic>
#include <thread>
#include <vector>

#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"

namespace tolk {
namespace {

// The Qt hook with a scripted presenter: what it was shown, answering Yes
// to every question.
class QtMessageBoxesTest : public testing::QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        m_previous = InstallQtMessageBoxes([this](MessageBoxRequest& box) {
            shown.push_back(box.text);
            // A box without a question keeps the answer it came with.
            if (box.buttons == MessageBoxButtons::YesNo) box.answer = MessageBoxButton::Yes;
        });
    }
    void TearDown() override {
        // The presenter captures this fixture, so it must be unhooked before the fixture is
        // destroyed.
        SetMessageBoxHook(m_previous);
        QtWidgetTest::TearDown();
    }

    std::vector<std::string> shown;

private:
    MessageBoxHook m_previous;
};

TEST_F(QtMessageBoxesTest, TheGuiThreadAsksAndOtherThreadsGetTheDefault) {
    EXPECT_EQ(AskMessageBox("Save?", "Editor", MessageBoxIcon::Question, MessageBoxButtons::YesNo,
                            MessageBoxButton::No),
              MessageBoxButton::Yes);

    // Starts as a button that neither the presenter (Yes) nor the default (No) would give, so No
    // below shows that the worker really got the default.
    MessageBoxButton answer = MessageBoxButton::Ok;
    std::thread worker([&] {
        answer = AskMessageBox("Reset?", "", MessageBoxIcon::Warning, MessageBoxButtons::YesNo,
                               MessageBoxButton::No);
        ShowMessageBox("Done", "", MessageBoxIcon::Information);
    });
    worker.join();  // neither box waits for the GUI thread
    EXPECT_EQ(answer, MessageBoxButton::No);
    // The worker's question was never shown, and its OK box is still waiting in the event queue.
    EXPECT_EQ(shown, std::vector<std::string>{"Save?"});
    ProcessEvents();  // the OK box was posted to the GUI thread
    EXPECT_EQ(shown, (std::vector<std::string>{"Save?", "Done"}));
}

// The real box, answered through the dialog runner.
TEST_F(QtMessageBoxesTest, QMessageBoxHasTheRequestsButtonsAndAnswersThePressedOne) {
    MessageBoxRequest request{"Overwrite?", "Files", MessageBoxIcon::Stop,
                              MessageBoxButtons::OkCancel, MessageBoxButton::Cancel};
    std::unique_ptr<QMessageBox> made = MakeQMessageBox(request);
    EXPECT_EQ(made->icon(), QMessageBox::Critical);
    EXPECT_EQ(made->windowTitle(), "Files");
    EXPECT_EQ(made->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(made->defaultButton(), made->button(QMessageBox::Cancel));

    std::vector<QString> texts;
    ScopedDialogRunner runner([&](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        EXPECT_TRUE(box.isVisible());
        texts.push_back(box.text());
        // The request's default is Cancel, so an answer of Ok cannot be the default left in place.
        box.button(QMessageBox::Ok)->click();
        return int{QMessageBox::Ok};
    });
    ExecQMessageBox(request);
    EXPECT_EQ(request.answer, MessageBoxButton::Ok);
    EXPECT_EQ(texts, std::vector<QString>{"Overwrite?"});
}

}  // namespace
}  // namespace tolk
