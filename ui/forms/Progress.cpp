#include "ui/forms/Progress.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <exception>
#include <thread>

namespace forms {
namespace {
std::function<void(ProgressDialog&)>& dialogHook() {
    static std::function<void(ProgressDialog&)> hook;
    return hook;
}

// While the work runs, user input and close requests reach only the progress dialog; the
// rest is dropped, not deferred, so no click is acted on after the work has ended. The
// window system's input arrives first at the dialog's native window, which is no
// QObject child of the dialog, so it is let through by name.
class InputBlocker : public QObject {
  public:
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;
    void allow(QWidget* w) { m_allowed = w; }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!isInput(e->type())) return false;
        if (m_allowed && watched == static_cast<QObject*>(m_allowed->windowHandle())) return false;
        for (QObject* o = watched; o; o = o->parent())
            if (m_allowed && o == m_allowed) return false;
        if (e->type() == QEvent::Close) e->ignore();
        return true;
    }

  private:
    static bool isInput(QEvent::Type t) {
        switch (t) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::TouchBegin:
        case QEvent::Close: return true;
        default: return false;
        }
    }
    QPointer<QWidget> m_allowed;
};
} // namespace

ProgressDialog::ProgressDialog(QWidget* parent, const ProgressTexts& texts) : QDialog(parent) {
    setWindowTitle(texts.title);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setMinimumWidth(300);
    layout->addWidget(m_label);
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_cancel = new QPushButton(texts.cancel, this);
    row->addWidget(m_cancel);
    layout->addLayout(row);
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    m_cancel->setFocus(); // Space presses it
}

void ProgressDialog::setLabel(const QString& text) {
    if (m_label->text() != text) m_label->setText(text);
}

QString ProgressDialog::label() const {
    return m_label->text();
}

void ProgressDialog::reject() {
    m_cancelRequested = true;
    m_cancel->setEnabled(false);
}

void runWithProgress(const std::function<void(const std::atomic<bool>& cancel)>& work,
                     const std::function<QString()>& label, const ProgressTexts& texts, int delayMs) {
    std::atomic<bool> cancel{false};
    std::exception_ptr error;
    bool finished = false; // touched on this thread only
    QEventLoop* current = nullptr;
    QObject receiver; // lives on this thread: the worker's "done" is queued to it

    std::thread worker([&] {
        try {
            work(cancel);
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            &receiver,
            [&] {
                finished = true;
                if (current) current->quit();
            },
            Qt::QueuedConnection);
    });

    InputBlocker blocker;
    // A quick run shows nothing; the windows keep being painted meanwhile.
    {
        QEventLoop wait;
        QTimer delay;
        delay.setSingleShot(true);
        QObject::connect(&delay, &QTimer::timeout, &wait, &QEventLoop::quit);
        delay.start(delayMs);
        current = &wait;
        if (!finished) wait.exec();
        current = nullptr;
    }
    if (!finished) {
        ProgressDialog dialog(QApplication::activeWindow(), texts);
        blocker.allow(&dialog);
        auto refresh = [&] {
            dialog.setLabel(label());
            if (dialog.cancelRequested()) cancel = true;
        };
        refresh();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &dialog, refresh);
        QObject::connect(dialog.cancelButton(), &QPushButton::clicked, &dialog, [&] { cancel = true; });
        tick.start(100);
        dialog.show();
        if (dialogHook()) dialogHook()(dialog);
        QEventLoop wait;
        current = &wait;
        if (!finished) wait.exec();
        current = nullptr;
        tick.stop();
        dialog.hide();
    }
    worker.join();
    // The queued "done" has run (finished is true), so nothing refers to the locals now.
    if (error) std::rethrow_exception(error);
}

void setProgressDialogHook(std::function<void(ProgressDialog&)> hook) {
    dialogHook() = std::move(hook);
}

} // namespace forms
