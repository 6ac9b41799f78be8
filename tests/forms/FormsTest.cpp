#include "forms/Controls.h"
#include "forms/Dispatch.h"
#include "forms/Form.h"
#include "support/FakeDialogs.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace forms {
namespace {

class CountingForm : public TForm {
public:
    CountingForm() : TForm(100, 80) {}
    int creates = 0;
    int closes = 0;
    void FormCreate() override { ++creates; }
    void FormClose() override { ++closes; }
};

TEST(Forms, ActivationRunsTheCreateHandlerOnlyWhenTheActiveWindowChanges) {
    CountingForm a, b;
    a.create();
    b.create();
    EXPECT_EQ(a.creates, 1);
    a.Show();
    EXPECT_EQ(a.creates, 2);
    TForm::activated(&a); // back from a dialog or another application
    EXPECT_EQ(a.creates, 2);
    b.Show();
    EXPECT_EQ(b.creates, 2);
    b.Close(); // only hides; the window active before it becomes active again
    EXPECT_EQ(b.closes, 1);
    EXPECT_FALSE(b.Visible());
    EXPECT_EQ(a.creates, 3);
    EXPECT_EQ(TForm::activeForm(), &a);
    TForm::activated(&b); // a hidden window is never activated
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

TEST(Forms, SpinEditShowsTheLowerLimitForABadText) {
    QWidget parent;
    CSpinEdit s(&parent, 0, 0, 49, 22, 1, 1000, 31);
    EXPECT_EQ(s.text(), "31");
    s.setText("x");
    EXPECT_EQ(s.Value(), 1);
    EXPECT_EQ(s.editor()->text(), "1");
}

} // namespace
} // namespace forms
