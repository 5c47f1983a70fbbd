/*
 * Checks a label from its pure helpers, gradient bands and text flags, up to its behaviour as a
 * widget: fonts by language, repainting, flashing and links. Pictures are taken with grab, which
 * renders the label even when it is not shown, while tests of paint events and clicks show it
 * first. Flashing runs on the test clock, and links are caught by a URL handler, so nothing waits
 * or opens a browser.
 */
#include "TolkCommon/controls/Label.h"

#include <QDesktopServices>
#include <QTest>
#include <QUrl>
#include <vector>

#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"

namespace {

using namespace std::chrono_literals;
using tolk::GradientBand;
using tolk::MakeColorRef;

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    // Returning false lets the event go on to the widget, so counting does not stop the painting.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Receives the addresses the desktop is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT

public slots:
    // QDesktopServices calls this by name through the meta-object, so it must be a slot of a
    // Q_OBJECT class taking a QUrl.
    void Open(const QUrl& url) { opened.push_back(url); }

public:
    std::vector<QUrl> opened;
};

class LabelTest : public tolk::testing::QtWidgetTest {
protected:
    Label label{"Flow Rate"};
};

// The Part's fixed-point steps: red 0 to 255 and green 0 to 100 over 50
// pixels grow by 65280 / 50 = 1305 and 25600 / 50 = 512 per band.
TEST_F(LabelTest, AGradientOfFiftyPixelsHasFiftyBands) {
    const auto bands =
        tolk::GradientBands(10, 60, MakeColorRef(0, 0, 0), MakeColorRef(255, 100, 0), 100);
    ASSERT_EQ(bands.size(), 50u);
    EXPECT_EQ(bands[0], (GradientBand{10, 11, MakeColorRef(0, 0, 0)}));
    // Channels are kept in 256ths and cut down: 1305 / 256 gives 5 and 512 / 256 gives 2.
    EXPECT_EQ(bands[1], (GradientBand{11, 12, MakeColorRef(5, 2, 0)}));
    // The last band stops one step short of the end colour: 49 * 1305 = 63945, and 63945 / 256
    // gives 249.
    EXPECT_EQ(bands[49], (GradientBand{59, 60, MakeColorRef(249, 98, 0)}));

    // Falling channels truncate toward zero: -51200 / 3 = -17066.
    const auto falling = tolk::GradientBands(0, 3, MakeColorRef(0, 0, 200), 0, 100);
    // Blue starts at 200 * 256 = 51200; one step leaves 34134, which is 133, and two leave 17068,
    // which is 66.
    EXPECT_EQ(falling, (std::vector<GradientBand>{{0, 1, MakeColorRef(0, 0, 200)},
                                                  {1, 2, MakeColorRef(0, 0, 133)},
                                                  {2, 3, MakeColorRef(0, 0, 66)}}));
    // Fewer steps than pixels: the last band reaches the edge.
    const auto wide = tolk::GradientBands(0, 250, 0, MakeColorRef(0, 0, 0), 100);
    // Each band is 250 / 100 = 2 pixels wide, so the last starts at 99 * 2 = 198 and takes the
    // remaining 52.
    EXPECT_EQ(wide.size(), 100u);
    EXPECT_EQ(wide.back().left, 198);
    EXPECT_EQ(wide.back().right, 250);
    EXPECT_TRUE(tolk::GradientBands(5, 5, 0, 0xFFFFFF, 100).empty());

    // At 50 pixels wide, column x shows band x, so the picture can be compared with the colours
    // above.
    label.resize(50, 20);
    label.SetBkColor(MakeColorRef(0, 0, 0), MakeColorRef(255, 100, 0), Label::Gradient);
    const QImage picture = label.grab().toImage();
    EXPECT_EQ(picture.pixelColor(1, 0), QColor(5, 2, 0));
    EXPECT_EQ(picture.pixelColor(49, 19), QColor(249, 98, 0));
}

TEST_F(LabelTest, TextFlagsFromTheStaticStyle) {
    using namespace tolk;
    struct Case {
        uint32_t style;
        const char* text;
        VerticalAlign alignment;
        uint32_t flags;
    };
    const Case cases[] = {
        {kStaticLeft, "a", kAlignTop, kTextWordBreak | kTextSingleLine},
        {kStaticCenter, "a", kAlignVCenter,
         kTextCenter | kTextWordBreak | kTextVCenter | kTextSingleLine},
        {kStaticRight, "a", kAlignBottom,
         kTextRight | kTextWordBreak | kTextBottom | kTextSingleLine},
        {kStaticLeftNoWordWrap, "a", kAlignTop, kTextLeft | kTextSingleLine},
        {kStaticCenterImage | kStaticRight, "a", kAlignTop,
         kTextCenter | kTextVCenter | kTextSingleLine},
        // Two lines are not forced onto one by the centred image; the
        // alignment still adds the single line.
        {kStaticCenterImage, "a\r\nb", kAlignTop, kTextCenter | kTextSingleLine},
        {kStaticCenterImage, "a\r\nb", kAlignBottom, kTextCenter | kTextBottom | kTextSingleLine},
        {kStaticNotify | 0x3, "a", kAlignTop, kTextWordBreak | kTextSingleLine},
    };
    // A centred image replaces the right alignment with centring. A style type the function does
    // not know, 0x3 here, gives the same flags as kStaticLeft.
    for (const Case& c : cases) {
        EXPECT_EQ(LabelTextFlags(c.style, c.text, c.alignment), c.flags)
            << c.style << " " << c.text;
    }
}

