#include "ui/forms/Colors.h"
#include "ui/forms/Controls.h"
#include "ui/forms/Dispatch.h"
#include "ui/forms/Form.h"
#include "support/FakeDialogs.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace forms {
namespace {

class CountingForm : public Form {
  public:
    CountingForm() : Form(100, 80) {}
    int creates = 0;
    int closes = 0;
    void onActivated() override { ++creates; }
    void onClosed() override { ++closes; }
};

TEST(Forms, ActivationRunsTheCreateHandlerOnlyWhenTheActiveWindowChanges) {
    CountingForm a, b;
    a.create();
    b.create();
    EXPECT_EQ(a.creates, 1);
    a.Show();
    EXPECT_EQ(a.creates, 2);
    Form::activated(&a); // back from a dialog or another application
    EXPECT_EQ(a.creates, 2);
    b.Show();
    EXPECT_EQ(b.creates, 2);
    b.Close(); // only hides; the window active before it becomes active again
    EXPECT_EQ(b.closes, 1);
    EXPECT_FALSE(b.Visible());
    EXPECT_EQ(a.creates, 3);
    EXPECT_EQ(Form::activeForm(), &a);
    Form::activated(&b); // a hidden window is never activated
    EXPECT_EQ(b.creates, 2);
    a.close();
}

TEST(Forms, AnEscapingExceptionBecomesTheErrorBox) {
    veltrana::test::FakeDialogs dialogs;
    dispatch([] { throw std::runtime_error("disk on fire"); });
    dispatch([] { throw 42; });
    ASSERT_EQ(dialogs.errors.size(), 2u);
    EXPECT_EQ(dialogs.errors[0], "disk on fire");
}

TEST(Forms, LineToLeavesTheEndPixelUnset) {
    QWidget parent;
    Image img(&parent, 0, 0, 20, 10);
    Canvas& c = img.canvas();
    c.setPenColor(QColor(255, 0, 0));
    c.MoveTo(2, 5);
    c.LineTo(10, 5);
    EXPECT_EQ(img.picture().pixelColor(2, 5), QColor(255, 0, 0));
    EXPECT_EQ(img.picture().pixelColor(9, 5), QColor(255, 0, 0));
    EXPECT_EQ(img.picture().pixelColor(10, 5), QColor(255, 255, 255));
    EXPECT_EQ(c.penPos(), QPoint(10, 5));
    c.setBrushColor(QColor(0, 0, 255));
    c.setPenColor(QColor(0, 0, 255));
    c.Ellipse(0, 0, 20, 10);
    EXPECT_EQ(img.picture().pixelColor(10, 5), QColor(0, 0, 255));
}

TEST(Forms, LineToLightsTheUpperOrLeftPixelWhereTheLinePassesBetweenTwo) {
    // One pixel per column (or row) of the longer axis, the nearest to the line; a tie
    // between two pixels lights the upper one (the left one on steep lines), whichever
    // way the line is drawn. The end pixel stays unset.
    struct Case {
        QPoint from, to;
        std::vector<QPoint> lit;
    };
    const Case cases[] = {
        {{4, 4}, {2, 5}, {{4, 4}, {3, 4}}}, // leftwards, one row down: the tie at x = 3
        {{2, 5}, {4, 4}, {{2, 5}, {3, 4}}},
        {{2, 4}, {4, 5}, {{2, 4}, {3, 4}}},
        {{0, 0}, {1, 2}, {{0, 0}, {0, 1}}}, // steep: the tie at y = 1 lights the left pixel
        {{1, 2}, {0, 0}, {{1, 2}, {0, 1}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {{0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
    };
    for (const Case& c : cases) {
        QWidget parent;
        Image img(&parent, 0, 0, 8, 8);
        img.canvas().MoveTo(c.from.x(), c.from.y());
        img.canvas().LineTo(c.to.x(), c.to.y());
        std::vector<QPoint> lit;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (img.picture().pixelColor(x, y) != QColor(255, 255, 255)) lit.push_back({x, y});
        std::vector<QPoint> expected = c.lit;
        std::sort(expected.begin(), expected.end(),
                  [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
        EXPECT_EQ(lit, expected) << "(" << c.from.x() << "," << c.from.y() << ") to (" << c.to.x() << ","
                                 << c.to.y() << ")";
    }
}

TEST(Forms, SpinEditShowsTheLowerLimitForABadText) {
    QWidget parent;
    CSpinEdit s(&parent, 0, 0, 49, 22, 1, 1000, 31);
    EXPECT_EQ(s.text(), "31");
    s.setText("x");
    EXPECT_EQ(s.Value(), 1);
    EXPECT_EQ(s.editor()->text(), "1");
}

// A secondary window opens where it covers none of its owner: right of it, else left, else
// below; a resizable one shrinks to fit the free part; where nothing is free it goes where
// it covers least, and it avoids the other open windows too. Always on the screen.
TEST(Forms, SecondaryWindowsOpenClearOfTheOwnerOnItsScreen) {
    const QRect screen(0, 0, 1280, 1024);
    const QSize size(300, 250);
    const struct {
        const char* name;
        QRect owner;
        QSize size, smallest;
        std::vector<QRect> others;
        QRect expected;
    } cases[] = {
        {"room on the right", QRect(10, 40, 812, 640), size, size, {}, QRect(830, 40, 300, 250)},
        {"room on the left only", QRect(400, 40, 812, 640), size, size, {}, QRect(92, 40, 300, 250)},
        {"no room either side: below", QRect(100, 40, 1000, 640), size, size, {}, QRect(100, 688, 300, 250)},
        {"owner low on the screen", QRect(10, 900, 812, 100), size, size, {}, QRect(830, 774, 300, 250)},
        {"owner above the screen", QRect(10, -50, 812, 640), size, size, {}, QRect(830, 0, 300, 250)},
        {"another window on the right", QRect(10, 40, 812, 640), size, size, {QRect(830, 40, 300, 250)},
         QRect(10, 688, 300, 250)},
        {"a resizable window shrinks below", QRect(10, 0, 812, 612), QSize(960, 640), QSize(560, 380), {},
         QRect(10, 620, 960, 404)},
        {"the owner fills the screen", screen, size, size, {}, QRect(980, 0, 300, 250)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secondaryPlace(c.owner, c.size, c.smallest, screen, c.others), c.expected) << c.name;
}

// The main window's check boxes have white captions on teal; the tick inside the white
// box must still be seen once a click has set it.
TEST(Forms, ATickIsSeenInACheckBoxWithAWhiteCaption) {
    QWidget parent;
    parent.resize(200, 60);
    CheckBox box(&parent, 10, 10, 160, 28, QStringLiteral("after the last value"));
    setFontLook(&box, clWhite, true);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    // The darkest pixel inside the indicator, 0 black to 255 white.
    auto darkest = [&] {
        const QImage image = box.grab().toImage();
        int least = 255;
        for (int y = indicator.top() + 2; y < indicator.bottom() - 1; ++y)
            for (int x = indicator.left() + 2; x < indicator.right() - 1; ++x)
                least = std::min(least, qGray(image.pixel(x, y)));
        return least;
    };
    const int empty = darkest();
    QTest::mouseClick(&box, Qt::LeftButton, {}, indicator.center());
    ASSERT_TRUE(box.Checked());
    // A tick drawn in the caption's white would leave the box as light as before.
    EXPECT_LT(darkest(), 128) << "empty box: " << empty;
    EXPECT_EQ(box.palette().color(QPalette::WindowText), clWhite);
}

} // namespace
} // namespace forms
