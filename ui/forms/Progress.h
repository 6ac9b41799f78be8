#pragma once
// Long work off the user-interface thread. While the work runs, the windows keep being
// painted but drop every click, key and close request; when it takes longer than a
// moment, a modal dialog shows what it is doing and offers Cancel. Commands therefore
// still run one at a time, and none is left queued for after the work.
#include <QDialog>
#include <QString>
#include <atomic>
#include <functional>

class QLabel;
class QPushButton;

namespace forms {

struct ProgressTexts {
    QString title;
    QString cancel;
};

// The dialog: a label and a Cancel button. Cancel, Esc and the close box only ask the
// work to stop; the dialog closes when the work has ended.
class ProgressDialog : public QDialog {
    Q_OBJECT
  public:
    ProgressDialog(QWidget* parent, const ProgressTexts& texts);
    void setLabel(const QString& text);
    QString label() const;
    QPushButton* cancelButton() const { return m_cancel; }
    bool cancelRequested() const { return m_cancelRequested; }
    void reject() override; // asks to cancel, keeps the dialog open

  private:
    QLabel* m_label;
    QPushButton* m_cancel;
    bool m_cancelRequested = false;
};

// Runs work(cancel) on a worker thread and returns when it has ended. After delayMs a
// ProgressDialog opens; label() is shown and refreshed every 100 ms on this thread.
// Cancel sets `cancel`, which work is expected to poll. An exception that escapes work
// is rethrown here, on the calling thread. work must not touch widgets.
void runWithProgress(const std::function<void(const std::atomic<bool>& cancel)>& work,
                     const std::function<QString()>& label, const ProgressTexts& texts, int delayMs = 500);

// Test seam: called with the dialog each time one is shown.
void setProgressDialogHook(std::function<void(ProgressDialog&)> hook);

} // namespace forms
