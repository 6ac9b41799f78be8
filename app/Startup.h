#pragma once
// The program's windows, created once at start-up in their designed order and living
// until the process ends.
class QIcon;
class TForm1;
class TForm2;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TForm9;

extern TForm1* Form1;
extern TForm2* Form2; // help
extern TForm5* Form5;
extern TForm6* Form6; // ARIMA
extern TForm7* Form7; // new analysis
extern TForm8* Form8; // web browser
extern TForm9* Form9; // smoothing

// The program's icon in its drawn sizes (the windows use it; the installed theme icon is
// the same drawing).
QIcon programIcon();

// Creates the windows in order (main window first; its creation writes the language
// file the others read) and runs each one's create handler. Only the main window is
// shown by the caller.
void createWindows();
// Destroys them in reverse order.
void destroyWindows();

// Process set-up that must come before the QApplication: the web engine's sandbox is
// turned off only when running as root, where it refuses to start otherwise.
void prepareProcess();

// The application's title, "Veltrana". Only the name is set: an explicit display name
// is appended by the window system to every window title ("Veltrana - ANALYSIS —
// Veltrana").
void setApplicationTitle();
