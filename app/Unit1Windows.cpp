#include "app/Startup.h"
#include "app/Unit1.h"
#include "smoothing/Unit9.h"
#include "web/Unit2.h"
#include "web/Unit8.h"

// "Help", "Rambler" and "Generate  Smoothing  Data" only show their window.
void TForm1::Button7Click() {
    Form9->Show();
}
void TForm1::N5Click() {
    Form2->Show();
}
void TForm1::N6Click() {
    Form8->Show();
}
