#include "TolkCommon/controls/ChannelDescription.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <functional>
#include <string>

#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/DialogTextEdit.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"

namespace {

// The dialog run as the mobile-phase page runs it, with a script that types
// into the shown dialog before it answers.
class ChannelDescriptionTest : public tolk::testing::QtWidgetTest {
protected:
    // Runs the dialog on `stored`; `script` acts on the shown edit field.
    // Returns the result text and sets `shown` to what the field showed.
    std::string Run(const std::string& stored, int maxLength,
                    const std::function<void(DialogTextEdit&)>& script,
                    int answer = QDialog::Accepted) {
        ChannelDescription dialog;
        dialog.Setup("Comment", stored, maxLength);
        tolk::ScopedDialogRunner runner([&](QDialog& shownDialog) {
            title = shownDialog.windowTitle().toStdString();
            DialogTextEdit& edit = *dialog.Edit();
            shown = edit.toPlainText().toStdString();
            edit.setFocus();
            edit.moveCursor(QTextCursor::End);
            script(edit);
            if (answer != QDialog::Accepted) return answer;
            QTest::keyClick(&edit, Qt::Key_Return);  // the default button: OK
            return shownDialog.result();
        });
        result = tolk::RunModal(dialog);
        std::string text;
        dialog.GetResult(text);
        return text;
    }

    std::string title;
    std::string shown;
    int result = -1;
};

TEST_F(ChannelDescriptionTest, StoredBreaksShowAsLinesAndComeBackUnchanged) {
    EXPECT_EQ(Run("one<cr>two", 250, [](DialogTextEdit&) {}), "one<cr>two");
    EXPECT_EQ(shown, "one\ntwo");
    EXPECT_EQ(title, "Comment");
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(ChannelDescriptionTest, TypedLinesComeBackWithMarkersAndLiteralMarkersStay) {
    const std::string typed = Run("", 250, [](DialogTextEdit& edit) {
        QTest::keyClicks(&edit, "Water");
        QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(&edit, "50%<cr>");
        QTest::keyClick(&edit, Qt::Key_Enter, Qt::ControlModifier);
        QTest::keyClicks(&edit, "MeOH");
    });
    EXPECT_EQ(typed, "Water<cr>50%<cr><cr>MeOH");
    EXPECT_EQ(result, QDialog::Accepted);
    // The literal marker is a line break the next time.
    Run(typed, 250, [](DialogTextEdit&) {});
    EXPECT_EQ(shown, "Water\n50%\n\nMeOH");
}

TEST_F(ChannelDescriptionTest, NothingBeyondTheMaximumIsTaken) {
    const std::string typed = Run("abcd", 6, [](DialogTextEdit& edit) {
        QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);  // a break counts as one
        QTest::keyClicks(&edit, "xyz");
        QApplication::clipboard()->setText("pasted");
        edit.paste();
    });
    EXPECT_EQ(typed, "abcd<cr>x");

    // Deleting makes room again; a paste is cut to what fits.
    EXPECT_EQ(Run("abcdef", 6,
                  [](DialogTextEdit& edit) {
                      QTest::keyClick(&edit, Qt::Key_Backspace);
                      QTest::keyClick(&edit, Qt::Key_Backspace);
                      QApplication::clipboard()->setText("XYZ");
                      edit.paste();
                  }),
              "abcdXY");
}

TEST_F(ChannelDescriptionTest, CancelKeepsTheGivenText) {
    EXPECT_EQ(Run(
                  "one<cr>two", 250, [](DialogTextEdit& edit) { edit.clear(); }, QDialog::Rejected),
              "one<cr>two");
    EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(ChannelDescriptionTest, TranslateBothWays) {
    struct Case {
        const char* text;
        bool toStored;
        const char* expected;
    };
    for (const Case& c :
         {Case{"a\r\nb\nc", true, "a<cr>b<cr>c"}, Case{"<cr>a<cr><cr>", false, "\r\na\r\n\r\n"},
          Case{"a\rb", true, "a\rb"}, Case{"<CR>", false, "<CR>"}}) {
        std::string text = c.text;
        ChannelDescription::Translate(text, c.toStored);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

}  // namespace
