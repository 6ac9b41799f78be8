#pragma once
// The transform's row of the ARIMA, smoothing and Theta windows: "Transform:", the list
// (none, log, Box-Cox with the lambda in the field beside it, Guerrero's lambda) and the
// lambda field, enabled for "Box-Cox, lambda:" alone.
#include "i18n/Language.h"
#include "numerics/BoxCox.h"
#include "ui/forms/Controls.h"

#include <optional>

class TransformRow {
  public:
    // The label at (left, top + 4), the list after labelWidth, the field at its right.
    TransformRow(QWidget* parent, int left, int top, int labelWidth, int listWidth);

    forms::Label* label;
    forms::ComboBox* list;
    forms::Edit* lambdaEdit;

    void applyCaptions(veltrana::Language language);
    // What the list and the field ask for; a lambda outside [-1, 2] throws its message.
    veltrana::SeriesTransform asked(veltrana::Language language) const;
    void show(const std::optional<veltrana::SeriesTransform>& transform);
    // "O. K.": the transform chosen on the first `count` values over `period` and kept in
    // "transform.tmp"; a refusal throws its reason, so the window stays open.
    void keep(int count, int period, veltrana::Language language) const;
    // Closed otherwise: a transform the series takes is kept, any other goes.
    void keepIfTaken(int count, int period, veltrana::Language language) const;
};
