#include "smoothing/Unit9.h"

#include "forms/Colors.h"
#include "i18n/SmoothingTexts.h"
#include "i18n/UiText.h"

using namespace forms;
using namespace veltrana;

namespace {
constexpr int kClientWidth = 305;
constexpr int kClientHeight = 197;

const Text kTitle{"Veltrana - SMOOTHING", "Велтрана - СГЛАЖИВАНИЕ"};
const Text kStep{"Step:", "Шаг:"};
const Text kTotaliseEvery{"Totalise every", "Суммировать по"};
const Text kNumbers{"numbers.", "наблюдений."};
const Text kChooseSource{"Choose Source Data", "Выбрать исходные данные"};
const Text kSaveAs{"Save as", "Сохранить как"};

} // namespace

TForm9::TForm9() : TForm(kClientWidth, kClientHeight) {
    QWidget* c = client();
    setColor(clTeal);
    Button1 = new Button(c, 16, 16, 273, 25);
    Label2 = navyLabel(c, 16, 64, 100, 13);
    CSpinEdit1 = new CSpinEdit(c, 136, 60, 65, 22, 1, 10000, 1);
    Label3 = navyLabel(c, 208, 64, 90, 13);
    Label1 = navyLabel(c, 16, 100, 100, 13);
    CSpinEdit2 = new CSpinEdit(c, 136, 96, 65, 22, 1, 10000, 1);
    Button2 = new Button(c, 16, 132, 273, 25);
    Panel1 = new Panel(c, 0, 172, kClientWidth, 25);
    Panel1->setColor(clAqua);
    Panel1->setLowered(true);

    // The dialogs read the same in both languages.
    OpenDialog1.setTitle(QStringLiteral("ИСХОДНЫЕ ДАННЫЕ"));
    OpenDialog1.setFilter(QStringLiteral("Текстовые файлы, *.txt|*.txt|Все файлы|*.*"));
    OpenDialog1.setDefaultExt(QStringLiteral("*.txt"));
    SaveDialog1.setTitle(QStringLiteral("СОХРАНИТЬ СГЛАЖЕННЫЙ РЯД"));
    SaveDialog1.setFilter(QStringLiteral("Текстовые файлы, *.txt|*.txt"));
    SaveDialog1.setDefaultExt(QStringLiteral("*.txt"));

    Button1->onClick = [this] { Button1Click(); };
    Button2->onClick = [this] { Button2Click(); };
    applyCaptions();
}

void TForm9::applyCaptions() {
    setCaption(uiText(kTitle, m_language));
    Label1->setCaption(uiText(kStep, m_language));
    Label2->setCaption(uiText(kTotaliseEvery, m_language));
    Label3->setCaption(uiText(kNumbers, m_language));
    Button1->setCaption(uiText(kChooseSource, m_language));
    Button2->setCaption(uiText(kSaveAs, m_language));
}

void TForm9::showStatus(const QString& text, bool error) {
    Panel1->setCaption(text);
    Panel1->setColor(error ? clRed : clAqua);
}

void TForm9::FormCreate() {
    m_totaliser.forgetChoice();
    Panel1->setColor(clAqua);
    m_language = readLanguageFile(m_language);
    applyCaptions();
}

void TForm9::FormClose() {
    m_totaliser.forgetChoice();
}

void TForm9::Button1Click() {
    OpenDialog1.setFileName(QString());
    const QString chosen = OpenDialog1.Execute() ? OpenDialog1.fileName() : QString();
    const ChooseStatus status = m_totaliser.choose(chosen.toStdString());
    if (status == ChooseStatus::NoFile) {
        showStatus(uiText(smoothingTexts::kChooseFile, m_language), true);
        return;
    }
    showStatus(QString::fromStdString(smoothingTexts::readStatus(status, m_totaliser.count(), m_language)),
               status != ChooseStatus::Read);
}

void TForm9::Button2Click() {
    const int k = CSpinEdit1->Value();
    const int s = CSpinEdit2->Value();
    switch (m_totaliser.check(k, s)) {
    case SaveCheck::NoFile: showStatus(uiText(smoothingTexts::kChooseFile, m_language), true); return;
    case SaveCheck::TooLarge: Panel1->setColor(clRed); return; // the count stays on show
    case SaveCheck::Ready: break;
    }
    const std::vector<float> sums = m_totaliser.sums(k, s);
    if (!SaveDialog1.Execute()) return;
    const std::string path = SaveDialog1.fileName().toStdString();
    if (!writeTotals(path, sums))
        showStatus(QString::fromStdString(smoothingTexts::writeFailed(path, m_language)), true);
}
