// The ARIMA window's automatic choice: "Auto" runs the order search on the series the
// step will fit and fills d, p and q with the winner; "O. K." then records them as any
// hand-set orders.
#include "ui/ArimaWindow.h"
#include "session/FaultTexts.h"

#include "ui/forms/Colors.h"
#include "ui/forms/Progress.h"
#include "ui/forms/UiText.h"
#include "numerics/AutoArima.h"
#include "session/AutoModel.h"
#include "workfiles/SeasonalPart.h"
#include "session/SeriesTransform.h"

#include <algorithm>

#include "session/AutoArimaTexts.h"
#include <QFontMetrics>
#include <stdexcept>
#include <string>

#include <QHeaderView>
#include <QTableWidget>

#include <atomic>
#include <cmath>
#include <cstdio>

using namespace forms;
using namespace veltrana;

namespace {

constexpr int kLeft = 372;
// The right-hand column spans from 372 to 748 pixels. The button, the summary, the table and the
// seasonal row are placed from these constants, so a change to one moves its neighbours too.
constexpr int kTableWidth = 376;
constexpr int kSummaryHeight = 52; // four lines of small letters

// Four significant digits, so the decimals depend on the size: 0.0123456 gives 0.01235, and
// 12345.6 gives 1.235e+04.
QString shortNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return QString::fromLatin1(buf);
}

// A criterion with two decimals: candidates a few hundredths apart still read apart.
QString criterionNumber(double v) {
    char buf[48];
    // Four significant digits would print both 1234.56 and 1234.61 as 1235; fixed decimals keep
    // them distinct.
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return QString::fromLatin1(buf);
}

// The search's progress, written by the workers and read by the dialog's label.
struct SearchBoard {
    // Atomic because the search stores them from its own threads while the label reads them. They
    // feed the label alone, so a moment when the two do not match cannot affect the choice.
    std::atomic<int> done{0}, total{0};
};

} // namespace

// The summary in smaller letters, down to 9 pixels, until it fits its lines; whole in
// its tooltip as well.
void ArimaWindow::fitSummary() {
    // Works on a copy of the label's font, so weight and family are measured as they will be
    // drawn.
    QFont f = searchSummaryLabel->font();
    const QString text = searchSummaryLabel->text();
    for (int px = 11; px >= 9; --px) {
        f.setPixelSize(px);
        // The rectangle is as wide as the label but far taller, so the wrapped text reports its
        // true height. Sizes 11, 10 and 9 are tried in turn; if even 9 is too tall, the loop ends
        // with 9 set.
        if (QFontMetrics(f).boundingRect(QRect(0, 0, kTableWidth, 10000), Qt::TextWordWrap, text).height() <=
            kSummaryHeight)
            break;
    }
    searchSummaryLabel->setFont(f);
    searchSummaryLabel->setToolTip(text);
}

// Creates the controls without most of their captions: showSearch() sets those in the current
// language, so it has to run before the window is readable.
void ArimaWindow::buildAutoControls() {
    QWidget* c = client();
    autoButton = new Button(c, kLeft, 16, 104, 25);
    setFontLook(autoButton, clBlack, true);
    autoButton->setObjectName(QStringLiteral("autoButton"));
    autoButton->onClick = [this] { chooseAutomatically(); };
    wideSearchCheck = new CheckBox(c, kLeft + 116, 20, 200, 17);
    wideSearchCheck->setObjectName(QStringLiteral("wideSearchCheck"));
    searchSummaryLabel = navyLabel(c, kLeft, 44, kTableWidth, kSummaryHeight);
    searchSummaryLabel->setWordWrap(true);
    candidatesTable = new QTableWidget(0, 5, c);
    candidatesTable->setObjectName(QStringLiteral("candidatesTable"));
    // With a 52-pixel summary the table starts at 98 and is 142 high, ending at 240, which leaves
    // 8 pixels before the seasonal row at 248. A taller summary shortens the table and keeps that
    // lower edge.
    candidatesTable->setGeometry(kLeft, 44 + kSummaryHeight + 2, kTableWidth, 194 - kSummaryHeight);
    candidatesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    candidatesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    candidatesTable->verticalHeader()->setVisible(false);
    candidatesTable->verticalHeader()->setDefaultSectionSize(18);
    candidatesTable->horizontalHeader()->setStretchLastSection(true);

    // The seasonal part under the table.
    periodLabel = navyLabel(c, kLeft, 252, 70, 16);
    // Zero is both the lowest and the starting value, and it stands for no season.
    periodSpin = new CSpinEdit(c, kLeft + 74, 248, 57, 22, 0, kMaxSeasonalPeriod, 0);
    seasonalDLabel = navyLabel(c, kLeft + 142, 252, 18, 16, QStringLiteral("D:"));
    seasonalDSpin = new CSpinEdit(c, kLeft + 162, 248, 45, 22, 0, kMaxSeasonalDifferencing, 0);
    seasonalPLabel = navyLabel(c, kLeft + 218, 252, 18, 16, QStringLiteral("P:"));
    seasonalPSpin = new CSpinEdit(c, kLeft + 238, 248, 45, 22, 0, kMaxSeasonalPartOrder, 0);
    seasonalQLabel = navyLabel(c, kLeft + 294, 252, 18, 16, QStringLiteral("Q:"));
    seasonalQSpin = new CSpinEdit(c, kLeft + 314, 248, 45, 22, 0, kMaxSeasonalPartOrder, 0);

    // The transform under it.
    transformRow = std::make_unique<TransformRow>(c, kLeft, 280, 124, 170);
    // Shortcuts into the row just built; if transformRow were ever rebuilt, these would have to be
    // set again.
    transformLabel = transformRow->label;
    transformCombo = transformRow->list;
    lambdaEdit = transformRow->lambdaEdit;
}

