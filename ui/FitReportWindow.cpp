#include "ui/FitReportWindow.h"

#include "session/FitReport.h"
#include "session/FitReportTexts.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veltrana {

namespace {
constexpr int kWidth = 520;
constexpr int kHeight = 560;
} // namespace

FitReportWindow::FitReportWindow() : Form(kWidth, kHeight) {
    QWidget* c = client();
    auto* layout = new QVBoxLayout(c);
    noteLabel = new QLabel(c);
    noteLabel->setWordWrap(true);
    table = new QTableWidget(0, 2, c);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setWordWrap(true);
    layout->addWidget(noteLabel);
    layout->addWidget(table);
    setCaption(QString::fromStdString(fitReportTexts::windowTitle(Language::English)));
}

void FitReportWindow::showReport(Language language) {
    const FitReport report = computeFitReport();
    setCaption(QString::fromStdString(fitReportTexts::windowTitle(language)));
    noteLabel->setText(QString::fromStdString(report.status == FitReportStatus::Done
                                                  ? fitReportTexts::signNote(language)
                                                  : fitReportTexts::statusText(report.status, language)));
    const std::vector<fitReportTexts::ReportLine> lines = report.status == FitReportStatus::Done
                                                              ? fitReportTexts::reportLines(report, language)
                                                              : std::vector<fitReportTexts::ReportLine>{};
    table->setRowCount(static_cast<int>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        const int row = static_cast<int>(i);
        table->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(lines[i].label)));
        table->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(lines[i].value)));
    }
    table->resizeRowsToContents();
    Show();
}

} // namespace veltrana
