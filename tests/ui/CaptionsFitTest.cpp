// Every caption of the windows is whole at their default size, in both languages: a
// check box, button or one-line label whose text is wider than the control is cut for
// the user.
#include "support/WindowsFixture.h"
#include "ui/ArimaWindow.h"
#include "ui/BatchWindow.h"
#include "ui/EtsWindow.h"
#include "ui/FitReportWindow.h"
#include "ui/SmoothingWindow.h"
#include "ui/TrendWindow.h"
#include "ui/ThetaWindow.h"
#include "ui/forms/Controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

namespace veltrana {
namespace {

// Measures the text of a window's visible controls in each control's own font and reports every
// caption that needs more room than it has. expectWhole shows a window, lets cutCaptions collect
// the misfits as readable strings, then hides it; expectAllWhole does so for the main window and
// the others. The tests run this before and after the language switch, and call cutCaptions
// directly for a label shortened with an ellipsis.
class CaptionsFitTest : public test::WindowsTest {
  protected:
    // The captions of `window`'s visible controls that are wider than the control.
    static QStringList cutCaptions(QWidget* window) {
        QStringList cut;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(window)) continue;
            QString text;
            int needed = 0;
            if (auto* box = qobject_cast<QCheckBox*>(w)) {
                // The text is drawn from the left of the box's contents rectangle.
                QStyleOptionButton option;
                // Copies the box's rectangle, state and font into the option; the style derives
                // the contents rectangle from these.
                option.initFrom(box);
                option.text = box->text();
                text = box->text();
                // The tick mark and its gap count as well: contents starting at 20 with a text 90
                // wide need 110, so a box 100 wide is reported.
                needed = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).left() +
                         box->fontMetrics().size(0, text).width();
            } else if (auto* label = qobject_cast<QLabel*>(w); label && label->textFormat() != Qt::RichText) {
                text = label->text();
                const QRect room = label->contentsRect();
                if (label->wordWrap()) {
                    // The width is fixed and the height practically unlimited, so the result is
                    // the full height of the wrapped text.
                    const QRect used = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000),
                                                                         Qt::TextWordWrap, text);
                    if (used.height() > room.height())
                        cut << QStringLiteral("%1 (%2 px high > %3)").arg(text).arg(used.height()).arg(room.height());
                    // Wrapped text is judged by height alone; its unwrapped width would fail the
                    // check below.
                    continue;
                }
                needed = label->fontMetrics().size(0, text).width() + 2 * label->margin();
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                // The mnemonic marker is not drawn, so it must not add width. Check boxes are
                // buttons too, but the first branch has already taken them.
                text = forms::withoutMnemonic(button->text());
                needed = button->fontMetrics().size(0, text).width();
            }
            // Rich text labels and widgets of other kinds leave the text empty and are passed over
            // here.
            if (!text.isEmpty() && needed > w->width())
                cut << QStringLiteral("%1 (%2 > %3)").arg(text).arg(needed).arg(w->width());
        }
        return cut;
    }
    void expectWhole(QWidget* window) {
        window->show();
        // Sizes are measured only once the window is on screen. A failed wait leaves just this
        // function, so the remaining windows are still checked.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QStringList cut = cutCaptions(window);
        EXPECT_TRUE(cut.isEmpty()) << window->windowTitle().toStdString() << ": "
                                   << cut.join(QStringLiteral("; ")).toStdString();
        window->hide();
    }
    void expectAllWhole() {
        expectWhole(mainWindow);
        const QList<QWidget*> windows{arimaWindow, etsWindow, thetaWindow, trendWindow, smoothingWindow,
                                      fitReportWindow, mainWindow->batchWindow};
        for (QWidget* w : windows)
            if (w) expectWhole(w);
    }
};

TEST_F(CaptionsFitTest, EveryCaptionIsWholeInEnglishAndRussian) {
    importSeries("s.txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
    mainWindow->batchMenuItem->Click();
    expectAllWhole();
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    expectAllWhole();
}

// A planned model longer than the label's two lines is cut with an ellipsis and shown
// whole in its tooltip.
TEST_F(CaptionsFitTest, ALongPlannedModelIsCutWithAnEllipsisAndWholeInItsTooltip) {
    std::string series;
    for (int i = 1; i <= 40; ++i)
        series += std::to_string(100 + i % 12) + "\n";
    importSeries("s.txt", series);
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    // The trend goes first because ARIMA closes the plan and a trend step after it is refused.
    addTrendStep();
    trendWindow->Close();
    addArimaStep();
    ASSERT_TRUE(QTest::qWaitForWindowActive(arimaWindow));
    for (auto [spin, text] : {std::pair{arimaWindow->periodSpin, "12"}, std::pair{arimaWindow->seasonalDSpin, "1"},
                              std::pair{arimaWindow->seasonalQSpin, "1"}}) {
        QLineEdit* edit = spin->editor();
        QTest::mouseDClick(edit, Qt::LeftButton);
        // Selecting everything makes the typed digits replace the old value; the Tab afterwards
        // ends the edit by moving the focus away.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    const QString whole = mainWindow->modelLabel->toolTip();
    // 7,1,1 are the dialog's initial orders; the seasonal part has the typed 1, 1 and period 12,
    // with its first order still 0.
    EXPECT_TRUE(whole.endsWith(QStringLiteral("(7,1,1)(0,1,1)12"))) << whole.toStdString();
    const QString shown = mainWindow->modelLabel->text();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Without its last character, the ellipsis, the label must be an unchanged beginning of the
    // tooltip.
    EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
    const QStringList cut = cutCaptions(mainWindow);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
}

} // namespace
} // namespace veltrana
