#include "app/PlanCommands.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "i18n/ArimaTexts.h"
#include "model/Unit6.h"

using namespace veltrana;

void TForm1::N3Click() {
    clearStatus();
    const AddStepRefusal refusal = checkAddStep(state, Form6 != nullptr && Form6->Visible());
    if (refusal != AddStepRefusal::None) {
        showError(addStepRefusalText(refusal, arimaTexts::kCloseDialogFirst));
        return;
    }
    restoreSeriesList();
    if (startFreshPlanIfPending(state)) {
        ListBox1->clear();
        Panel3->setCaption(QString::fromUtf8(msg::kNewAnalysis.en));
    }
    Form6->Show();
    addPlanListItems(addPlanStep(state, kMethodArima), arimaTexts::kMethodName);
}
