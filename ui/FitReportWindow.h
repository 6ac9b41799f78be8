#pragma once
// The fit report: what the ARIMA step fitted, recomputed from the working files each
// time it is shown, so an analysis opened from the library reports as after its run.
#include "ui/forms/Form.h"
#include "i18n/Language.h"
#include "session/FitReportTexts.h"
#include "ui/forms/Dialogs.h"

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace veltrana {

class FitReportWindow : public forms::Form {
    Q_OBJECT
  public:
    FitReportWindow();

    // Recomputes the report from the working folder and shows it in `language`.
    void showReport(Language language, const std::optional<DateAxis>& dates = std::nullopt);

    QLabel* noteLabel;   // the sign of theta, or why there is no report
    QTableWidget* table; // one row per report line: the label and the value
    QPushButton* copyButton;  // the rows as "label<Tab>value" lines to the clipboard
    QPushButton* saveButton;  // "Save as...": the runner's "key: value" lines to a file
    QLabel* statusLabel;      // green after a copy or a save, red when a save failed
    forms::SaveDialog saveDialog;

  private:
    void copyReport();
    void saveReport();
    void showStatus(const QString& text, bool success);
    Language m_language = Language::English;
    std::vector<fitReportTexts::ReportLine> m_lines;
};

} // namespace veltrana
