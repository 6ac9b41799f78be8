#pragma once
// The ARIMA dialog: the analysis count and the orders d, p, q, set by hand or by one of
// three presets. Every closing appends one ARIMA record to "arma.tmp".
#include "forms/Controls.h"
#include "forms/Form.h"
#include "model/ArimaRecord.h"

class TForm6 : public forms::TForm {
    Q_OBJECT
  public:
    TForm6();

    veltrana::ArimaDialogState dialog; // series length and the "O. K." count
    int languageFlag = 0;              // from "enru"; 1 = Russian

    forms::Label* Label1;         // "Analyse"
    forms::CSpinEdit* CSpinEdit1; // analysis count
    forms::Label* Label2;         // "members of sequence."
    forms::Label* Label3;
    forms::CSpinEdit* CSpinEdit2; // d
    forms::Label* Label4;
    forms::CSpinEdit* CSpinEdit3; // p
    forms::Label* Label5;
    forms::CSpinEdit* CSpinEdit4; // q
    forms::Label* Label6;         // "Install:"
    forms::Panel* Panel1;         // "Variant 1"
    forms::Panel* Panel2;         // "Variant 2"
    forms::Panel* Panel3;         // "Variant 3"
    forms::Button* Button1;       // "O. K."
    forms::CheckBox* CheckBox1;   // "Exclude Zero Data", never shown, read by nothing

    // Create, every activation and "Variant 1": captions, the length reread, "Variant 1".
    void FormCreate() override;
    // Any close: the record as the controls stand, unless "O. K." has written it.
    void FormClose() override;
    void Panel2Click();
    void Panel3Click();
    void Button1Click();

  private:
    void applyCaptions();
    void applyPreset(veltrana::ArimaPreset preset);
    veltrana::ArimaSettings record();
};
