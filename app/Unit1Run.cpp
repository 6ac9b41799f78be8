#include "app/Unit1.h"

void TForm1::Button4Click() {}
void TForm1::Button2Click() {}
