/*
 * Puts modal questions to the user and runs event handlers behind an exception barrier. File
 * dialogs and error boxes go through dialogs(), which picks the installed provider or the Qt one,
 * so an exception caught in dispatch() is also reported by whichever provider is in use. The
 * provider pointer, the prelude and the translator state are process-wide and unlocked, and the Qt
 * dialogs need a running QApplication and its GUI thread.
 */
#include "ui/forms/Dialogs.h"

#include "ui/forms/Dispatch.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QFileDialog>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <algorithm>
#include <exception>

namespace forms {
namespace {

class QtDialogs : public DialogProvider {
  public:
    std::optional<QString> chooseFile(const FileDialogRequest& r) override {
        QFileDialog dlg(QApplication::activeWindow(), r.title);
        dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dlg.setNameFilter(toQtFilter(r.filter));
        QString ext = r.defaultExt;
        // "*.txt" and ".txt" both become "txt"; "*.*" becomes empty, and then no suffix is set.
        ext.remove(QStringLiteral("*")).remove(QLatin1Char('.'));
        if (!ext.isEmpty()) dlg.setDefaultSuffix(ext);
        if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
        return dlg.selectedFiles().first();
    }
    void showError(const QString& text) override {
        QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text);
    }
    Answer ask(const QString& title, const QString& text, const QString& yesCaption,
               const QString& noCaption) override {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        QPushButton* yes = box.addButton(yesCaption, QMessageBox::YesRole);
        QPushButton* no = box.addButton(noCaption, QMessageBox::NoRole);
        box.setDefaultButton(no);
        // Escape and the close box count as a click on this button, so the comparison below yields
        // No for them.
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? Answer::Yes : Answer::No;
    }
    void inform(const QString& title, const QString& text) override {
        QMessageBox::information(QApplication::activeWindow(), title, text);
    }
};

QtDialogs& qtDialogs() {
    static QtDialogs d;
    return d;
}
// Not owned: whoever installs a provider keeps it alive until another one, or nullptr, is set.
DialogProvider* g_provider = nullptr;

} // namespace

// Has a body, unlike the other provider calls, so a provider that does not override it opens a
// real modal dialog here.
std::optional<int> DialogProvider::chooseItem(const QString& title, const QString& text, const QStringList& items,
                                              int current) {
    QWidget* const parent = QApplication::activeWindow();
    QInputDialog dlg(parent);
    dlg.setWindowTitle(title);
    dlg.setComboBoxItems(items);
    dlg.setComboBoxEditable(false);
    if (current >= 0 && current < items.size()) dlg.setTextValue(items[current]);
    // No wider than the window it belongs to: lines are broken at spaces, a word longer
    // than a line (a path) is cut in its middle, and a long item does not widen the list,
    // whose drop-down shows it whole.
    const QScreen* const screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // A parent 1000 pixels wide gives 750; one 400 wide gives 300, raised to 320. The inner max
    // keeps the upper bound from dropping below 320, which std::clamp requires.
    const int widest = parent ? std::clamp(parent->width() * 3 / 4, 320, std::max(320, parent->width() - 60))
                              : (screen ? screen->availableGeometry().width() / 2 : 640);
    const QFontMetrics metrics(dlg.font());
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString current;
        for (QString word : line.split(QLatin1Char(' '))) {
            if (metrics.horizontalAdvance(word) > widest) word = metrics.elidedText(word, Qt::ElideMiddle, widest);
            const QString longer = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            // The check for an empty line keeps a first word that fills the width from leaving a
            // blank line above it.
            if (!current.isEmpty() && metrics.horizontalAdvance(longer) > widest) {
                lines << current;
                current = word;
            } else {
                current = longer;
            }
        }
        // Flushes the last line of each paragraph; an empty paragraph adds an empty line, so blank
        // lines in the text survive.
        lines << current;
    }
    dlg.setLabelText(lines.join(QLatin1Char('\n')));
    for (QComboBox* list : dlg.findChildren<QComboBox*>()) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(24);
    }
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    // The dialog returns text, not a position, so among items with equal text the first index is
    // returned.
    const int index = static_cast<int>(items.indexOf(dlg.textValue()));
    return index >= 0 ? std::optional<int>(index) : std::nullopt;
}

DialogProvider& dialogs() {
    return g_provider ? *g_provider : qtDialogs();
}
void setDialogProvider(DialogProvider* provider) {
    g_provider = provider;
}

void useQtRussianTexts(bool russian) {
    static bool installed = false;
    // Starting in the not-installed state, a first call with false returns here and loads nothing.
    if (russian == installed) return;
    // Loaded when Russian is first chosen, not at start-up.
    static QTranslator* const russianTexts = []() -> QTranslator* {
        auto* texts = new QTranslator(QCoreApplication::instance());
        if (texts->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            return texts;
        delete texts;
        return nullptr;
    }();
    // The load is tried once per run; after a failure the pointer stays null and later calls end
    // here.
    if (!russianTexts) return;
    if (russian)
        installed = QCoreApplication::installTranslator(russianTexts);
    else
        installed = !QCoreApplication::removeTranslator(russianTexts);
}

void showErrorBox(const QString& text) {
    dialogs().showError(text);
}

bool FileDialog::Execute() {
    std::optional<QString> chosen = dialogs().chooseFile(m_request);
    if (!chosen) return false;
    m_request.fileName = *chosen;
    return true;
}

QString toQtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Takes name and pattern in pairs, dropping a last part without a partner: "Logs|*.txt;*.log"
    // becomes "Logs (*.txt *.log)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

namespace {
std::function<void()>& dispatchPrelude() {
    static std::function<void()> prelude;
    return prelude;
}
} // namespace

void setDispatchPrelude(std::function<void()> prelude) {
    dispatchPrelude() = std::move(prelude);
}

// An empty handler returns before the prelude. If the prelude throws, the handler is skipped and
// the error is shown as if the handler had thrown it.
void dispatch(const std::function<void()>& handler) noexcept {
    if (!handler) return;
    try {
        if (dispatchPrelude()) dispatchPrelude()();
        handler();
    } catch (const std::exception& e) {
        // Showing the box can throw too, and an exception leaving a noexcept function ends the
        // program, so it is swallowed.
        try {
            showErrorBox(QString::fromUtf8(e.what()));
        } catch (...) {
        }
    } catch (...) {
        try {
            showErrorBox(QStringLiteral("Unknown error"));
        } catch (...) {
        }
    }
}

} // namespace forms
