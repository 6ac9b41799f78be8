#pragma once
// The trend dialog: the user tiles the series into separation intervals, each with its
// own analysis interval and model; the block goes to "trendexp.tmp" (TrendTiling
// decides what is written).
#include "ui/forms/Controls.h"
#include "ui/forms/Form.h"
#include "i18n/Language.h"
#include "workfiles/TrendBlocks.h"

class TrendWindow : public forms::Form {
    Q_OBJECT
  public:
    TrendWindow();

    veltrana::TrendTiling tiling;
    veltrana::Language languageFlag = veltrana::Language::English; // the interface language at the last activation

    forms::Panel* seriesLengthPanel; // "Install a length of the sequence"
    forms::Label* analysisLabel;
    forms::Label* fromLabel;
    forms::CSpinEdit* fromSpin; // analysis from
    forms::Label* toLabel;
    forms::CSpinEdit* toSpin;          // analysis to
    forms::CheckBox* doubleTrendCheck; // "Double trend"
    forms::Label* separationLabel;
    forms::Label* separationFromLabel;
    forms::Panel* separationFromPanel; // separation from (display only)
    forms::Label* separationToLabel;
    forms::CSpinEdit* separationToSpin; // separation to
    forms::Button* addIntervalButton;

    // Create and every activation: captions, the separation back to 1, the controls preset.
    void onActivated() override;
    // Any close: the interval shown (unless the button closed) and the end of the block.
    void onClosed() override;
    void rereadSeriesLength();
    void addInterval();

  private:
    // The upper limits of the three spin edits: the series length.
    void setLengthLimits(int n);
    veltrana::TrendDialogInput controls();
    void applyCaptions();
};
