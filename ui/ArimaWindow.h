#pragma once
// The ARIMA dialog: the analysis count and the orders d, p, q, set by hand or by one of
// three presets. Every closing appends one ARIMA record to "arma.tmp".
#include "ui/forms/Controls.h"
#include "ui/forms/Form.h"
#include "i18n/Language.h"
#include "workfiles/ArimaRecord.h"
#include "numerics/BoxCox.h"
#include "numerics/OrderSearch.h"
#include "ui/TransformRow.h"
#include "session/PlannedModel.h"

#include <memory>
#include <optional>

class QTableWidget;

class ArimaWindow : public forms::Form {
    Q_OBJECT
  public:
    ArimaWindow();

    veltrana::ArimaDialogState dialog;                             // series length and the "O. K." count
    veltrana::Language languageFlag = veltrana::Language::English; // the interface language at the last activation

    forms::Label* analyseLabel;  // "Analyse"
    forms::CSpinEdit* countSpin; // analysis count
    forms::Label* membersLabel;  // "members of sequence."
    forms::Label* differencingLabel;
    forms::CSpinEdit* differencingSpin; // d
    forms::Label* autoRegressionLabel;
    forms::CSpinEdit* autoRegressionSpin; // p
    forms::Label* movingAverageLabel;
    forms::CSpinEdit* movingAverageSpin; // q
    forms::Label* installLabel;          // "Install:"
    forms::Panel* variant1Panel;         // "Variant 1"
    forms::Panel* variant2Panel;         // "Variant 2"
    forms::Panel* variant3Panel;         // "Variant 3"
    forms::Button* okButton;             // "O. K."
    forms::CheckBox* excludeZeroCheck;   // "Exclude Zero Data", never shown, read by nothing
    // Under "O. K.": the fit's options, kept in "fitmode.tmp" from click to click.
    forms::CheckBox* preciseFitCheck; // "Precise fit": double precision, exact derivatives
    forms::CheckBox* allValuesCheck;  // "Use every value": first residual at p + 1
    forms::CheckBox* constantCheck;   // "Constant (mean or drift)": ticked, unticked, or partly: the default

    // The automatic choice, to the right of the fixed controls.
    forms::Button* autoButton;        // "Auto": search, then fill d, p, q with the winner
    forms::CheckBox* wideSearchCheck; // "Orders up to 10" instead of 5
    forms::Label* searchSummaryLabel; // what the search did, red when it could not
    // The seasonal part: period (0 or 1: none), D, P, Q, kept in "seasonal.tmp".
    forms::Label* periodLabel;
    forms::CSpinEdit* periodSpin;
    forms::Label* seasonalDLabel;
    forms::CSpinEdit* seasonalDSpin;
    forms::Label* seasonalPLabel;
    forms::CSpinEdit* seasonalPSpin;
    forms::Label* seasonalQLabel;
    forms::CSpinEdit* seasonalQSpin;
    // The transform of the series before the model, kept in "transform.tmp" at "O. K.".
    forms::Label* transformLabel;
    forms::ComboBox* transformCombo; // none, log, Box-Cox with the lambda beside, Guerrero's lambda
    forms::Edit* lambdaEdit;         // lambda of "Box-Cox, lambda:"
    std::unique_ptr<TransformRow> transformRow;
    QTableWidget* candidatesTable; // the ranked candidates
    veltrana::OrderSearchResult lastSearch;
    bool exactFit = false; // since Auto: the precise fit goes on to the exact likelihood
    // The model the fields name now; automatic while they hold what "Auto" filled in.
    veltrana::PlannedArima plannedArima();
    // Runs when the orders or the season in the fields change, and when the window closes.
    forms::Handler onModelChanged;

    // Create, every activation and "Variant 1": captions, the length reread, "Variant 1",
    // and no earlier search on show.
    void onActivated() override;
    // Any close: the record as the controls stand, unless "O. K." has written it.
    void onClosed() override;
    void applyVariant2();
    void applyVariant3();
    void confirm();
    void chooseAutomatically();
    // Either option box clicked: the choice goes to "fitmode.tmp".
    void keepFitMode();
    veltrana::ConstantChoice constantChoice() const;
    void showConstantChoice(veltrana::ConstantChoice choice);
    // The transform the list and the field ask for; a lambda outside [-1, 2] throws its message.
    veltrana::SeriesTransform transformAsked() const;

  private:
    std::optional<veltrana::PlannedArima> m_autoModel; // the fields as "Auto" left them
    void modelChanged();
    void applyCaptions();
    void buildAutoControls();
    void fitSummary();
    void showSearch();
    void keepSeasonalPart();
    void applyPreset(veltrana::ArimaPreset preset);
    veltrana::ArimaSettings record();
};
