#pragma once
// The trend dialog: the user tiles the series into separation intervals, each with its
// own analysis interval and model; the block goes to "trendexp.tmp" (TrendTiling
// decides what is written).
#include "forms/Controls.h"
#include "forms/Form.h"
#include "model/TrendBlocks.h"

class TForm5 : public forms::TForm {
    Q_OBJECT
  public:
    TForm5();

    veltrana::TrendTiling tiling;
    int languageFlag = 0; // from "enru"; 1 = Russian

    forms::Panel* Panel2; // "Install a length of the sequence"
    forms::Label* Label1;
    forms::Label* Label2;
    forms::CSpinEdit* CSpinEdit1; // analysis from
    forms::Label* Label3;
    forms::CSpinEdit* CSpinEdit2; // analysis to
    forms::CheckBox* CheckBox1;   // "Double trend"
    forms::Label* Label6;
    forms::Label* Label4;
    forms::Panel* Panel1; // separation from (display only)
    forms::Label* Label5;
    forms::CSpinEdit* CSpinEdit4; // separation to
    forms::Button* Button2;

    // Create and every activation: captions, the separation back to 1, the controls preset.
    void FormCreate() override;
    // Any close: the interval shown (unless the button closed) and the end of the block.
    void FormClose() override;
    void Panel2Click();
    void Button2Click();

  private:
    veltrana::TrendDialogInput controls();
    void applyCaptions();
};
