#pragma once
// The Theta window: the method that closes the plan (Theta, the hold-out choice among
// ARIMA, smoothing and Theta, or their combination), the season's length and "O. K.".
// Every closing writes the step to "closing.tmp".
#include "i18n/Language.h"
#include "numerics/MethodChoice.h"
#include "ui/forms/Controls.h"
#include "ui/forms/Form.h"
#include "ui/TransformRow.h"

#include <functional>
#include <memory>

class ThetaWindow : public forms::Form {
    Q_OBJECT
  public:
    ThetaWindow();

    veltrana::Language languageFlag = veltrana::Language::English;

    forms::Label* methodLabel;
    forms::ComboBox* methodCombo; // Theta, Auto (every method), Combination
    forms::Label* periodLabel;
    forms::CSpinEdit* periodSpin; // 1: no season
    std::unique_ptr<TransformRow> transformRow; // the transform before the method
    forms::Button* okButton;
    // After each closing, the method written, so the plan list can name it.
    std::function<void(veltrana::ClosingMethod)> onMethodChosen;

    // Before the window opens for a new step: the last such step's settings or Theta alone.
    void prepareStep();
    // Every activation: the language and captions.
    void onActivated() override;
    void onClosed() override;
    veltrana::ClosingMethod method() const;

  private:
    void applyCaptions();
};
