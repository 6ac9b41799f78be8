#include "app/Unit1.h"

// The smoothing, help and browser windows are shown from here once they exist.
void TForm1::Button7Click() {}
void TForm1::N5Click() {}
void TForm1::N6Click() {}
