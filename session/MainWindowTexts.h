#pragma once
// The main window's caption table and the messages of its import, clear and plan
// commands.
#include "workfiles/DataImport.h"
#include "session/PlanCommands.h"
#include "i18n/Language.h"

namespace veltrana {

// The main window's captions, all applied by the language switch.
struct MainWindowCaptions {
    Text openDataFileButton;
    Text forecastButton;
    Text saveAnalysisButton;
    Text analyseButton;
    Text openAnalysisButton;
    Text clearPlanButton;
    Text smoothingButton;
    Text fileLabel;
    Text currentAnalysisLabel;
    Text allAnalysesLabel;
    Text quantityLabel;
    Text useLastLabel;
    Text openDataFilePopupItem;
    Text trendPopupItem;
    Text arimaPopupItem;
    Text analysePopupItem;
    Text saveAnalysisPopupItem;
    Text forecastPopupItem;
    Text excludeZeroCheck;
    Text window;
    Text languageSwitch;
    // The main menu; "&" marks the letter that opens an item with Alt.
    Text serviceMenu;
    Text methodsMenu;
    Text helpMenuItem;
    Text browserMenuItem;
    Text trendMenuItem;
    Text arimaMenuItem;
    // The analysis list's context menu and the data file's open dialog.
    Text openAnalysisItem;
    Text saveAnalysisItem;
    Text deleteAnalysisItem;
    Text openDataTitle;
    Text openDataFilter;
};
extern const MainWindowCaptions kMainWindowCaptions;

namespace msg {
inline constexpr Text kChooseFile{"Choose a file!", "Файл не выбран"};
inline constexpr Text kLanguageFileNotWritten{
    "Could not write the language file \"enru\": the other windows keep the language they had",
    "Не удалось записать файл языка \"enru\": остальные окна останутся на прежнем языке"};
inline constexpr Text kPlanClosed{"ARIMA is a total method ...", "АРСС - итоговый метод ..."};
inline constexpr Text kPlanClosedByMethod{"Smoothing and Theta close the plan as ARIMA does ...",
                                          "Сглаживание и Тета завершают план, как АРСС ..."};
inline constexpr Text kAlreadyAnalysed{"Analysis is already complete", "Анализ уже произведен"};
inline constexpr Text kPlanFull{"A plan holds at most 9 steps: press \"Clear  ->\" to start a new one",
                                "В плане не более 9 шагов: нажмите \"Сброс  ->\", чтобы начать новый"};
inline constexpr Text kNewAnalysis{"New Analysis", "Новый анализ"};
inline constexpr Text kSavedAs{"The analysis was saved as \"%1\"", "Анализ сохранён под именем \"%1\""};
} // namespace msg

// The status line after an import: empty when every number was read.
struct StatusText {
    std::string text;
    bool error = false;
};
StatusText importStatusText(const ImportResult& result, Language language);

// Text of a refusal of the "Trend"/"ARIMA" commands. dialogOpenText is the command's own
// "close the dialog first" message.
Text addStepRefusalText(AddStepRefusal refusal, const Text& dialogOpenText);

} // namespace veltrana
