#include "model/Unit5.h"

#include "forms/Colors.h"
#include "i18n/TrendTexts.h"

#include <map>
#include <stdexcept>

using namespace forms;
using namespace veltrana;

namespace {
constexpr int kClientWidth = 300;
constexpr int kClientHeight = 228;
constexpr int kSpinLimit = 100000;

void failIfNotWritten(bool written) {
    if (!written) throw std::runtime_error("Could not write \"trendexp.tmp\"");
}
} // namespace

TForm5::TForm5() : TForm(kClientWidth, kClientHeight) {
    QWidget* c = client();
    setColor(clTeal);
    setCursor(Qt::IBeamCursor);

    Panel2 = new Panel(c, 8, 8, 284, 25);
    Panel2->setColor(clLime);
    Panel2->setCursor(Qt::PointingHandCursor);
    Panel2->onClick = [this] { Panel2Click(); };

    Label1 = new Label(c, 16, 44, 200, 16);
    setFontLook(Label1, clWhite, true);
    Label2 = new Label(c, 16, 72, 40, 16);
    setFontLook(Label2, clWhite);
    CSpinEdit1 = new CSpinEdit(c, 56, 68, 73, 22, 1, kSpinLimit, 1);
    Label3 = new Label(c, 152, 72, 28, 16);
    setFontLook(Label3, clWhite);
    CSpinEdit2 = new CSpinEdit(c, 184, 68, 73, 22, 1, kSpinLimit, 1);
    CheckBox1 = new CheckBox(c, 16, 100, 200, 20, QString::fromUtf8(trendTexts::kDoubleTrendCaption));
    setFontLook(CheckBox1, clWhite, true);

    Label6 = new Label(c, 16, 132, 200, 16);
    setFontLook(Label6, clWhite, true);
    Label4 = new Label(c, 16, 160, 40, 16);
    setFontLook(Label4, clWhite);
    Panel1 = new Panel(c, 56, 156, 73, 22, QStringLiteral("1"));
    Panel1->setColor(clAqua);
    Label5 = new Label(c, 152, 160, 28, 16);
    setFontLook(Label5, clWhite);
    CSpinEdit4 = new CSpinEdit(c, 184, 156, 73, 22, 1, kSpinLimit, 1);

    Button2 = new Button(c, 8, 194, 284, 25);
    Button2->onClick = [this] { Button2Click(); };
    applyCaptions();
}

void TForm5::applyCaptions() {
    const std::map<std::string, std::function<void(const QString&)>> set{
        {"Form5", [this](const QString& t) { setCaption(t); }},
        {"Panel2", [this](const QString& t) { Panel2->setCaption(t); }},
        {"Label1", [this](const QString& t) { Label1->setCaption(t); }},
        {"Label2", [this](const QString& t) { Label2->setCaption(t); }},
        {"Label3", [this](const QString& t) { Label3->setCaption(t); }},
        {"Label4", [this](const QString& t) { Label4->setCaption(t); }},
        {"Label5", [this](const QString& t) { Label5->setCaption(t); }},
        {"Label6", [this](const QString& t) { Label6->setCaption(t); }},
        {"Button2", [this](const QString& t) { Button2->setCaption(t); }},
    };
    int count = 0;
    const CaptionRow* rows = trendTexts::dialogCaptions(&count);
    for (int i = 0; i < count; ++i)
        set.at(rows[i].control)(QString::fromUtf8(rows[i].text.pick(languageFlag)));
}

TrendDialogInput TForm5::controls() {
    return {CSpinEdit1->Value(), CSpinEdit2->Value(), CSpinEdit4->Value(), CheckBox1->Checked()};
}

void TForm5::FormCreate() {
    languageFlag = readLanguageFile(languageFlag);
    applyCaptions();
    tiling.restart();
    const int n = tiling.seriesLength();
    Panel1->setCaption(QStringLiteral("1"));
    // Values before limits: a value is clamped by the limits of the last activation.
    CSpinEdit1->setValue(1);
    CSpinEdit2->setValue(n);
    CSpinEdit4->setValue(n);
    CSpinEdit1->setMaxValue(n);
    CSpinEdit2->setMaxValue(n);
    CSpinEdit4->setMaxValue(n);
    CSpinEdit4->setMinValue(1);
    CheckBox1->setChecked(false);
}

void TForm5::Panel2Click() {
    tiling.rereadSeriesLength();
    const int n = tiling.seriesLength();
    CSpinEdit2->setValue(n);
    CSpinEdit4->setValue(n);
    CSpinEdit1->setMaxValue(n);
    CSpinEdit2->setMaxValue(n);
    CSpinEdit4->setMaxValue(n);
}

void TForm5::Button2Click() {
    bool written = true;
    if (tiling.addInterval(controls(), &written) == TrendTiling::AddResult::CloseDialog) {
        Close();
        return;
    }
    const int next = tiling.nextSeparationStart();
    const int n = tiling.seriesLength();
    Panel1->setCaption(QString::number(next));
    CSpinEdit4->setMinValue(next);
    CSpinEdit1->setValue(next);
    CSpinEdit2->setValue(n);
    CSpinEdit4->setValue(n);
    failIfNotWritten(written);
}

void TForm5::FormClose() {
    failIfNotWritten(tiling.close(controls()));
}
