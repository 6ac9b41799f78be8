#include "ui/forms/Progress.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct HookGuard {
    explicit HookGuard(std::function<void(forms::ProgressDialog&)> h) {
        forms::setProgressDialogHook(std::move(h));
    }
    ~HookGuard() { forms::setProgressDialogHook(nullptr); }
};

// Waits for the cancel flag, at most a few seconds.
bool waitForCancel(const std::atomic<bool>& cancel) {
    for (int i = 0; i < 500 && !cancel; ++i)
        std::this_thread::sleep_for(10ms);
    return cancel;
}

TEST(ProgressTest, QuickWorkShowsNoDialog) {
    int shown = 0;
    HookGuard hook([&](forms::ProgressDialog&) { ++shown; });
    bool ran = false;
    forms::runWithProgress([&](const std::atomic<bool>&) { ran = true; }, [] { return QString("x"); },
                           {"Title", "Cancel"}, 5000);
    EXPECT_TRUE(ran);
    EXPECT_EQ(shown, 0);
}

TEST(ProgressTest, CancelReachesTheWorkAndTheDialogWaitsForIt) {
    QString label;
    bool modal = false;
    HookGuard hook([&](forms::ProgressDialog& d) {
        label = d.label();
        modal = d.isModal() || d.windowModality() == Qt::ApplicationModal;
        d.cancelButton()->click();
        EXPECT_TRUE(d.isVisible()); // open until the work has ended
    });
    bool sawCancel = false;
    forms::runWithProgress([&](const std::atomic<bool>& cancel) { sawCancel = waitForCancel(cancel); },
                           [] { return QStringLiteral("Step 1 of 2"); }, {"Title", "Cancel"}, 0);
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(label, "Step 1 of 2");
    EXPECT_TRUE(modal);
}

// A click as the window system delivers it: press and release on the widget's centre.
void click(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

// The same through the native window, the way the window system's input arrives.
void windowClick(QWidget* w) {
    QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, w->mapTo(w->window(), w->rect().center()));
}

TEST(ProgressTest, OtherWindowsTakeNoClicksWhileTheWorkRuns) {
    QPushButton other("Other");
    other.show();
    int clicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });
    click(&other);
    ASSERT_EQ(clicks, 1); // the click reaches the button outside a run
    bool cancelled = false;
    HookGuard hook([&](forms::ProgressDialog& d) {
        click(&other);
        click(d.cancelButton()); // the dialog itself does take clicks
    });
    forms::runWithProgress([&](const std::atomic<bool>& cancel) { cancelled = waitForCancel(cancel); },
                           [] { return QString(); }, {"Title", "Cancel"}, 0);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(clicks, 1);
    click(&other);
    EXPECT_EQ(clicks, 2); // and again once it has ended
}

// Input as the window system delivers it: to the dialog's native window, which passes it
// on to the button under the pointer or the widget with the focus.
TEST(ProgressTest, RealClickEscapeAndSpaceCancel) {
    const struct {
        const char* input;
        std::function<void(forms::ProgressDialog&)> send;
    } cases[] = {
        {"click on Cancel",
         [](forms::ProgressDialog& d) {
             windowClick(d.cancelButton());
         }},
        {"Escape", [](forms::ProgressDialog& d) { QTest::keyClick(d.windowHandle(), Qt::Key_Escape); }},
        {"Space", [](forms::ProgressDialog& d) { QTest::keyClick(d.windowHandle(), Qt::Key_Space); }},
    };
    for (const auto& c : cases) {
        bool focused = false;
        HookGuard hook([&](forms::ProgressDialog& d) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            focused = d.focusWidget() == d.cancelButton();
            c.send(d);
        });
        bool cancelled = false;
        forms::runWithProgress([&](const std::atomic<bool>& cancel) { cancelled = waitForCancel(cancel); },
                               [] { return QString(); }, {"Title", "Cancel"}, 0);
        EXPECT_TRUE(cancelled) << c.input;
        EXPECT_TRUE(focused) << c.input;
    }
}

// Before the dialog opens no window is modal: the blocker alone keeps the click out.
TEST(ProgressTest, RealClicksBeforeTheDialogOpensAreDropped) {
    QPushButton other("Other");
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    int clicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });
    windowClick(&other);
    ASSERT_EQ(clicks, 1);
    std::atomic<bool> clicked{false};
    QTimer::singleShot(0, [&] {
        windowClick(&other);
        clicked = true;
    });
    forms::runWithProgress(
        [&](const std::atomic<bool>&) {
            while (!clicked)
                std::this_thread::sleep_for(1ms);
        },
        [] { return QString(); }, {"Title", "Cancel"}, 60000);
    EXPECT_EQ(clicks, 1);
}

TEST(ProgressTest, AnExceptionOfTheWorkIsRethrownHere) {
    EXPECT_THROW(forms::runWithProgress([](const std::atomic<bool>&) { throw std::runtime_error("boom"); },
                                        [] { return QString(); }, {"Title", "Cancel"}, 0),
                 std::runtime_error);
}

} // namespace
