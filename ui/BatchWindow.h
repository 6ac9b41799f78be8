#pragma once
// "Service" > "Forecast a table of series...": a table of many series (long id,date,value
// or one column per series) forecast series by series on the worker threads with the
// model chosen here, as `veltrana-cli batch` does, with a progress dialog whose Cancel
// stops it. The summary shows one row per series; a double click (or Enter) on a row
// opens that series in the main window as the current one.
#include "i18n/Language.h"
#include "session/Batch.h"
#include "session/BatchFit.h"
#include "ui/forms/Controls.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/Form.h"

#include <functional>
#include <vector>

class QTableWidget;

class BatchWindow : public forms::Form {
    Q_OBJECT
  public:
    BatchWindow();

    forms::Button* chooseTableButton;
    forms::Panel* tableNamePanel;
    forms::CheckBox* wideCheck;
    forms::Label* methodLabel;
    forms::ComboBox* methodCombo; // the methods in the order of kWindow.methods
    forms::Label* ordersLabel;
    forms::CSpinEdit* dSpin;
    forms::CSpinEdit* pSpin;
    forms::CSpinEdit* qSpin;
    forms::CheckBox* seasonCheck;
    forms::CheckBox* preciseCheck;
    forms::CheckBox* allValuesCheck;
    forms::Label* stepsLabel;
    forms::CSpinEdit* stepsSpin;
    forms::CheckBox* intervalsCheck;
    forms::Button* runButton;
    QTableWidget* summaryTable;
    forms::Panel* statusPanel;
    forms::OpenDialog tableDialog;

    // Given the file a series was written to: the main window imports it.
    std::function<void(const QString& path)> openSeriesAction;

    void onActivated() override;
    void onClientResized(const QSize& size) override;
    void chooseTable();
    void forecastTable();
    // The series of summary row `row` written to a file in the working folder and opened.
    void openSeries(int row);

    // What the last forecast gave, in input order (the rows of the summary).
    const std::vector<veltrana::batch::SeriesOutcome>& outcomes() const { return m_outcomes; }

  private:
    void applyCaptions();
    void showStatus(const QString& text, bool error);
    void methodChanged();
    veltrana::batch::BatchModel model() const;
    void showSummary();

    veltrana::Language m_language = veltrana::Language::English;
    QString m_table;
    std::vector<veltrana::TableSeries> m_series; // of the outcomes, in the same order
    std::vector<veltrana::batch::SeriesOutcome> m_outcomes;
};
