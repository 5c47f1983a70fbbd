#include "TolkCommon/controls/CustomIconButton.h"

#include <QApplication>
#include <QGroupBox>
#include <QMouseEvent>
#include <QTest>
#include <vector>

#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"

namespace {

// Bitmap resource 900 (tests/bitmaps): three 50 x 50 images, red, green and
// blue squares, each in a 5-pixel white frame.
constexpr unsigned kStrip = 900;
const QSize kImageSize(50, 50);
const QColor kGreen(0, 160, 0);

// Module buttons in a window of 80 x 80 each: the image lies at 15..64.
class CustomIconButtonTest : public tolk::testing::QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        window.resize(300, 120);
    }

    CustomIconButton* AddButton(int x, unsigned id, int image) {
        auto* button = new CustomIconButton(tolk::kAutoRadioButton, &window);
        button->LoadIconA(kStrip, image, kImageSize);
        button->setGeometry(x, 10, 80, 80);
        tolk::SetControlId(button, id);
        return button;
    }
    static QImage Picture(QWidget* widget) { return widget->grab().toImage(); }
    QColor Background() const { return window.palette().color(QPalette::Window); }
    static void Move(QWidget* widget, QPoint to) {
        QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    QWidget window;
};

TEST_F(CustomIconButtonTest, ACheckedButtonFillsAroundItsImage) {
    CustomIconButton* button = AddButton(0, 1, 2);
    ASSERT_EQ(button->ImageCount(), 1);
    QImage unchecked = Picture(button);
    button->State().SetCheck(1);
    QImage checked = Picture(button);

    const QColor highlight = button->palette().color(QPalette::Highlight);
    EXPECT_EQ(checked.pixelColor(40, 40), kGreen);      // the image
    EXPECT_EQ(checked.pixelColor(12, 40), highlight);   // the fill, 3 px out
    EXPECT_EQ(checked.pixelColor(17, 17), highlight);   // white is transparent
    EXPECT_EQ(checked.pixelColor(3, 3), Background());  // outside the edge
    EXPECT_EQ(unchecked.pixelColor(12, 40), Background());
    EXPECT_EQ(unchecked.pixelColor(17, 17), Background());
    EXPECT_EQ(unchecked.pixelColor(40, 40), kGreen);

    // Indeterminate fills with another colour.
    button->State().SetCheck(2);
    EXPECT_NE(Picture(button).pixelColor(12, 40), highlight);
}

TEST_F(CustomIconButtonTest, TheHoverEdgeShowsOnlyWhileTheSharedFlagIsOn) {
    CustomIconButton* button = AddButton(0, 1, 1);
    ShowActive(&window);
    const QPoint edge(10, 40);  // on the edge 5 px around the image
    Move(button, QPoint(40, 40));
    EXPECT_FALSE(button->Hovering());
    EXPECT_EQ(Picture(button).pixelColor(edge), Background());

    CustomIconButton::SetHovering(true);
    Move(button, QPoint(40, 40));
    EXPECT_TRUE(button->Hovering());
    EXPECT_NE(Picture(button).pixelColor(edge), Background());
    Move(button, QPoint(2, 2));  // outside the image and its margin
    EXPECT_FALSE(button->Hovering());
    EXPECT_EQ(Picture(button).pixelColor(edge), Background());
}

// Image number 0, or one beyond the strip, keeps all three images; a button
// with more than one image draws only its background.
TEST_F(CustomIconButtonTest, AnImageNumberOutsideTheStripKeepsEveryImage) {
    for (int number : {0, 4}) {
        CustomIconButton* button = AddButton(0, 1, number);
        EXPECT_EQ(button->ImageCount(), 3) << number;
        button->State().SetCheck(1);
        const QImage picture = Picture(button);
        for (int y = 0; y < picture.height(); y += 3) {
            for (int x = 0; x < picture.width(); x += 3) {
                ASSERT_EQ(picture.pixelColor(x, y), Background())
                    << number << " at " << x << "," << y;
            }
        }
        delete button;
    }
    CustomIconButton missing;
    missing.LoadIconA(kStrip, 3, kImageSize);
    missing.LoadIconA(12345, 1, kImageSize);  // no such resource: unchanged
    EXPECT_EQ(missing.ImageCount(), 1);
    QImage file(100, 50, QImage::Format_RGB32);
    file.fill(Qt::black);
    missing.LoadIconA(&file, 0, kImageSize);
    EXPECT_EQ(missing.ImageCount(), 2);
    missing.LoadIconA(nullptr, 0, kImageSize);
    EXPECT_EQ(missing.ImageCount(), 0);
}

// The editor's module buttons: clicking one checks it, clears the other and
// tells the parent of the group box around them and of the button.
TEST_F(CustomIconButtonTest, AClickOnAModuleButtonChecksItAndReportsToTheParent) {
    auto* box = new QGroupBox(&window);
    box->setGeometry(0, 0, 170, 100);
    tolk::SetControlId(box, 50);
    CustomIconButton* first = AddButton(0, 1, 1);
    CustomIconButton* second = AddButton(85, 2, 2);
    first->State().SetStyle(tolk::kAutoRadioButton | tolk::kGroupStyle);
    std::vector<unsigned> commands;
    for (CustomIconButton* button : {first, second}) {
        QObject::connect(button, &CustomIconButton::parentClicked,
                         [&](unsigned id) { commands.push_back(id); });
    }
    ShowActive(&window);
    first->State().SetCheck(1);

    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(second->State().GetCheck(), 1);
    EXPECT_EQ(first->State().GetCheck(), 0);
    EXPECT_EQ(commands, (std::vector<unsigned>{50, 2}));
    EXPECT_TRUE(second->hasFocus());

    // A press on the margin counts; one outside it does not.
    commands.clear();
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(12, 40));
    EXPECT_EQ(first->State().GetCheck(), 1);
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(second->State().GetCheck(), 0);
    EXPECT_EQ(commands, (std::vector<unsigned>{50, 1}));

    // A release outside after a press gives no click and no pushed look.
    QTest::mousePress(second, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_TRUE(second->State().GetHiliteState());
    QTest::mouseRelease(second, Qt::LeftButton, {}, QPoint(75, 75));
    EXPECT_FALSE(second->State().GetHiliteState());
    EXPECT_EQ(second->State().GetCheck(), 0);
}

}  // namespace
