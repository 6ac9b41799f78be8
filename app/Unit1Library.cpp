#include "app/Unit1.h"

void TForm1::Button3Click() {}
void TForm1::Button5Click() {}
void TForm1::ListBox2DblClick() {}
void TForm1::ListBox2KeyPress(QChar) {}
void TForm1::N15Click() {}
