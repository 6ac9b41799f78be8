/*
 * Turns one row of controls into a SeriesTransform and back. asked reads the list and the lambda
 * field, show fills them from a given transform, and the two keep methods pass on what asked
 * returns to keepTransform with the count and period. A list row is an index into kTransformRows,
 * so the captions added in applyCaptions must stay in that table's order. Refusals leave as
 * runtime_error, except from keepIfTaken, which drops them.
 */
#include "ui/TransformRow.h"

#include "common/NumberFormat.h"
#include "session/SeriesTransform.h"
#include "ui/forms/UiText.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

using namespace forms;
using namespace veltrana;

TransformRow::TransformRow(QWidget* parent, int left, int top, int labelWidth, int listWidth) {
    label = navyLabel(parent, left, top + 4, labelWidth, 16);
    list = new ComboBox(parent, left + labelWidth + 4, top, listWidth, 22);
    list->setObjectName(QStringLiteral("transformCombo"));
    list->setEditable(false);
    lambdaEdit = new Edit(parent, left + labelWidth + listWidth + 10, top, 55, 22);
    lambdaEdit->setObjectName(QStringLiteral("lambdaEdit"));
    lambdaEdit->setTextValue(QStringLiteral("0.5"));
    lambdaEdit->setEnabled(false);
    list->onChange = [this] {
        // The index is -1 while nothing is selected; the clamp makes that row 0, so the table is
        // not read before its start.
        lambdaEdit->setEnabled(kTransformRows[std::clamp(list->currentIndex(), 0, 3)] == TransformKind::BoxCox);
    };
}

void TransformRow::applyCaptions(Language language) {
    const TransformCaptions& tc = kTransformCaptions;
    label->setCaption(uiText(tc.label, language));
    const int row = list->currentIndex();
    // Blocked so that emptying and refilling the list does not pass for a new choice. The row
    // outlives the change of language, and -1 on the first call becomes row 0.
    list->blockSignals(true);
    list->clear();
    for (const Text* item : {&tc.none, &tc.log, &tc.boxCox, &tc.automatic})
        list->addItem(uiText(*item, language));
    list->setCurrentIndex(std::max(row, 0));
    list->blockSignals(false);
}

SeriesTransform TransformRow::asked(Language language) const {
    SeriesTransform t;
    const int row = list->currentIndex();
    if (row > 0 && row < static_cast<int>(std::size(kTransformRows))) t.kind = kTransformRows[row];
    if (t.kind == TransformKind::BoxCox) {
        const std::optional<double> lambda = lambdaOfText(lambdaEdit->Text().toStdString());
        if (!lambda)
            throw std::runtime_error(
                fillText(kTransformCaptions.lambdaOutside, language, {lambdaEdit->Text().toStdString()}));
        t.lambda = *lambda;
    }
    return t;
}

void TransformRow::show(const std::optional<SeriesTransform>& transform) {
    const TransformKind kind = transform ? transform->kind : TransformKind::None;
    for (int row = 0; row < static_cast<int>(std::size(kTransformRows)); ++row)
        if (kTransformRows[row] == kind) list->setCurrentIndex(row);
    if (kind == TransformKind::BoxCox) lambdaEdit->setTextValue(QString::fromStdString(formatReal(transform->lambda)));
    lambdaEdit->setEnabled(kind == TransformKind::BoxCox);
}

void TransformRow::keep(int count, int period, Language language) const {
    const TransformKept kept = keepTransform(asked(language), count, period);
    if (!kept.ok()) throw std::runtime_error(kept.message(language));
}

void TransformRow::keepIfTaken(int count, int period, Language language) const {
    std::optional<SeriesTransform> t;
    try {
        // A lambda that is refused leaves t empty, and a default SeriesTransform is then passed on
        // instead of a message.
        t = asked(language);
    } catch (const std::runtime_error&) {
    }
    (void)keepTransform(t.value_or(SeriesTransform{}), count, period);
}
