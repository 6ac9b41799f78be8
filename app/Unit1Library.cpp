#include "app/Startup.h"
#include "app/Unit1.h"
#include "i18n/LibraryTexts.h"
#include "library/AnalysisLibrary.h"
#include "library/Unit7.h"

using namespace veltrana;

void TForm1::Button3Click() {
    clearStatus();
    if (saveAllowed(state))
        Form7->Show();
    else
        showError(libraryTexts::kNotComplete);
}

void TForm1::Button5Click() {
    clearStatus();
    restoreSeriesList();
    const int index = ListBox2->itemIndex();
    std::optional<std::string> selected;
    if (index >= 0) selected = ListBox2->itemText(index).toStdString();
    const OpenResult r = openAnalysis(state, selected);
    if (r.status != OpenStatus::Opened) {
        showError(QString::fromStdString(libraryTexts::openFailure(r, state.UiLanguage)));
        return;
    }
    Panel3->setCaption(QString::fromStdString(*selected));
    ListBox1->clear();
    Panel2->setCaption(QString::fromStdString(r.dataFile));
    CheckListBox1->loadFromFile(r.dataFile);
    for (size_t i = 0; i < r.planCodes.size(); ++i) {
        const int step = static_cast<int>(i) + 1;
        if (const Text* name = libraryTexts::openedMethodName(r.planCodes[i]))
            addPlanListItems(step, *name);
        else
            ListBox1->addItem(QString::number(step));
    }
}

void TForm1::ListBox2DblClick() {
    Button5Click();
}

// Any character key opens; which key it was does not matter.
void TForm1::ListBox2KeyPress(QChar) {
    Button5Click();
}

void TForm1::N15Click() {
    std::vector<std::string> items;
    for (const QString& item : ListBox2->items())
        items.push_back(item.toStdString());
    const DeleteResult r = deleteAnalysis(items, ListBox2->itemIndex());
    if (r.status == DeleteStatus::NoSelection) {
        showError(libraryTexts::kChooseAnalysis);
        return;
    }
    if (r.status == DeleteStatus::WriteFailed) {
        showError(libraryTexts::kDeleteFailed);
        return;
    }
    ListBox2->clear();
    for (const std::string& name : r.remaining)
        ListBox2->addItem(QString::fromStdString(name));
    clearStatus();
}
