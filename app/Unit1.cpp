#include "app/Unit1.h"

#include "app/DataImport.h"
#include "common/NumberFormat.h"
#include "forms/Colors.h"
#include "forms/Dispatch.h"
#include "i18n/MainWindowTexts.h"

#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <map>

using namespace forms;
using namespace veltrana;

namespace {
// The designed window is 812 x 612 with its frame, caption and main menu.
constexpr int kClientWidth = 804;
constexpr int kClientHeight = 560;
constexpr int kSeriesListWidth = 257;

ListBox* greenList(ListBox* list, int itemHeight) {
    setBackground(list, clGreen);
    list->setItemHeight(itemHeight);
    return list;
}

Panel* aquaPanel(QWidget* parent, int x, int y, int w, int h, const char* caption) {
    auto* p = new Panel(parent, x, y, w, h, QString::fromUtf8(caption));
    p->setColor(clAqua);
    p->setLowered(true);
    return p;
}
} // namespace

char systemDecimalSeparator() {
    const QString sep = QLocale::system().decimalPoint();
    return sep.isEmpty() ? '.' : sep.at(0).toLatin1() ? sep.at(0).toLatin1() : '.';
}

TForm1::TForm1() : TForm(kClientWidth, kClientHeight) {
    QWidget* c = client();
    setColor(clTeal);
    setCaption(QStringLiteral("Veltrana - ANALYSIS"));

    Panel4 = new Panel(c, 616, 0, 161, 17, QStringLiteral("Switch to Russian version"));
    Panel4->setColor(clOlive);
    setFontLook(Panel4, clNavy, true, false, true);
    Panel4->setCursor(Qt::PointingHandCursor);
    Panel4->onClick = [this] { Panel4Click(); };

    Label3 = navyLabel(c, 8, 32, 77, 13, QStringLiteral("All  Analyses:"));
    Label2 = navyLabel(c, 184, 32, 100, 13, QStringLiteral("Current  Analysis:"));
    Label1 = navyLabel(c, 424, 32, 25, 13, QStringLiteral("File:"));

    ListBox2 = greenList(new ListBox(c, 8, 56, 105, 297), 16);
    setFontLook(ListBox2, clWhite, true, true, false, 13);
    Panel3 = aquaPanel(c, 184, 56, 169, 25, "New Analysis");
    Panel2 = aquaPanel(c, 424, 56, 353, 25, "");
    Button3 = new Button(c, 192, 88, 153, 17, QStringLiteral("Save  New  Analysis"));
    Button1 = new Button(c, 432, 88, 241, 17, QStringLiteral("Open  Data  File"));
    Button6 = new Button(c, 120, 120, 57, 25, QStringLiteral("Clear  ->"));
    Button5 = new Button(c, 120, 168, 59, 65, QStringLiteral("=Open=>"));
    Button5->setVisible(false);
    ListBox1 = greenList(new ListBox(c, 184, 112, 169, 209), 13);
    CheckListBox1 = static_cast<CheckListBox*>(greenList(new CheckListBox(c, 424, 112, 257, 417), 13));
    CheckListBox2 = static_cast<CheckListBox*>(greenList(new CheckListBox(c, 584, 112, 100, 417), 13));
    CheckListBox2->setVisible(false);
    Button2 = new Button(c, 704, 208, 75, 25, QStringLiteral("Forecast !"));
    Label4 = navyLabel(c, 688, 264, 52, 13, QStringLiteral("Quantity:"));
    CSpinEdit1 = new CSpinEdit(c, 720, 296, 49, 22, 1, 1000, 31);
    Button4 = new Button(c, 192, 328, 153, 25, QStringLiteral("Analyse !"));
    Label5 = navyLabel(c, 688, 352, 108, 13, QStringLiteral("Use Last Numbers:"));
    CheckBox1 = new CheckBox(c, 184, 360, 169, 25, QStringLiteral("    Exclude Zero Data"));
    setFontLook(CheckBox1, clWhite, true);
    CSpinEdit2 = new CSpinEdit(c, 720, 384, 49, 22, 1, 1000, 1);
    Panel1 = aquaPanel(c, 8, 392, 345, 25, "");
    Image1 = new Image(c, 8, 432, 353, 121);
    Button7 = new Button(c, 432, 536, 241, 17, QStringLiteral("Generate  Smoothing  Data"));

    OpenDialog1.setTitle(QStringLiteral("ИМПОРТ РЯДА"));
    OpenDialog1.setFilter(QStringLiteral("Текстовые файлы, *.txt|*.txt|Все файлы|*.*"));
    OpenDialog1.setDefaultExt(QStringLiteral("*.txt"));

    Button1->onClick = [this] { Button1Click(); };
    Button2->onClick = [this] { Button2Click(); };
    Button3->onClick = [this] { Button3Click(); };
    Button4->onClick = [this] { Button4Click(); };
    Button5->onClick = [this] { Button5Click(); };
    Button6->onClick = [this] { Button6Click(); };
    Button7->onClick = [this] { Button7Click(); };
    ListBox2->onDblClick = [this] { ListBox2DblClick(); };
    ListBox2->onKeyPress = [this](QChar k) { ListBox2KeyPress(k); };

    MainMenu1 = std::make_unique<MainMenu>(this);
    QMenu* service = MainMenu1->addMenu(QStringLiteral("Service"));
    N5 = MainMenu1->addItem(service, QStringLiteral("Help"));
    N6 = MainMenu1->addItem(service, QStringLiteral("Rambler"));
    QMenu* methods = MainMenu1->addMenu(QStringLiteral("Apply a method"));
    N2 = MainMenu1->addItem(methods, QStringLiteral("Trend"));
    N3 = MainMenu1->addItem(methods, QStringLiteral("ARIMA"));
    N2->onClick = [this] { N2Click(); };
    N3->onClick = [this] { N3Click(); };
    N5->onClick = [this] { N5Click(); };
    N6->onClick = [this] { N6Click(); };

    PopupMenu1 = std::make_unique<PopupMenu>(this);
    N7 = PopupMenu1->addItem(QStringLiteral("Open Data File"));
    N8 = PopupMenu1->addItem(QStringLiteral("Trend"));
    N9 = PopupMenu1->addItem(QStringLiteral("ARIMA"));
    N10 = PopupMenu1->addItem(QStringLiteral("Analyse"));
    N11 = PopupMenu1->addItem(QStringLiteral("Save New Analysis"));
    N12 = PopupMenu1->addItem(QStringLiteral("Forecast"));
    N7->onClick = [this] { Button1Click(); };
    N8->onClick = [this] { N2Click(); };
    N9->onClick = [this] { N3Click(); };
    N10->onClick = [this] { Button4Click(); };
    N11->onClick = [this] { Button3Click(); };
    N12->onClick = [this] { Button2Click(); };
    PopupMenu1->attachTo(c);

    PopupMenu2 = std::make_unique<PopupMenu>(this);
    N13 = PopupMenu2->addItem(QStringLiteral("Open  Analysis"));
    N14 = PopupMenu2->addItem(QStringLiteral("Save  New  Analysis"));
    N15 = PopupMenu2->addItem(QStringLiteral("Delete  Analysis"));
    N13->onClick = [this] { Button5Click(); };
    N14->onClick = [this] { Button3Click(); };
    N15->onClick = [this] { N15Click(); };
    PopupMenu2->attachTo(ListBox2);

    // Creation: the state's defaults, English, the saved analyses, then create-or-activate.
    state.setCreationDefaults();
    state.UiLanguage = kEnglish;
    Panel4->setCaption(QStringLiteral("Switch to Russian version"));
    ListBox2->loadFromFile(files::kAnalysisList);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    ListBox2->loadFromFile(files::kAnalysisList);
    writeLanguageFile(state.UiLanguage);
}

