#include "session/ClosingTexts.h"

namespace veltrana::closingTexts {

const EtsCaptions kEtsCaptions{
    .window = {"Exponential smoothing", "Экспоненциальное сглаживание"},
    .errorLabel = {"Error:", "Ошибка:"},
    .trendLabel = {"Trend:", "Тренд:"},
    .seasonLabel = {"Season:", "Сезон:"},
    .periodLabel = {"Season length (1: none):", "Длина сезона (1: нет):"},
    .additive = {"Additive", "Аддитивная"},
    .multiplicative = {"Multiplicative", "Мультипликативная"},
    .additivePart = {"Additive", "Аддитивный"},
    .multiplicativePart = {"Multiplicative", "Мультипликативный"},
    .none = {"None", "Нет"},
    .damped = {"Damped", "Затухающий"},
    .autoButton = {"Auto", "Авто"},
    .columnModel = {"Model", "Модель"},
    .columnAicc = {"AICc", "AICc"},
    .columnLogLikelihood = {"Log-likelihood", "Лог. правдоподобие"},
    .chosen = {"chosen", "выбрана"},
};

const ThetaCaptions kThetaCaptions{
    .window = {"Theta", "Тета"},
    .methodLabel = {"Method:", "Метод:"},
    .periodLabel = {"Season length (1: none):", "Длина сезона (1: нет):"},
    .theta = {"Theta", "Тета"},
    .choice = {"Auto (every method)", "Авто (все методы)"},
    .combination = {"Combination", "Комбинация"},
};

const Text kEtsAutoFailed{"No model could be fitted: %1", "Ни одна модель не подогнана: %1"};
const Text kEtsAutoChosen{"%1: the lowest AICc of %2 models", "%1: наименьший AICc из %2 моделей"};
const Text kEtsMenuItem{"&Exponential smoothing", "&Экспоненциальное сглаживание"};
const Text kThetaMenuItem{"T&heta", "Т&ета"};
const Text kCloseEtsFirst{"Close the smoothing window first: its step is still open",
                          "Сначала закройте окно сглаживания: его шаг ещё не завершён"};
const Text kCloseThetaFirst{"Close the Theta window first: its step is still open",
                            "Сначала закройте окно Тета: его шаг ещё не завершён"};

} // namespace veltrana::closingTexts
