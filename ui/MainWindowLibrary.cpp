/*
 * Opens, lists and deletes saved analyses and starts the saving of one. The work on the stored
 * analyses is left to library functions that return a status, which the handlers turn into list
 * contents or a message. Opening also refills the plan, the series and the chart from the result.
 */
#include "ui/MainWindow.h"
#include "ui/Startup.h"
#include "workfiles/AnalysisLibrary.h"
#include "workfiles/DataImport.h"
#include "session/LibraryTexts.h"
#include "ui/SaveAnalysisDialog.h"

using namespace veltrana;

// Only shows the dialog; analysisSaved takes over the name once the dialog has saved.
void MainWindow::saveAnalysis() {
    clearStatus();
    if (saveAllowed(state))
        saveAnalysisDialog->Show();
    else
        showError(libraryTexts::kNotComplete);
}

void MainWindow::openAnalysis() {
    clearStatus();
    // Done before the outcome is known, so a refused opening also hides the forecast list.
    restoreSeriesList();
    // A negative index means no selection and leaves `selected` empty. The caption below
    // dereferences it, which relies on Opened being returned only for a selected name.
    const int index = analysesList->itemIndex();
    std::optional<std::string> selected;
    if (index >= 0) selected = analysesList->itemText(index).toStdString();
    const OpenResult r = veltrana::openAnalysis(state, selected);
    if (r.status != OpenStatus::Opened) {
        showError(QString::fromStdString(libraryTexts::openFailure(r, state.UiLanguage)));
        return;
    }
    // From here on the opening has succeeded; a refusal returns earlier and leaves the plan and
    // series lists as they were.
    forgetForecast();
    analysisIsNew = false;
    analysisNamePanel->setCaption(QString::fromStdString(*selected));
    planList->clear();
    fileNamePanel->setCaption(QString::fromStdString(r.dataFile));
    // A table shows its values, not its lines.
    if (fileExists(r.dataFile)) showSeriesItems(dataFileLines(r.dataFile));
    else seriesList->clear();
    // Codes count from 0 and steps from 1, so the first code is listed as step 1.
    for (size_t i = 0; i < r.planCodes.size(); ++i) {
        const int step = static_cast<int>(i) + 1;
        if (const Text* name = libraryTexts::openedMethodName(r.planCodes[i]))
            addPlanListItems(step, *name);
        else
            planList->addItem(QString::number(step));
    }
    updatePlannedModel();
    restartChart();
}

namespace {
QStringList listItems(const std::vector<std::string>& names) {
    QStringList items;
    for (const std::string& name : names)
        items << QString::fromStdString(name);
    return items;
}
} // namespace

// The list is replaced even when reading failed, so it shows whatever names were returned beside
// the error.
void MainWindow::reloadAnalysesList() {
    const AnalysisList list = readAnalysisList();
    analysesList->replaceItems(listItems(list.names));
    if (!list.readable)
        showError(QString::fromStdString(libraryTexts::listUnreadable(list.fault, state.UiLanguage)));
}

void MainWindow::deleteAnalysis() {
    // Taken from the list itself, so the selected row is also the index into `items`.
    std::vector<std::string> items;
    for (const QString& item : analysesList->items())
        items.push_back(item.toStdString());
    const int index = analysesList->itemIndex();
    // Deleting cannot be undone: ask first. No changes nothing, the message included.
    if (index >= 0) {
        const std::string name = items[static_cast<size_t>(index)];
        const QString question =
            QString::fromStdString(fillText(libraryTexts::kDeleteQuestion, state.UiLanguage, {name}));
        if (forms::dialogs().ask(caption(), question, tr(libraryTexts::kYes), tr(libraryTexts::kNo)) !=
            forms::Answer::Yes)
            return;
    }
    const DeleteResult r = veltrana::deleteAnalysis(items, index);
    if (r.status == DeleteStatus::NoSelection) {
        showError(libraryTexts::kChooseAnalysis);
        return;
    }
    if (r.status == DeleteStatus::WriteFailed) {
        showError(QString::fromStdString(libraryTexts::deleteFailure(r.fault, state.UiLanguage)));
        return;
    }
    // Reached only after a successful deletion; when the write fails, the rows stay as they were.
    analysesList->replaceItems(listItems(r.remaining));
    clearStatus();
}
