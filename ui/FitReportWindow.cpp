/*
 * Shows the report on the fitted model as a table of labels and values, with buttons to copy it or
 * save it as text. Each showReport() call computes the report afresh, keeps its lines and
 * language, fills the table and opens the window. Copying reads the table and saving reads the
 * kept lines, so both give the report last shown. The status line tells how the last copy or save
 * went.
 */
#include "ui/FitReportWindow.h"

#include "session/ClosingFit.h"

#include "session/FitReport.h"
#include "session/FitReportTexts.h"

#include "common/TextFiles.h"
#include "ui/forms/UiText.h"
#include "ui/forms/Colors.h"
#include "ui/forms/Dispatch.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veltrana {

namespace {
constexpr int kWidth = 520;
constexpr int kHeight = 560;
} // namespace

// Builds an empty window with an English title; the note, rows and button captions come with the
// first report.
FitReportWindow::FitReportWindow() : Form(kWidth, kHeight) {
    QWidget* c = client();
    // Resizable: it may shrink to fit beside the main window.
    c->setMinimumSize(360, 300);
    c->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The relaxed constraint, with the limits above, lets the user resize the window.
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    resize(kWidth, kHeight);
    // From here on the local name hides the form's own layout(), so the constraint on that layout
    // has to be set above this line.
    auto* layout = new QVBoxLayout(c);
    noteLabel = new QLabel(c);
    noteLabel->setWordWrap(true);
    table = new QTableWidget(0, 2, c);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    // One line a row, every row alike; a value wider than the column shows whole in its
    // tooltip and in what "Copy" and "Save as..." give.
    table->setWordWrap(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    // The label column is as wide as its longest label, and the value column takes the rest.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(noteLabel);
    layout->addWidget(table);
    auto* bar = new QHBoxLayout;
    copyButton = new QPushButton(c);
    saveButton = new QPushButton(c);
    statusLabel = new QLabel(c);
    statusLabel->setAutoFillBackground(true);
    bar->addWidget(copyButton);
    bar->addWidget(saveButton);
    bar->addWidget(statusLabel, 1);
    layout->addLayout(bar);
    connect(copyButton, &QPushButton::clicked, this, [this] { forms::dispatch([this] { copyReport(); }); });
    connect(saveButton, &QPushButton::clicked, this, [this] { forms::dispatch([this] { saveReport(); }); });
    setCaption(QString::fromStdString(fitReportTexts::windowTitle(Language::English)));
}

// The colour shows because the label fills its own background; showReport() puts the default
// palette back.
void FitReportWindow::showStatus(const QString& text, bool success) {
    statusLabel->setText(text);
    QPalette p = statusLabel->palette();
    p.setColor(QPalette::Window, success ? forms::clLime : forms::clRed);
    statusLabel->setPalette(p);
}

// The language is stored because later copy and save messages use it too. A report that is not
// done gives no lines, and the note then tells the reason instead of explaining the signs.
void FitReportWindow::showReport(Language language, const std::optional<DateAxis>& dates) {
    m_language = language;
    const FitReport report = computeFitReport();
    const fitReportTexts::WindowCaptions& t = fitReportTexts::kWindowCaptions;
    setCaption(QString::fromStdString(fitReportTexts::windowTitle(language)));
    copyButton->setText(uiText(t.copy, language));
    saveButton->setText(uiText(t.saveAs, language));
    statusLabel->clear();
    statusLabel->setPalette(QPalette());
    noteLabel->setText(QString::fromStdString(report.status == FitReportStatus::Done
                                                  ? fitReportTexts::signNote(language)
                                                  : fitReportTexts::statusText(report.status, language)));
    m_lines = report.status == FitReportStatus::Done ? fitReportTexts::reportLines(report, language, dates)
                                                     : std::vector<fitReportTexts::ReportLine>{};
    // A plan closed by smoothing, Theta or the choice reports that method instead.
    if (const std::optional<MethodRun> closing = closingFitOfWorkingFiles(); closing && closing->ok) {
        // Replaces the lines whatever the status above was, so a plan closed by another method has
        // a report even when the first one is not done. The note is cleared because it speaks of
        // the first report. A closing fit that failed leaves that report and its note in place.
        m_lines = closingReportLines(*closing, language);
        noteLabel->clear();
    }
    // Setting the row count first makes room for the items and drops rows left from a longer
    // report.
    table->setRowCount(static_cast<int>(m_lines.size()));
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const int row = static_cast<int>(i);
        const QString value = QString::fromStdString(fitReportTexts::shownValue(m_lines[i].value));
        table->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(m_lines[i].label)));
        auto* item = new QTableWidgetItem(value);
        // The cell holds the display form of the value, and the tooltip the full one.
        item->setToolTip(QString::fromStdString(m_lines[i].value));
        table->setItem(row, 1, item);
    }
    // With no lines there is nothing to copy or save, so both buttons are off.
    copyButton->setEnabled(!m_lines.empty());
    saveButton->setEnabled(!m_lines.empty());
    table->scrollToTop();
    // Cell (-1, -1) means none, so no cell of the new report starts out as current.
    table->setCurrentCell(-1, -1);
    Show();
}

// Puts each row on a line with a tab between label and value, which a spreadsheet pastes as two
// columns. It relies on showReport() having set both items in every row.
void FitReportWindow::copyReport() {
    QString text;
    for (int row = 0; row < table->rowCount(); ++row)
        text += table->item(row, 0)->text() + QLatin1Char('\t') + table->item(row, 1)->text() + QLatin1Char('\n');
    QApplication::clipboard()->setText(text);
    showStatus(uiText(fitReportTexts::kWindowCaptions.copied, m_language), true);
}

void FitReportWindow::saveReport() {
    const fitReportTexts::WindowCaptions& t = fitReportTexts::kWindowCaptions;
    saveDialog.setTitle(uiText(t.saveTitle, m_language));
    saveDialog.setFilter(uiText(t.filter, m_language));
    saveDialog.setDefaultExt(QStringLiteral("*.txt"));
    // A cancelled dialog leaves the status line as it was.
    if (!saveDialog.Execute()) return;
    const QString file = saveDialog.fileName();
    // One result picks both the message and its colour, so they cannot disagree.
    const bool written = replaceFileAtomically(file.toStdString(), fitReportTexts::reportText(m_lines));
    showStatus(QString::fromStdString(fillText(written ? t.saved : t.notSaved, m_language, {file.toStdString()})),
               written);
}

} // namespace veltrana