void TForm1::FormClose() { QApplication::quit(); }

QString TForm1::tr(const Text& text) const { return QString::fromUtf8(text.pick(state.UiLanguage)); }

void TForm1::clearStatus() {
    Panel1->setCaption(QString());
    Panel1->setColor(clAqua);
}

void TForm1::showStatus(const QString& text) {
    Panel1->setCaption(text);
    Panel1->setColor(clAqua);
}

void TForm1::showError(const QString& text) {
    Panel1->setCaption(text);
    Panel1->setColor(clRed);
}

void TForm1::restoreSeriesList() {
    CheckListBox1->setWidth(kSeriesListWidth);
    CheckListBox2->setVisible(false);
}

void TForm1::showSeries(const std::vector<float>& values) {
    const char sep = systemDecimalSeparator();
    CheckListBox1->setUpdatesEnabled(false);
    CheckListBox1->clear();
    for (float v : values)
        CheckListBox1->addItem(QString::fromStdString(formatListNumber(static_cast<double>(v), sep)));
    CheckListBox1->setUpdatesEnabled(true);
}

void TForm1::addPlanListItems(int step, const Text& methodName) {
    ListBox1->addItem(QString::number(step));
    ListBox1->addItem(tr(methodName));
}

void TForm1::showNewPlan() {
    ListBox1->clear();
    Panel3->setCaption(QString::fromUtf8(msg::kNewAnalysis.en));
}

