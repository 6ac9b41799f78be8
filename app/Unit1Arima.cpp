#include "app/Startup.h"
#include "app/Unit1.h"
#include "i18n/ArimaTexts.h"
#include "model/Unit6.h"

using namespace veltrana;

void TForm1::N3Click() {
    addMethodStep(Form6, kMethodArima, arimaTexts::kCloseDialogFirst, arimaTexts::kMethodName);
}
