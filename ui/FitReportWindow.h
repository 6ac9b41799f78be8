#pragma once
// The fit report: what the ARIMA step fitted, recomputed from the working files each
// time it is shown, so an analysis opened from the library reports as after its run.
#include "ui/forms/Form.h"
#include "i18n/Language.h"

class QLabel;
class QTableWidget;

namespace veltrana {

class FitReportWindow : public forms::Form {
    Q_OBJECT
  public:
    FitReportWindow();

    // Recomputes the report from the working folder and shows it in `language`.
    void showReport(Language language);

    QLabel* noteLabel;   // the sign of theta, or why there is no report
    QTableWidget* table; // one row per report line: the label and the value
};

} // namespace veltrana