TEST_F(LabelTest, LanguagesAndTheCharacterSetsOfFaceNames) {
    struct Case {
        const char* suffix;
        int language;
        int withFlag;
        int withoutFlag;
    };
    const Case cases[] = {{"-C", 3, 0, 0},     {"-J", 2, 128, 128}, {"-K", 4, 0, 0},
                          {"-X", 5, 128, 128}, {"", 1, 161, 0},     {"-j", 1, 161, 0}};
    // The suffix is case-sensitive: "-j" counts as no suffix and gives language 1. The second
    // argument of SetFontName changes the character set for that language alone; the others give
    // the same value with 1 and 0.
    for (const Case& c : cases) {
        EXPECT_EQ(label.SetLanguage(c.suffix), c.language) << c.suffix;
        EXPECT_EQ(Label::CurrentLanguage(), c.language);
        label.SetFontName("DejaVu Sans", 1);
        EXPECT_EQ(label.CharSet(), c.withFlag) << c.suffix;
        label.SetFontName("DejaVu Sans", 0);
        EXPECT_EQ(label.CharSet(), c.withoutFlag) << c.suffix;
    }
    EXPECT_EQ(tolk::CharSetOfLanguage(0, true), 1);  // before any SetLanguage
    // Of these 40 letters the font keeps the first kMaxFaceName.
    label.SetFontName(QString(40, 'F'));
    EXPECT_EQ(label.font().family(), QString(Label::kMaxFaceName, 'F'));
}

TEST_F(LabelTest, SettersRepaintAtOnceButTheVerticalAlignmentWaits) {
    label.resize(80, 20);
    // Shown before the counter is installed, because a hidden widget gets no paint events and the
    // first painting should not count.
    ShowActive(&label);
    PaintCounter counter;
    label.installEventFilter(&counter);
    label.SetTextColor(MakeColorRef(255, 0, 0));
    // Checked without running the event loop, so a repaint that was merely queued would fail here.
    EXPECT_EQ(counter.paints, 1);
    label.SetFontBold(1).SetFontItalic(1);
    EXPECT_EQ(counter.paints, 3);
    EXPECT_EQ(label.font().weight(), QFont::Bold);
    EXPECT_TRUE(label.font().italic());
    // Flushes paints still pending, so that a later one can come only from the alignment.
    ProcessEvents();
    counter.paints = 0;
    label.SetVerticalAlignment(tolk::kAlignBottom);
    ProcessEvents();
    EXPECT_EQ(counter.paints, 0);
}

// While hidden the text takes the colour behind it; a tick of the 500-ms
// timer shows it.
TEST_F(LabelTest, FlashingTextHidesAndShowsOnTheTimer) {
    label.resize(80, 20);
    label.SetBkColor(MakeColorRef(255, 255, 255));
    label.SetTextColor(MakeColorRef(0, 0, 0));
    // Counts the pixels of black text on the white background; a value under 128 leaves out the
    // lighter edges of smoothed letters.
    auto darkPixels = [&] {
        const QImage picture = label.grab().toImage();
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                dark += picture.pixelColor(x, y).value() < 128;
        return dark;
    };
    EXPECT_GT(darkPixels(), 0);
    label.FlashText(1);
    EXPECT_EQ(label.FlashType(), 1);
    // Flashing starts in the hidden phase, before the first tick; the ticks at 500 and 1000 ms
    // then show and hide the text.
    EXPECT_EQ(darkPixels(), 0);
    Clock().Advance(500ms);
    EXPECT_GT(darkPixels(), 0);
    Clock().Advance(500ms);
    EXPECT_EQ(darkPixels(), 0);

    // Replaces the text flashing instead of adding to it: the type goes from 1 to 2.
    label.FlashBackground(1);
    EXPECT_EQ(label.FlashType(), 2);
    EXPECT_TRUE(label.FlashTimerRunning());
    // Turning text flashing off also ends the background flashing and stops the timer.
    label.FlashText(0);
    EXPECT_EQ(label.FlashType(), 0);
    EXPECT_FALSE(label.FlashTimerRunning());
}

TEST_F(LabelTest, ALinkOpensItsTextOrNotifiesTheParent) {
    UrlCatcher catcher;
    // The handler table belongs to the whole process while catcher is local, so the handler is
    // unset at the end of the test.
    QDesktopServices::setUrlHandler("https", &catcher, "Open");
    label.SetText("https://example.com/help?page=1");
    label.resize(200, 20);
    tolk::SetControlId(&label, 1021);
    std::vector<int> notices;
    QObject::connect(&label, &Label::notified, [&](unsigned id, int code) {
        // Each notice adds two entries, the control id and then the code.
        notices.push_back(static_cast<int>(id));
        notices.push_back(code);
    });
    ShowActive(&label);

    label.SetLink(0, 0);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_TRUE(catcher.opened.empty());  // no notify style: not clicked

    // The first argument turns the link on and adds the notify style, without which the click
    // above was ignored.
    label.SetLink(1, 0);
    EXPECT_TRUE(label.StaticStyle() & tolk::kStaticNotify);
    QTest::mouseClick(&label, Qt::LeftButton);
    ASSERT_EQ(catcher.opened.size(), 1u);
    EXPECT_EQ(catcher.opened[0], QUrl("https://example.com/help?page=1"));

    // With the second argument set, a click notifies instead of opening, so the catcher still
    // holds one address.
    label.SetLink(1, 1);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(notices, (std::vector<int>{1021, 0x8200}));
    EXPECT_EQ(catcher.opened.size(), 1u);
    QDesktopServices::unsetUrlHandler("https");
}

}  // namespace

#include "LabelTest.moc"
