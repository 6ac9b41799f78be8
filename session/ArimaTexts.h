#pragma once
// Texts of the ARIMA command, the ARIMA dialog and the ARIMA fit, in both languages.
#include "i18n/Language.h"
#include "numerics/ArimaFit.h"

#include <string>
#include <string_view>

namespace veltrana::arimaTexts {

inline constexpr Text kMethodName{"ARIMA", "АРСС"};
inline constexpr Text kCloseDialogFirst{"Close the ARIMA window first: its step is still open",
                                        "Сначала закройте окно АРСС: его шаг ещё не завершён"};

// The ARIMA dialog's captions, applied on creation and every activation. okButton reads
// "O. K." in both languages.
struct DialogCaptions {
    Text window;
    Text installLabel;
    Text analyseLabel;
    Text membersLabel;
    Text differencingLabel;
    Text autoRegressionLabel;
    Text movingAverageLabel;
    Text variant1Panel;
    Text variant2Panel;
    Text variant3Panel;
    Text preciseFitCheck;
    Text allValuesCheck;
    Text constantCheck;
    Text constantTip; // the box's tooltip: what its third state means
};
extern const DialogCaptions kDialogCaptions;

// What the fit has to say: the reason of a refusal, or for a completed fit a remark
// (did not converge, the linear start was used); empty when there is nothing to say.
// The run puts the step's number and name before it.
std::string fitMessage(const ArimaFitOutcome& outcome, Language language);

// The warning of a model whose AR part is not stationary or whose MA part is not
// invertible, naming the part and its largest root modulus; empty for a healthy model.
std::string healthWarning(const ModelHealth& health, Language language);

// A routine name or detail phrase of a fault, keyed by its English text; null for one
// that is the same in both languages. Routine names are in the form that follows "in"
// ("в") in a fault message.
const Text* faultText(std::string_view english);

} // namespace veltrana::arimaTexts
