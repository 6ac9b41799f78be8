#pragma once
// The exponential smoothing window: the model by error, trend and season, the season's
// length, "Auto" (every admissible model fitted on the series the step will get, the
// lowest AICc filled in) and "O. K.". Every closing writes the step to "closing.tmp".
#include "i18n/Language.h"
#include "numerics/Ets.h"
#include "ui/forms/Controls.h"
#include "ui/forms/Form.h"
#include "ui/TransformRow.h"

#include <memory>
#include <vector>

class QTableWidget;

class EtsWindow : public forms::Form {
    Q_OBJECT
  public:
    EtsWindow();

    veltrana::Language languageFlag = veltrana::Language::English;

    forms::Label* errorLabel;
    forms::ComboBox* errorCombo; // Additive, Multiplicative
    forms::Label* trendLabel;
    forms::ComboBox* trendCombo; // None, Additive, Damped
    forms::Label* seasonLabel;
    forms::ComboBox* seasonCombo; // None, Additive, Multiplicative
    forms::Label* periodLabel;
    forms::CSpinEdit* periodSpin; // 1: no season
    std::unique_ptr<TransformRow> transformRow; // the transform before the smoothing
    forms::Button* okButton;
    forms::Button* autoButton;
    forms::Label* autoSummaryLabel;
    QTableWidget* candidatesTable;

    // Before the window opens for a new step: the last smoothing step's settings, or the
    // defaults (ANN, no season), and no earlier "Auto".
    void prepareStep();
    // Every activation: the language and captions; the settings stay as the user left them.
    void onActivated() override;
    // Any close: the step as the controls stand.
    void onClosed() override;
    // Runs once the closing step is written, so the main window names its model.
    forms::Handler onStepWritten;
    void chooseAutomatically();
    veltrana::EtsModel model() const;
    void showModel(const veltrana::EtsModel& model);

  private:
    void applyCaptions();
    void showCandidates(const std::vector<veltrana::EtsFit>& candidates);
};
