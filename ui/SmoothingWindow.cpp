/*
 * Turns a chosen text file of numbers into a file of window sums. Choosing a source hands its path
 * to the totaliser, which keeps the choice; saving has the totaliser check the window length and
 * step, computes the sums, asks for a file name and writes them. Activating or closing the window
 * drops the choice, so a source has to be chosen again before the next save. Results and refusals
 * appear in the status panel, while a numeric fault gets an error box.
 */
#include "ui/SmoothingWindow.h"

#include "ui/forms/Colors.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/UiText.h"
#include "session/FaultTexts.h"
#include "session/SmoothingTexts.h"
#include "workfiles/LanguageFile.h"
#include "workfiles/UserOutput.h"
#include "numerics/SmoothingLimits.h"

#include <iostream>

using namespace forms;
using namespace veltrana;

namespace {
// The layout below depends on both sizes: a button at x 16 and 273 wide leaves 16 at the right (16
// + 273 + 16 = 305), and the status panel at y 172, 25 high, ends exactly at 197.
constexpr int kClientWidth = 305;
constexpr int kClientHeight = 197;

// The smoothing window's captions.
struct Captions {
    Text window;
    Text step;
    Text totaliseEvery;
    Text numbers;
    Text chooseSource;
    Text saveAs;
    Text sourceTitle;
    Text saveTitle;
    // Filters alternate a description and its pattern, separated by "|". The source filter holds
    // two such pairs and the save filter one; a translation must keep the separators and patterns.
    Text sourceFilter;
    Text saveFilter;
};
const Captions kCaptions{
    .window = {"Veltrana - SMOOTHING", "Велтрана - СГЛАЖИВАНИЕ"},
    .step = {"Step:", "Шаг:"},
    .totaliseEvery = {"Totalise every", "Суммировать по"},
    .numbers = {"numbers.", "наблюдений."},
    .chooseSource = {"Choose Source Data", "Выбрать исходные данные"},
    .saveAs = {"Save as", "Сохранить как"},
    .sourceTitle = {"SOURCE DATA", "ИСХОДНЫЕ ДАННЫЕ"},
    .saveTitle = {"SAVE THE SMOOTHED SERIES", "СОХРАНИТЬ СГЛАЖЕННЫЙ РЯД"},
    .sourceFilter = {"Text files, *.txt|*.txt|All files|*.*", "Текстовые файлы, *.txt|*.txt|Все файлы|*.*"},
    .saveFilter = {"Text files, *.txt|*.txt", "Текстовые файлы, *.txt|*.txt"},
};

} // namespace

SmoothingWindow::SmoothingWindow() : Form(kClientWidth, kClientHeight) {
    QWidget* c = client();
    setColor(clTeal);
    chooseSourceButton = new Button(c, 16, 16, 273, 25);
    totaliseEveryLabel = navyLabel(c, 16, 64, 100, 13);
    windowLengthSpin = new CSpinEdit(c, 136, 60, 65, 22, 1, kMaxSmoothingWindow, 1);
    numbersLabel = navyLabel(c, 208, 64, 90, 13);
    stepLabel = navyLabel(c, 16, 100, 100, 13);
    stepSpin = new CSpinEdit(c, 136, 96, 65, 22, 1, kMaxSmoothingWindow, 1);
    saveAsButton = new Button(c, 16, 132, 273, 25);
    statusPanel = new Panel(c, 0, 172, kClientWidth, 25);
    statusPanel->setColor(clAqua);
    statusPanel->setLowered(true);
    statusPanel->setMessagePanel(true);

    sourceDialog.setDefaultExt(QStringLiteral("*.txt"));
    saveDialog.setDefaultExt(QStringLiteral("*.txt"));

    chooseSourceButton->onClick = [this] { chooseSource(); };
    saveAsButton->onClick = [this] { saveTotals(); };
    // Comes last because it writes to the labels, buttons and dialogs made above. The text is
    // English here, the initial m_language, until an activation reads the interface language.
    applyCaptions();
}