// The seasonal settings beside the record: the file goes when there is no period, so
// the plan is non-seasonal as before.
void ArimaWindow::keepSeasonalPart() {
    // The values go in the order period, D, P, Q: 12, 1, 0, 1 means a period of 12, D of 1, P of 0
    // and Q of 1. A failed write throws, so the caller does not carry on as if the settings were
    // kept.
    if (!writeSeasonalSettings(
            {periodSpin->Value(), seasonalDSpin->Value(), seasonalPSpin->Value(), seasonalQSpin->Value()}))
        throw std::runtime_error(workingFileNotWritten(files::kSeasonal, languageFlag));
}

// Captions of the automatic controls and the table as the last search left it.
void ArimaWindow::showSearch() {
    autoButton->setCaption(uiText(autoArimaTexts::kAutoButton, languageFlag));
    periodLabel->setCaption(uiText(autoArimaTexts::kPeriodLabel, languageFlag));
    wideSearchCheck->setCaption(uiText(autoArimaTexts::kWideSearch, languageFlag));
    candidatesTable->setHorizontalHeaderLabels({uiText(autoArimaTexts::kColumnOrders, languageFlag),
                                                uiText(autoArimaTexts::kColumnAicc, languageFlag),
                                                uiText(autoArimaTexts::kColumnBic, languageFlag),
                                                uiText(autoArimaTexts::kColumnSigma, languageFlag),
                                                uiText(autoArimaTexts::kColumnHealth, languageFlag)});
    // Must follow the header labels, because setting them creates the header items; before that
    // horizontalHeaderItem() returns null.
    for (int col : {1, 2})
        candidatesTable->horizontalHeaderItem(col)->setToolTip(uiText(autoArimaTexts::kCommonSpanNote, languageFlag));
    // Reads the stored result and not the controls, so the table can be redrawn, for example in
    // another language, without a new search.
    const OrderSearchResult& r = lastSearch;
    candidatesTable->setRowCount(static_cast<int>(r.ranked.size()));
    for (int row = 0; row < static_cast<int>(r.ranked.size()); ++row) {
        const CandidateResult& c = r.ranked[static_cast<size_t>(row)];
        // These four verdicts leave no figures to compare, so the number cells stay blank and the
        // last column alone tells why.
        const bool fitted = c.verdict != CandidateVerdict::NotRun &&
                            c.verdict != CandidateVerdict::TooFewResiduals &&
                            c.verdict != CandidateVerdict::FitFailed &&
                            c.verdict != CandidateVerdict::NotRefined;
        // The order must match the header labels above. The fourth cell shows a standard
        // deviation, the root of the variance: a sigma2 of 0.25 appears as 0.5.
        const QString cells[] = {
            QString::fromStdString(autoArimaTexts::ordersText(c.order, r.d, r.period, r.D, languageFlag)),
            fitted ? criterionNumber(c.aicc) : QString(), fitted ? criterionNumber(c.bic) : QString(),
            fitted ? shortNumber(std::sqrt(c.sigma2)) : QString(),
            uiText(autoArimaTexts::verdictText(c.verdict), languageFlag)};
        for (int col = 0; col < 5; ++col)
            candidatesTable->setItem(row, col, new QTableWidgetItem(cells[col]));
    }
    candidatesTable->resizeColumnsToContents();
}