void TForm1::addMethodStep(TForm* dialog, int methodCode, const Text& closeDialogFirst,
                           const Text& methodName) {
    clearStatus();
    // A second step while the dialog is open would get no record of its own.
    const AddStepRefusal refusal = checkAddStep(state, dialog && dialog->Visible());
    if (refusal != AddStepRefusal::None) {
        showError(addStepRefusalText(refusal, closeDialogFirst));
        return;
    }
    restoreSeriesList();
    if (startFreshPlanIfPending(state)) showNewPlan();
    if (dialog) dialog->Show(); // its activation initialises it before the step is counted
    addPlanListItems(addPlanStep(state, methodCode), methodName);
}

void TForm1::applyCaptions(int language) {
    const std::map<std::string, std::function<void(const QString&)>> setters = {
        {"Button1", [this](const QString& t) { Button1->setCaption(t); }},
        {"Button2", [this](const QString& t) { Button2->setCaption(t); }},
        {"Button3", [this](const QString& t) { Button3->setCaption(t); }},
        {"Button4", [this](const QString& t) { Button4->setCaption(t); }},
        {"Button5", [this](const QString& t) { Button5->setCaption(t); }},
        {"Button6", [this](const QString& t) { Button6->setCaption(t); }},
        {"Button7", [this](const QString& t) { Button7->setCaption(t); }},
        {"Label1", [this](const QString& t) { Label1->setCaption(t); }},
        {"Label2", [this](const QString& t) { Label2->setCaption(t); }},
        {"Label3", [this](const QString& t) { Label3->setCaption(t); }},
        {"Label4", [this](const QString& t) { Label4->setCaption(t); }},
        {"Label5", [this](const QString& t) { Label5->setCaption(t); }},
        {"N7", [this](const QString& t) { N7->setCaption(t); }},
        {"N8", [this](const QString& t) { N8->setCaption(t); }},
        {"N9", [this](const QString& t) { N9->setCaption(t); }},
        {"N10", [this](const QString& t) { N10->setCaption(t); }},
        {"N11", [this](const QString& t) { N11->setCaption(t); }},
        {"N12", [this](const QString& t) { N12->setCaption(t); }},
        {"CheckBox1", [this](const QString& t) { CheckBox1->setCaption(t); }},
        {"Form1", [this](const QString& t) { setCaption(t); }},
        {"Panel4", [this](const QString& t) { Panel4->setCaption(t); }},
    };
    int n = 0;
    const CaptionRow* rows = mainWindowCaptions(&n);
    for (int i = 0; i < n; ++i) {
        auto it = setters.find(rows[i].control);
        if (it != setters.end()) it->second(QString::fromUtf8(rows[i].text.pick(language)));
    }
}

void TForm1::Button1Click() {
    clearStatus();
    restoreSeriesList();
    OpenDialog1.setFileName(QString());
    const QString chosen = OpenDialog1.Execute() ? OpenDialog1.fileName() : QString();
    ImportResult r = importDataFile(state, chosen.toStdString());
    if (r.status == ImportStatus::NoFile) {
        showError(msg::kChooseFile);
        return;
    }
    showNewPlan();
    Panel2->setCaption(chosen);
    showSeries(r.series.values);
    StatusText note = importStatusText(r, state.UiLanguage);
    if (!note.text.empty()) showStatus(QString::fromStdString(note.text));
}

void TForm1::Button6Click() {
    clearStatus();
    if (!clearPlan(state)) return;
    showNewPlan();
}

void TForm1::Panel4Click() {
    const int next = state.UiLanguage == kEnglish ? kRussian : kEnglish;
    applyCaptions(next);
    state.UiLanguage = next;
    writeLanguageFile(state.UiLanguage);
}
