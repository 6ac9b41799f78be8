#include "library/Unit7.h"

#include "forms/Colors.h"
#include "i18n/LibraryTexts.h"
#include "library/AnalysisLibrary.h"

using namespace forms;
using namespace veltrana;

namespace {
// The designed window is 343 x 139 with its frame and caption.
constexpr int kClientWidth = 335;
constexpr int kClientHeight = 108;

constexpr Text kCaption{"Veltrana - NEW ANALYSIS", "Велтрана - НОВЫЙ АНАЛИЗ"};
constexpr Text kPrompt{"Enter a name of the analysis", "Введите имя анализа"};
constexpr Text kSave{"Save", "Сохранить"};
constexpr Text kClear{"Clear", "Сброс"};
constexpr Text kQuestion{"Such analysis already exists. Overwrite it?", "Такой анализ уже есть. Переписать?"};
constexpr Text kYes{"Yes", "Сохранить"};
constexpr Text kNo{"No", "Сброс"};
} // namespace

TForm7::TForm7() : TForm(kClientWidth, kClientHeight) {
    QWidget* c = client();
    setColor(clTeal);
    setCaption(QString::fromUtf8(kCaption.en));

    Label1 = new Label(c, 40, 8, 162, 13, QString::fromUtf8(kPrompt.en));
    setFontLook(Label1, clNavy, true);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->fitText();
    Edit1 = new Edit(c, 40, 32, 257, 21);
    Edit1->setMaxLength(kMaxAnalysisNameLength);
    Button2 = new Button(c, 56, 72, 73, 17, QString::fromUtf8(kClear.en));
    Button1 = new Button(c, 208, 72, 73, 17, QString::fromUtf8(kSave.en));

    Edit1->onClick = [this] { Edit1Click(); };
    Button1->onClick = [this] { Button1Click(); };
    Button2->onClick = [this] { FormCreate(); };
}

void TForm7::setPrompt(const QString& text) {
    Label1->setCaption(text);
}

void TForm7::showNormalCaptions() {
    setPrompt(QString::fromUtf8(kPrompt.pick(dialogLanguage)));
    Button1->setCaption(QString::fromUtf8(kSave.pick(dialogLanguage)));
    Button2->setCaption(QString::fromUtf8(kClear.pick(dialogLanguage)));
    setBackground(Edit1, clWhite);
}

void TForm7::showQuestion() {
    setPrompt(QString::fromUtf8(kQuestion.pick(dialogLanguage)));
    Button1->setCaption(QString::fromUtf8(kYes.pick(dialogLanguage)));
    Button2->setCaption(QString::fromUtf8(kNo.pick(dialogLanguage)));
    setBackground(Edit1, clRed);
}

void TForm7::FormCreate() {
    dialogLanguage = readLanguageFile(dialogLanguage);
    setCaption(QString::fromUtf8(kCaption.pick(dialogLanguage)));
    showNormalCaptions();
    saveState = kSaveIdle;
    Edit1->clear();
}

void TForm7::Edit1Click() {
    showNormalCaptions();
    saveState = kSaveIdle;
}

void TForm7::Button1Click() {
    const SaveClickResult r = saveClick(saveState, Edit1->Text().toStdString());
    switch (r.outcome) {
    case SaveClickOutcome::Saved: Close(); break;
    case SaveClickOutcome::AskOverwrite: showQuestion(); break;
    case SaveClickOutcome::EmptyName: setPrompt(Label1->caption() + QStringLiteral(" !")); break;
    case SaveClickOutcome::RefusedName:
        showNormalCaptions();
        setPrompt(QString::fromUtf8(libraryTexts::nameRefusal(r.nameCheck)->pick(dialogLanguage)));
        setBackground(Edit1, clRed);
        break;
    case SaveClickOutcome::WriteFailed:
        setPrompt(QString::fromUtf8(libraryTexts::kSaveFailed.pick(dialogLanguage)));
        break;
    }
}
