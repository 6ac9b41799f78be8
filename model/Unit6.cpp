#include "model/Unit6.h"

#include "forms/Colors.h"
#include "i18n/ArimaTexts.h"

#include <stdexcept>
#include <utility>

using namespace forms;
using namespace veltrana;

namespace {
constexpr int kClientWidth = 360;
constexpr int kClientHeight = 250;
constexpr int kDesignedCountLimit = 10000;

void failIfNotWritten(bool written) {
    if (!written) throw std::runtime_error("Could not write \"arma.tmp\"");
}

Panel* presetPanel(QWidget* parent, int left, const QColor& color) {
    auto* p = new Panel(parent, left, 172, 104, 25);
    p->setColor(color);
    p->setCursor(Qt::PointingHandCursor);
    return p;
}
} // namespace

TForm6::TForm6() : TForm(kClientWidth, kClientHeight) {
    QWidget* c = client();
    setColor(clTeal);

    Label1 = navyLabel(c, 16, 20, 104, 16);
    CSpinEdit1 = new CSpinEdit(c, 124, 16, 73, 22, 1, kDesignedCountLimit, 1);
    Label2 = navyLabel(c, 206, 20, 140, 16);
    Label3 = navyLabel(c, 16, 56, 200, 16);
    CSpinEdit2 = new CSpinEdit(c, 252, 52, 57, 22, 0, kMaxDifferencing, 1);
    Label4 = navyLabel(c, 16, 88, 200, 16);
    CSpinEdit3 = new CSpinEdit(c, 252, 84, 57, 22, 0, kMaxArimaOrder, 7);
    Label5 = navyLabel(c, 16, 120, 200, 16);
    CSpinEdit4 = new CSpinEdit(c, 252, 116, 57, 22, 0, kMaxArimaOrder, 1);

    Label6 = navyLabel(c, 16, 152, 200, 16);
    Panel1 = presetPanel(c, 16, clRed);
    Panel1->onClick = [this] { FormCreate(); };
    Panel2 = presetPanel(c, 128, clYellow);
    Panel2->onClick = [this] { Panel2Click(); };
    Panel3 = presetPanel(c, 240, clGreen);
    Panel3->onClick = [this] { Panel3Click(); };

    Button1 = new Button(c, 16, 208, 328, 33, QStringLiteral("O. K."));
    setFontLook(Button1, clBlack, true, false, false, 18);
    Button1->onClick = [this] { Button1Click(); };

    CheckBox1 = new CheckBox(c, 16, 250, 150, 17, QStringLiteral("Exclude Zero Data"));
    CheckBox1->setVisible(false);

    const std::pair<QWidget*, const char*> names[] = {
        {Label1, "Label1"}, {Label2, "Label2"}, {Label3, "Label3"}, {Label4, "Label4"}, {Label5, "Label5"},
        {Label6, "Label6"}, {Panel1, "Panel1"}, {Panel2, "Panel2"}, {Panel3, "Panel3"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QString::fromUtf8(name));
    applyCaptions();
}

// Every captioned control is named as designed, so a table row finds it by name.
void TForm6::applyCaptions() {
    int count = 0;
    const CaptionRow* rows = arimaTexts::dialogCaptions(&count);
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(rows[i].control);
        const QString text = QString::fromUtf8(rows[i].text.pick(languageFlag));
        if (name == QLatin1String("Form6"))
            setCaption(text);
        else if (auto* label = findChild<Label*>(name))
            label->setCaption(text);
        else if (auto* panel = findChild<Panel*>(name))
            panel->setCaption(text);
    }
}

// The values first, then the count's upper limit: the count is clamped by the limit
// the previous initialisation left.
void TForm6::applyPreset(ArimaPreset preset) {
    const ArimaOrders o = presetOrders(preset);
    const int n = dialog.seriesLength();
    CSpinEdit1->setValue(n);
    CSpinEdit2->setValue(o.d);
    CSpinEdit3->setValue(o.p);
    CSpinEdit4->setValue(o.q);
    CSpinEdit1->setMaxValue(n);
}

ArimaSettings TForm6::record() {
    return dialogSettings(CSpinEdit1->Value(), CSpinEdit2->Value(), CSpinEdit3->Value(), CSpinEdit4->Value());
}

void TForm6::FormCreate() {
    dialog.initialise();
    languageFlag = readLanguageFile(languageFlag);
    applyCaptions();
    applyPreset(ArimaPreset::Variant1);
}

void TForm6::Panel2Click() {
    dialog.rereadSeriesLength();
    applyPreset(ArimaPreset::Variant2);
}

void TForm6::Panel3Click() {
    dialog.rereadSeriesLength();
    applyPreset(ArimaPreset::Variant3);
}

void TForm6::Button1Click() {
    failIfNotWritten(dialog.okClicked(record()));
    Close();
}

void TForm6::FormClose() {
    failIfNotWritten(dialog.closed(record()));
}