// Sets every text that depends on the language alone. The status panel is left out, so a message
// already on show keeps the language it was written in.
void SmoothingWindow::applyCaptions() {
    setCaption(uiText(kCaptions.window, m_language));
    stepLabel->setCaption(uiText(kCaptions.step, m_language));
    totaliseEveryLabel->setCaption(uiText(kCaptions.totaliseEvery, m_language));
    numbersLabel->setCaption(uiText(kCaptions.numbers, m_language));
    chooseSourceButton->setCaption(uiText(kCaptions.chooseSource, m_language));
    saveAsButton->setCaption(uiText(kCaptions.saveAs, m_language));
    sourceDialog.setTitle(uiText(kCaptions.sourceTitle, m_language));
    sourceDialog.setFilter(uiText(kCaptions.sourceFilter, m_language));
    saveDialog.setTitle(uiText(kCaptions.saveTitle, m_language));
    saveDialog.setFilter(uiText(kCaptions.saveFilter, m_language));
}

void SmoothingWindow::showStatus(const QString& text, bool error) {
    statusPanel->setCaption(text);
    statusPanel->setColor(error ? clRed : clAqua);
}

// The language must be read before applyCaptions, which uses m_language. The panel gets its
// neutral colour back, but its text is not cleared.
void SmoothingWindow::onActivated() {
    m_totaliser.forgetChoice();
    statusPanel->setColor(clAqua);
    m_language = interfaceLanguage().current();
    applyCaptions();
}

void SmoothingWindow::onClosed() {
    m_totaliser.forgetChoice();
}

void SmoothingWindow::chooseSource() {
    // Clears the name left by the previous choice. A cancelled dialog then passes an empty path to
    // the totaliser, not the old file.
    sourceDialog.setFileName(QString());
    const QString chosen = sourceDialog.Execute() ? sourceDialog.fileName() : QString();
    const ChooseStatus status = m_totaliser.choose(chosen.toStdString());
    if (status == ChooseStatus::NoFile) {
        showStatus(uiText(smoothingTexts::kChooseFile, m_language), true);
        return;
    }
    // The count goes into the message whatever the status; any status other than Read also turns
    // the panel red.
    showStatus(QString::fromStdString(smoothingTexts::readStatus(status, m_totaliser.count(), m_language)),
               status != ChooseStatus::Read);
}

void SmoothingWindow::saveTotals() {
    // Both values are read once, so the pair that is checked is the pair that is summed.
    const int k = windowLengthSpin->Value();
    const int s = stepSpin->Value();
    // Ready is the one outcome that leaves the switch; the other three return before anything is
    // computed or written.
    switch (m_totaliser.check(k, s)) {
    case SaveCheck::NoFile: showStatus(uiText(smoothingTexts::kChooseFile, m_language), true); return;
    case SaveCheck::TooLarge: statusPanel->setColor(clRed); return; // the count stays on show
    case SaveCheck::NotPositive: showStatus(uiText(smoothingTexts::kNotPositive, m_language), true); return;
    case SaveCheck::Ready: break;
    }
    // The sums are computed before the save dialog opens, so a numeric fault ends the command with
    // no file name asked for and nothing written.
    std::vector<float> sums;
    try {
        sums = m_totaliser.sums(k, s);
    } catch (const NumericFault& fault) {
        // The error box a fault ends in, in the window's language.
        forms::dialogs().showError(QString::fromStdString(faultBoxText(fault, m_language)));
        return;
    }
    if (!saveDialog.Execute()) return;
    const std::string path = saveDialog.fileName().toStdString();
    const OutputResult written = writeTotals(path, sums, std::cout);
    if (!written.written()) {
        showStatus(QString::fromStdString(smoothingTexts::writeFailed(path, written, m_language)), true);
        return;
    }
    showStatus(QString::fromStdString(fillText(smoothingTexts::kSaved, m_language, {path})), false);
    // Must follow showStatus, which has just painted the panel aqua; lime marks a finished save
    // apart from an ordinary message.
    statusPanel->setColor(clLime);
}
