#include "ui/forms/Progress.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <chrono>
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

TEST(ProgressTest, AnExceptionOfTheWorkIsRethrownHere) {
    EXPECT_THROW(forms::runWithProgress([](const std::atomic<bool>&) { throw std::runtime_error("boom"); },
                                        [] { return QString(); }, {"Title", "Cancel"}, 0),
                 std::runtime_error);
}

} // namespace