// Reads the controls, runs the search under a progress dialog, then either shows a refusal in red
// or reports the result. The order controls change only when a winner is found.
void ArimaWindow::chooseAutomatically() {
    const int count = countSpin->Value();
    // The search ranks the precise fit from every value: the step fits its winner so.
    OrderSearchOptions options =
        autoSearchOptions(wideSearchCheck->Checked() ? kMaxSearchOrder : 0, periodSpin->Value(), true);
    // The constant chosen in the window limits the search too, so the candidates are compared
    // under the user's own setting.
    options.constant = constantChoice();
    // A refusal returns before lastSearch is replaced, so the table and the orders keep what they
    // showed.
    auto refuse = [this](const std::string& message) {
        searchSummaryLabel->setCaption(QString::fromStdString(message));
        setFontLook(searchSummaryLabel, clRed, true);
    };
    // The trend steps and the search both run off the window thread.
    SearchBoard board;
    // The worker fills these through references; the code below reads them once runWithProgress()
    // has returned.
    AutoSeries series;
    AutoChoice choice;
    // Language, transform, period and length are read here because widgets may be used only on the
    // window thread, and the work below runs off it.
    const Language language = languageFlag;
    // The search sees the values the step will fit: transformed as the window asks.
    const SeriesTransform asked = transformAsked();
    TransformChoice transform;
    const int period = periodSpin->Value();
    const int length = dialog.seriesLength();
    runWithProgress(
        [&](const std::atomic<bool>& cancel) {
            series = autoSearchSeries(count);
            if (series.status != AutoSeriesStatus::Ready) return;
            if (asked.active()) {
                // A transform is not combined with trend steps; leaving early saves the search,
                // and the same test after the run shows the message.
                if (series.trendSteps > 0) return;
                // lambda as "O. K." chooses it: on the whole series.
                transform = chooseTransform(asked, autoSearchSeries(length).values, period);
                if (!transform.ok()) return;
                // The lambda comes from the full length, but it is applied to the values of the
                // chosen count, which are the ones searched.
                series.values = modelSearchValues(series.values, lambdaOf(transform.transform));
            }
            choice = chooseAutoModel(series.values, options, &cancel, [&board](int done, int total) {
                board.done = done;
                board.total = total;
            });
        },
        [&] {
            return QString::fromStdString(
                fillText(autoArimaTexts::kProgressLabel, language,
                         {std::to_string(board.done.load()), std::to_string(board.total.load())}));
        },
        {uiText(autoArimaTexts::kProgressTitle, language), uiText(autoArimaTexts::kCancel, language)});
    // The refusals follow the order of the early returns in the worker, so the message names the
    // step that stopped the work.
    if (series.status != AutoSeriesStatus::Ready)
        return refuse(autoArimaTexts::autoSeriesMessage(series, count, language));
    if (asked.active() && series.trendSteps > 0) return refuse(kTransformAfterTrends.pick(language));
    if (!transform.ok()) return refuse(transformRefusalText(transform, language));
    const OrderSearchResult& result = choice.search;
    // Kept even when no candidate won, so the table can show how each one failed.
    lastSearch = result;
    std::string summary = autoArimaTexts::trendNote(series, language) + autoArimaTexts::searchSummary(result, language);
    for (const std::string& note : autoArimaTexts::choiceNotes(choice, language))
        summary += ". " + note;
    if (result.found()) summary += ". " + std::string(autoArimaTexts::kCommonSpanNote.pick(language));
    searchSummaryLabel->setCaption(QString::fromStdString(summary));
    setFontLook(searchSummaryLabel, result.found() ? clNavy : clRed, true);
    // Comes after the caption and the font look, since it measures the label's present text and
    // font.
    fitSummary();
    if (result.found()) {
        // The winner was ranked by the precise fit on all values, so the window switches to that
        // same fit; otherwise the step could estimate the orders differently from the search.
        preciseFitCheck->setChecked(true);
        allValuesCheck->setChecked(true);
        showConstantChoice(choice.constant());
        exactFit = true;
        keepFitMode();
        differencingSpin->setValue(result.d);
        autoRegressionSpin->setValue(result.winner().order.p);
        movingAverageSpin->setValue(result.winner().order.q);
        // When the season was dropped or the search fell back, a period left in the box would
        // bring a season into the plan that the winner does not have.
        if (choice.seasonDropped || result.fallback != SearchFallback::None) periodSpin->setValue(0);
        // A period of 0 or 1 is no season, so the seasonal boxes are then left alone.
        if (result.period >= 2) {
            seasonalDSpin->setValue(result.D);
            seasonalPSpin->setValue(result.winner().order.P);
            seasonalQSpin->setValue(result.winner().order.Q);
        }
        // The old model is cleared before plannedArima() builds the new one from the controls just
        // filled. Clearing the automatic flag makes the orders count as set by hand, and
        // modelChanged() comes last so that it meets the finished model.
        m_autoModel.reset();
        m_autoModel = plannedArima();
        m_autoModel->automatic = false;
        modelChanged();
    }
    showSearch();
}
