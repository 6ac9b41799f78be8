#include "app/Startup.h"
#include "app/Unit1.h"
#include "i18n/TrendTexts.h"
#include "model/Unit5.h"

using namespace veltrana;

void TForm1::N2Click() {
    addMethodStep(Form5, kMethodTrend, trendTexts::kCloseDialogFirst, trendTexts::kMethodName);
}
