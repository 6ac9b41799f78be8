#include "ui/SaveAnalysisDialog.h"

#include "ui/forms/Colors.h"
#include "workfiles/AnalysisLibrary.h"
#include "session/LibraryTexts.h"
#include "workfiles/LanguageFile.h"

using namespace forms;
using namespace veltrana;

namespace {
// The window is 343 x 139 with its frame and caption.
constexpr int kClientWidth = 335;
constexpr int kClientHeight = 108;

// The new-analysis dialog's captions: the normal ones and those of the overwrite question.
struct Captions {
    Text window;
    Text prompt;
    Text save;
    Text clear;
    Text question;
    Text yes;
    Text no;
};
const Captions kCaptions{
    .window = {"Veltrana - NEW ANALYSIS", "Велтрана - НОВЫЙ АНАЛИЗ"},
    .prompt = {"Enter a name of the analysis", "Введите имя анализа"},
    .save = {"Save", "Сохранить"},
    .clear = {"Clear", "Сброс"},
    .question = {"Such analysis already exists. Overwrite it?", "Такой анализ уже есть. Переписать?"},
    .yes = {"Yes", "Сохранить"},
    .no = {"No", "Сброс"},
};
} // namespace

SaveAnalysisDialog::SaveAnalysisDialog() : Form(kClientWidth, kClientHeight) {
    QWidget* c = client();
    setColor(clTeal);
    setCaption(QString::fromUtf8(kCaptions.window.en));

    promptLabel = new Label(c, 40, 8, 162, 13, QString::fromUtf8(kCaptions.prompt.en));
    setFontLook(promptLabel, clNavy, true);
    promptLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    promptLabel->fitText();
    nameEdit = new Edit(c, 40, 32, 257, 21);
    clearButton = new Button(c, 56, 72, 73, 17, QString::fromUtf8(kCaptions.clear.en));
    saveButton = new Button(c, 208, 72, 73, 17, QString::fromUtf8(kCaptions.save.en));

    // The name rule counts characters, not the field's UTF-16 units: the limit is kept by
    // keepNameWithinLimit, which says when it cut what was typed.
    // A name typed anew is a new request: no question or empty-name prompt stays pending,
    // so an existing name typed after the empty-name prompt still gets the question.
    QObject::connect(nameEdit, &QLineEdit::textEdited, nameEdit, [this] {
        startEditingName();
        keepNameWithinLimit();
    });
    // Enter in the field is "Save"; at the overwrite question it is "No", so a key
    // pressed twice never overwrites an analysis.
    QObject::connect(nameEdit, &QLineEdit::returnPressed, saveButton, [this] {
        (questionShown ? clearButton : saveButton)->Click();
    });
    nameEdit->onClick = [this] { startEditingName(); };
    saveButton->onClick = [this] { save(); };
    clearButton->onClick = [this] { onActivated(); };
}

void SaveAnalysisDialog::setPrompt(const QString& text) {
    promptLabel->setCaption(text);
}

void SaveAnalysisDialog::showNormalCaptions() {
    questionShown = false;
    setPrompt(QString::fromUtf8(kCaptions.prompt.pick(dialogLanguage)));
    saveButton->setCaption(QString::fromUtf8(kCaptions.save.pick(dialogLanguage)));
    clearButton->setCaption(QString::fromUtf8(kCaptions.clear.pick(dialogLanguage)));
    setBackground(nameEdit, clWhite);
}

void SaveAnalysisDialog::showQuestion() {
    questionShown = true;
    setPrompt(QString::fromUtf8(kCaptions.question.pick(dialogLanguage)));
    saveButton->setCaption(QString::fromUtf8(kCaptions.yes.pick(dialogLanguage)));
    clearButton->setCaption(QString::fromUtf8(kCaptions.no.pick(dialogLanguage)));
    setBackground(nameEdit, clRed);
}

void SaveAnalysisDialog::onActivated() {
    dialogLanguage = interfaceLanguage().current();
    setCaption(QString::fromUtf8(kCaptions.window.pick(dialogLanguage)));
    showNormalCaptions();
    saveState = kSaveIdle;
    nameEdit->clear();
    nameEdit->setFocus(Qt::OtherFocusReason);
}

void SaveAnalysisDialog::keepNameWithinLimit() {
    const QList<uint> characters = nameEdit->text().toUcs4();
    if (characters.size() <= kMaxAnalysisNameLength) return;
    const int cursor = std::min(nameEdit->cursorPosition(), static_cast<int>(nameEdit->text().size()));
    const QString kept =
        QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), kMaxAnalysisNameLength);
    nameEdit->setText(kept);
    nameEdit->setCursorPosition(std::min(cursor, static_cast<int>(kept.size())));
    setPrompt(QString::fromUtf8(libraryTexts::nameRefusal(NameCheck::TooLong)->pick(dialogLanguage)));
}

void SaveAnalysisDialog::startEditingName() {
    showNormalCaptions();
    saveState = kSaveIdle;
}

void SaveAnalysisDialog::save() {
    const SaveClickResult r = saveClick(saveState, nameEdit->Text().toStdString());
    switch (r.outcome) {
    case SaveClickOutcome::Saved:
        if (onSaved) onSaved(nameEdit->Text());
        Close();
        break;
    case SaveClickOutcome::AskOverwrite: showQuestion(); break;
    case SaveClickOutcome::EmptyName:
        setPrompt(promptLabel->caption() + QStringLiteral(" !"));
        nameEdit->setFocus(Qt::OtherFocusReason); // where the name goes
        break;
    case SaveClickOutcome::RefusedName:
        showNormalCaptions();
        setPrompt(QString::fromUtf8(libraryTexts::nameRefusal(r.nameCheck)->pick(dialogLanguage)));
        setBackground(nameEdit, clRed);
        break;
    case SaveClickOutcome::WriteFailed:
        setPrompt(QString::fromStdString(libraryTexts::saveFailure(r.fault, dialogLanguage)));
        break;
    }
}
