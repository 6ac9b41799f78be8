#pragma once
// The smoothing window: choose a text file of numbers, set the window length k and the
// step s, save the window sums as a new file. Shares nothing with the analysis but the
// interface language.
#include "forms/Controls.h"
#include "forms/Dialogs.h"
#include "forms/Form.h"
#include "i18n/Language.h"
#include "smoothing/Totaliser.h"

class TForm9 : public forms::TForm {
    Q_OBJECT
  public:
    TForm9();

    forms::Button* Button1;       // "Choose Source Data"
    forms::Label* Label2;         // "Totalise every"
    forms::CSpinEdit* CSpinEdit1; // k
    forms::Label* Label3;         // "numbers."
    forms::Label* Label1;         // "Step:"
    forms::CSpinEdit* CSpinEdit2; // s
    forms::Button* Button2;       // "Save as"
    forms::Panel* Panel1;         // status line
    forms::OpenDialog OpenDialog1;
    forms::SaveDialog SaveDialog1;

    // Create and every activation: the chosen file is forgotten, the language re-read.
    void FormCreate() override;
    void FormClose() override;
    void Button1Click();
    void Button2Click();

    const veltrana::Totaliser& totaliser() const { return m_totaliser; }

  private:
    void applyCaptions();
    void showStatus(const QString& text, bool error);

    veltrana::Totaliser m_totaliser;
    int m_language = veltrana::kEnglish;
};
