#pragma once
// The smoothing window: choose a text file of numbers, set the window length k and the
// step s, save the window sums as a new file. Shares nothing with the analysis but the
// interface language.
#include "ui/forms/Controls.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/Form.h"
#include "i18n/Language.h"
#include "session/Totaliser.h"

class SmoothingWindow : public forms::Form {
    Q_OBJECT
  public:
    SmoothingWindow();

    forms::Button* chooseSourceButton;  // "Choose Source Data"
    forms::Label* totaliseEveryLabel;   // "Totalise every"
    forms::CSpinEdit* windowLengthSpin; // k
    forms::Label* numbersLabel;         // "numbers."
    forms::Label* stepLabel;            // "Step:"
    forms::CSpinEdit* stepSpin;         // s
    forms::Button* saveAsButton;        // "Save as"
    forms::Panel* statusPanel;          // status line
    forms::OpenDialog sourceDialog;
    forms::SaveDialog saveDialog;

    // Create and every activation: the chosen file is forgotten, the language re-read.
    void onActivated() override;
    void onClosed() override;
    void chooseSource();
    void saveTotals();

    const veltrana::Totaliser& totaliser() const { return m_totaliser; }

  private:
    void applyCaptions();
    void showStatus(const QString& text, bool error);

    veltrana::Totaliser m_totaliser;
    veltrana::Language m_language = veltrana::Language::English;
};
