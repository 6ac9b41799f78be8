#pragma once
// The captions of the smoothing and Theta windows, the closing steps of a plan.
#include "i18n/Language.h"

namespace veltrana::closingTexts {

struct EtsCaptions {
    Text window;
    Text errorLabel, trendLabel, seasonLabel, periodLabel;
    Text additive, multiplicative; // the error's
    Text additivePart, multiplicativePart, none, damped; // the trend's and the season's
    Text autoButton;
    Text columnModel, columnAicc, columnLogLikelihood;
    Text chosen;
};
extern const EtsCaptions kEtsCaptions;

struct ThetaCaptions {
    Text window;
    Text methodLabel, periodLabel;
    Text theta, choice, combination;
};
extern const ThetaCaptions kThetaCaptions;

// "Auto" found no model: %1 the fit's reason.
extern const Text kEtsAutoFailed;
// "Auto" chose: %1 the model, %2 how many were fitted.
extern const Text kEtsAutoChosen;
// The items of "Apply a method", with their Alt letters.
extern const Text kEtsMenuItem;
extern const Text kThetaMenuItem;
extern const Text kCloseEtsFirst;
extern const Text kCloseThetaFirst;

} // namespace veltrana::closingTexts
