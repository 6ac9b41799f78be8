#include "forms/Progress.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <thread>

namespace forms {
namespace {
std::function<void(ProgressDialog&)>& dialogHook() {
    static std::function<void(ProgressDialog&)> hook;
    return hook;
}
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

    // A quick run shows nothing; meanwhile only painting and timers are processed.
    {
        QEventLoop wait;
        QTimer delay;
        delay.setSingleShot(true);
        QObject::connect(&delay, &QTimer::timeout, &wait, &QEventLoop::quit);
        delay.start(delayMs);
        current = &wait;
        if (!finished) wait.exec(QEventLoop::ExcludeUserInputEvents);
        current = nullptr;
    }
    if (!finished) {
        ProgressDialog dialog(QApplication::activeWindow(), texts);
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
