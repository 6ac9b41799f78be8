/*
 * Leads the user through a series interval by interval, while TrendTiling holds the position and
 * does the writing. onActivated restarts the tiling and presets the controls. Each press of the
 * button hands the control values to addInterval, which either closes the window or moves the
 * controls to the next separation start; onClosed gives the last values to the tiling's close. The
 * upper limits of the spin edits come from the tiling's series length, so that is read before they
 * are set.
 */
#include "ui/TrendWindow.h"
#include "session/FaultTexts.h"

#include "ui/forms/Colors.h"
#include "ui/forms/UiText.h"
#include "session/TrendTexts.h"
#include "workfiles/LanguageFile.h"

#include <stdexcept>

using namespace forms;
using namespace veltrana;

namespace {
constexpr int kClientWidth = 300;
constexpr int kClientHeight = 228;
// A provisional upper limit: setLengthLimits replaces it with the series length on activation.
constexpr int kSpinLimit = 100000;

void failIfNotWritten(bool written, Language language) {
    if (!written) throw std::runtime_error(workingFileNotWritten(files::kTrendBlocks, language));
}
} // namespace

TrendWindow::TrendWindow() : Form(kClientWidth, kClientHeight) {
    QWidget* c = client();
    setColor(clTeal);
    setCursor(Qt::IBeamCursor);

    seriesLengthPanel = new Panel(c, 8, 8, 284, 25);
    seriesLengthPanel->setColor(clLime);
    seriesLengthPanel->setCursor(Qt::PointingHandCursor);
    seriesLengthPanel->onClick = [this] { rereadSeriesLength(); };

    analysisLabel = new Label(c, 16, 44, 200, 16);
    setFontLook(analysisLabel, clWhite, true);
    fromLabel = new Label(c, 16, 72, 40, 16);
    setFontLook(fromLabel, clWhite);
    fromSpin = new CSpinEdit(c, 56, 68, 73, 22, 1, kSpinLimit, 1);
    toLabel = new Label(c, 152, 72, 28, 16);
    setFontLook(toLabel, clWhite);
    toSpin = new CSpinEdit(c, 184, 68, 73, 22, 1, kSpinLimit, 1);
    doubleTrendCheck = new CheckBox(c, 16, 100, 200, 20, QString::fromUtf8(trendTexts::kDoubleTrendCaption));
    setFontLook(doubleTrendCheck, clWhite, true);

    separationLabel = new Label(c, 16, 132, 200, 16);
    setFontLook(separationLabel, clWhite, true);
    separationFromLabel = new Label(c, 16, 160, 40, 16);
    setFontLook(separationFromLabel, clWhite);
    separationFromPanel = new Panel(c, 56, 156, 73, 22, QStringLiteral("1"));
    separationFromPanel->setColor(clAqua);
    separationToLabel = new Label(c, 152, 160, 28, 16);
    setFontLook(separationToLabel, clWhite);
    separationToSpin = new CSpinEdit(c, 184, 156, 73, 22, 1, kSpinLimit, 1);

    addIntervalButton = new Button(c, 8, 194, 284, 25);
    addIntervalButton->onClick = [this] { addInterval(); };
    setDefaultButton(addIntervalButton);
    applyCaptions();
}

// The double trend box is absent here because its caption is one fixed text, given in the
// constructor.
void TrendWindow::applyCaptions() {
    const trendTexts::DialogCaptions& t = trendTexts::kDialogCaptions;
    const auto in = [this](const Text& text) { return uiText(text, languageFlag); };
    setCaption(in(t.window));
    seriesLengthPanel->setCaption(in(t.seriesLengthPanel));
    analysisLabel->setCaption(in(t.analysisLabel));
    separationLabel->setCaption(in(t.separationLabel));
    fromLabel->setCaption(in(t.fromLabel));
    toLabel->setCaption(in(t.toLabel));
    separationFromLabel->setCaption(in(t.separationFromLabel));
    separationToLabel->setCaption(in(t.separationToLabel));
    addIntervalButton->setCaption(in(t.addIntervalButton));
}

TrendDialogInput TrendWindow::controls() {
    return {fromSpin->Value(), toSpin->Value(), separationToSpin->Value(), doubleTrendCheck->Checked()};
}

void TrendWindow::onActivated() {
    languageFlag = interfaceLanguage().current();
    applyCaptions();
    tiling.restart();
    const int n = tiling.seriesLength();
    separationFromPanel->setCaption(QStringLiteral("1"));
    // The current series length first: values set before their limits would be clamped
    // by those of an earlier activation (0 before the first import, or a shorter series).
    separationToSpin->setMinValue(1);
    // With a limit of 50 left from an earlier activation and a series of 120 now, setting toSpin
    // to 120 before this call would stop at 50.
    setLengthLimits(n);
    fromSpin->setValue(1);
    toSpin->setValue(n);
    separationToSpin->setValue(n);
    doubleTrendCheck->setChecked(false);
}

// For a length that changes while the window is open: the upper limits and both end values follow
// it, while the separation start shown and the lower limits stay as they are.
void TrendWindow::rereadSeriesLength() {
    tiling.rereadSeriesLength();
    const int n = tiling.seriesLength();
    setLengthLimits(n);
    toSpin->setValue(n);
    separationToSpin->setValue(n);
}

void TrendWindow::setLengthLimits(int n) {
    fromSpin->setMaxValue(n);
    toSpin->setMaxValue(n);
    separationToSpin->setMaxValue(n);
}

void TrendWindow::addInterval() {
    bool written = true;
    if (tiling.addInterval(controls(), &written) == TrendTiling::AddResult::CloseDialog) {
        Close();
        return;
    }
    // If the next start is 41 in a series of 100, the panel and fromSpin show 41, both end fields
    // show 100, and separationToSpin no longer goes below 41, so a separation interval cannot end
    // before it starts.
    const int next = tiling.nextSeparationStart();
    const int n = tiling.seriesLength();
    separationFromPanel->setCaption(QString::number(next));
    separationToSpin->setMinValue(next);
    fromSpin->setValue(next);
    toSpin->setValue(n);
    separationToSpin->setValue(n);
    // Checked after the controls have moved, so that they match the tiling's position even when
    // the write failed and this throws.
    failIfNotWritten(written, languageFlag);
}

void TrendWindow::onClosed() {
    failIfNotWritten(tiling.close(controls()), languageFlag);
}
