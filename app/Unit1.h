#pragma once
// The main window: saved analyses, the plan, the series with its exclusion ticks, the
// status panel, the forecast controls and the chart. Its handlers gather what the user
// set, call the core and show the outcome; the rules live in the core.
#include "app/AnalysisState.h"
#include "forms/Controls.h"
#include "forms/Dialogs.h"
#include "forms/Form.h"
#include "i18n/Language.h"

#include <memory>

class TForm1 : public forms::TForm {
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    veltrana::AnalysisState state;

    forms::Panel* Panel1;  // status
    forms::Panel* Panel2;  // data file
    forms::Panel* Panel3;  // current analysis
    forms::Panel* Panel4;  // language switch
    forms::Label* Label1;
    forms::Label* Label2;
    forms::Label* Label3;
    forms::Label* Label4;
    forms::Label* Label5;
    forms::ListBox* ListBox1; // plan
    forms::ListBox* ListBox2; // saved analyses
    forms::CheckListBox* CheckListBox1; // series
    forms::CheckListBox* CheckListBox2; // forecast
    forms::Button* Button1;
    forms::Button* Button2;
    forms::Button* Button3;
    forms::Button* Button4;
    forms::Button* Button5;
    forms::Button* Button6;
    forms::Button* Button7;
    forms::CheckBox* CheckBox1;
    forms::CSpinEdit* CSpinEdit1;
    forms::CSpinEdit* CSpinEdit2;
    forms::Image* Image1;
    forms::OpenDialog OpenDialog1;

    // Main menu: "Service" (N4) > "Help" (N5), "Rambler" (N6); "Apply a method" (N1) >
    // "Trend" (N2), "ARIMA" (N3).
    std::unique_ptr<forms::MainMenu> MainMenu1;
    forms::MenuItem* N2;
    forms::MenuItem* N3;
    forms::MenuItem* N5;
    forms::MenuItem* N6;
    // The window's context menu.
    std::unique_ptr<forms::PopupMenu> PopupMenu1;
    forms::MenuItem* N7;
    forms::MenuItem* N8;
    forms::MenuItem* N9;
    forms::MenuItem* N10;
    forms::MenuItem* N11;
    forms::MenuItem* N12;
    // The context menu of the analysis list.
    std::unique_ptr<forms::PopupMenu> PopupMenu2;
    forms::MenuItem* N13; // "Open  Analysis"
    forms::MenuItem* N14; // "Save  New  Analysis"
    forms::MenuItem* N15; // "Delete  Analysis"

    // Create-or-activate: reload "ans", write "enru".
    void FormCreate() override;
    void FormClose() override;

    // Spine commands.
    void Button1Click(); // open a data file
    void Button6Click(); // clear the plan
    void Panel4Click();  // switch the language

    // Method commands (Unit1Trend.cpp, Unit1Arima.cpp).
    void N2Click();
    void N3Click();
    // Run and forecast (Unit1Run.cpp).
    void Button4Click();
    void Button2Click();
    // Library (Unit1Library.cpp).
    void Button3Click();
    void Button5Click();
    void ListBox2DblClick();
    void ListBox2KeyPress(QChar key);
    void N15Click();
    // Secondary windows (Unit1Windows.cpp).
    void Button7Click();
    void N5Click();
    void N6Click();

    // Status panel: empty and aqua; a message in aqua; a refusal in red.
    void clearStatus();
    void showStatus(const QString& text);
    void showStatus(const veltrana::Text& text) { showStatus(tr(text)); }
    void showError(const QString& text);
    void showError(const veltrana::Text& text) { showError(tr(text)); }
    // The text of a pair in the current language.
    QString tr(const veltrana::Text& text) const;

    // The series list back to its full width, the forecast list hidden.
    void restoreSeriesList();
    // Fills the series list with values in the list number format.
    void showSeries(const std::vector<float>& values);
    // Applies the caption table of a language (0 English, 1 Russian).
    void applyCaptions(int language);
    // Appends a plan step's two items to the plan list.
    void addPlanListItems(int step, const veltrana::Text& methodName);
    // The plan list emptied and the current analysis shown as a new one.
    void showNewPlan();
    // The shared body of "Trend" and "ARIMA": guards, a fresh plan when one is pending,
    // the method's dialog shown, the step recorded and listed.
    void addMethodStep(forms::TForm* dialog, int methodCode, const veltrana::Text& closeDialogFirst,
                       const veltrana::Text& methodName);
};

// The decimal separator of the system's regional settings.
char systemDecimalSeparator();
