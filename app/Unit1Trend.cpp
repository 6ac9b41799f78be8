#include "app/PlanCommands.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "i18n/TrendTexts.h"
#include "model/Unit5.h"

using namespace veltrana;

void TForm1::N2Click() {
    clearStatus();
    // A second step while the dialog is open would get no block of its own.
    const AddStepRefusal refusal = checkAddStep(state, Form5 != nullptr && Form5->Visible());
    if (refusal != AddStepRefusal::None) {
        showError(addStepRefusalText(refusal, trendTexts::kCloseDialogFirst));
        return;
    }
    restoreSeriesList();
    if (startFreshPlanIfPending(state)) {
        ListBox1->clear();
        Panel3->setCaption(QString::fromUtf8(msg::kNewAnalysis.en));
    }
    Form5->Show();
    addPlanListItems(addPlanStep(state, kMethodTrend), trendTexts::kMethodName);
}
