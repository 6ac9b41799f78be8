/*
 * Reads a table of many series, fits each one on worker threads with the model set in the window,
 * and lists the outcomes. A run takes the controls into a BatchModel once, gathers outcomes in
 * input order and then replaces the stored series and outcomes together. The two lists share their
 * indexes with the rows of the summary, which is how a row leads back to its series. Opening a row
 * writes that series to a file of its own and hands the path to openSeriesAction. The method list
 * has to be filled before the code that enables controls by method runs.
 */
#include "ui/BatchWindow.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "session/BatchTexts.h"
#include "session/TableTexts.h"
#include "ui/forms/Colors.h"
#include "ui/forms/Progress.h"
#include "ui/forms/UiText.h"
#include "workfiles/LanguageFile.h"

#include <QHeaderView>
#include <QScrollArea>
#include <QKeyEvent>
#include <QTableWidget>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>

using namespace forms;
using namespace veltrana;
using namespace veltrana::batch;

namespace {
constexpr int kClientWidth = 680;
constexpr int kClientHeight = 470;
constexpr int kTableTop = 160;
constexpr int kStatusHeight = 25;

// The values are the positions in the method list, so this order must match the captions in
// kWindow.methods; swapping two entries in one place alone would run another method than the one
// shown.
enum BatchMethod { OrdersGiven, OrdersChosen, Smoothing, Theta, Choice, Combination, kMethodCount };

// Thrown where outcomes are collected to leave runBatch() early, and caught right around that
// call.
struct Cancelled {};

// Enter or Return on the table.
class EnterKeyFilter : public QObject {
  public:
    // The parent owns the filter, so it is deleted together with the table it watches.
    EnterKeyFilter(QObject* parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_action();
                // Returning true consumes the key, so neither the table nor the window's default
                // button acts on it; without this, Enter on a row could also start a new forecast.
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }

  private:
    std::function<void()> m_action;
};

// The file a series opens from: in the working folder, named after its id.
std::string seriesFileName(const std::string& id, bool dates) {
    std::string name = "table-series-";
    // Unsigned char keeps std::isalnum() defined for bytes above 127. Each byte outside the listed
    // ones becomes an underscore, so "Sales 1/A" with dates gives table-series-Sales_1_A.csv, and
    // an id cannot lead into another folder.
    for (unsigned char c : id)
        name += std::isalnum(c) || c == '-' || c == '_' || c == '.' ? static_cast<char>(c) : '_';
    return name + (dates ? ".csv" : ".txt");
}

// One value per line. With dates there is a header and the date comes first, so two monthly values
// give three lines; without dates the lines hold the bare numbers.
std::string seriesFileText(const TableSeries& s) {
    std::string text = s.dates ? "date,value\n" : "";
    char buf[32];
    for (std::size_t i = 0; i < s.values.size(); ++i) {
        // The date is worked out from the position in the series, so it stays right only if values
        // holds one entry for each step of the axis.
        if (s.dates) text += formatAxisDate(*s.dates, static_cast<std::int64_t>(i)) + ',';
        // The shortest text that reads back as the same float.
        const auto r = std::to_chars(buf, buf + sizeof buf, s.values[i]);
        // std::to_chars writes no closing zero, so the text is taken up to r.ptr and not as a C
        // string.
        text.append(buf, r.ptr);
        text += '\n';
    }
    return text;
}

} // namespace

// Builds the controls at fixed places, connects them, and sets the captions last. The controls are
// children of the client area.
BatchWindow::BatchWindow() : Form(kClientWidth, kClientHeight) {
    QWidget* c = client();
    setColor(clTeal);
    chooseTableButton = new Button(c, 8, 8, 160, 25);
    tableNamePanel = new Panel(c, 176, 8, 496, 25);
    tableNamePanel->setColor(clAqua);
    tableNamePanel->setLowered(true);
    wideCheck = new CheckBox(c, 8, 40, 260, 20);
    methodLabel = navyLabel(c, 8, 72, 70, 13);
    methodCombo = new ComboBox(c, 80, 68, 230, 22);
    methodCombo->setEditable(false); // a list to choose from, not a text
    ordersLabel = navyLabel(c, 324, 72, 120, 13);
    dSpin = new CSpinEdit(c, 448, 68, 50, 22, 0, 2, 1);
    pSpin = new CSpinEdit(c, 504, 68, 50, 22, 0, 20, 1);
    qSpin = new CSpinEdit(c, 560, 68, 50, 22, 0, 20, 1);
    seasonCheck = new CheckBox(c, 8, 100, 190, 20);
    preciseCheck = new CheckBox(c, 208, 100, 170, 20);
    allValuesCheck = new CheckBox(c, 388, 100, 200, 20);
    stepsLabel = navyLabel(c, 8, 132, 120, 13);
    stepsSpin = new CSpinEdit(c, 132, 128, 65, 22, 0, 1000, 12);
    intervalsCheck = new CheckBox(c, 208, 130, 200, 20);
    intervalsCheck->setChecked(true);
    runButton = new Button(c, 560, 127, 112, 25);
    // The eleven columns must agree with the number of captions in kWindow.columns and with the
    // limit in showSummary().
    summaryTable = new QTableWidget(0, 11, c);
    summaryTable->setGeometry(8, kTableTop, kClientWidth - 16, kClientHeight - kTableTop - kStatusHeight - 8);
    summaryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summaryTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    summaryTable->setSelectionMode(QAbstractItemView::SingleSelection);
    summaryTable->verticalHeader()->setVisible(false);
    summaryTable->horizontalHeader()->setStretchLastSection(true);
    statusPanel = new Panel(c, 0, kClientHeight - kStatusHeight, kClientWidth, kStatusHeight);
    statusPanel->setColor(clAqua);
    statusPanel->setLowered(true);
    statusPanel->setMessagePanel(true);

    tableDialog.setDefaultExt(QStringLiteral("*.csv"));
    chooseTableButton->onClick = [this] { chooseTable(); };
    runButton->onClick = [this] { forecastTable(); };
    methodCombo->onChange = [this] { methodChanged(); };
    // A double click on a row, or Enter on it, opens its series.
    connect(summaryTable, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { openSeries(row); });
    summaryTable->installEventFilter(new EnterKeyFilter(summaryTable, [this] { openSeries(summaryTable->currentRow()); }));
    setDefaultButton(runButton);
    makeResizable();
    // Tab goes through the controls row by row; the area that scrolls them is no stop.
    for (QScrollArea* area : findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly))
        area->setFocusPolicy(Qt::NoFocus);
    // For the number boxes the inner editor is the one listed, since that is where typing goes.
    const std::vector<QWidget*> order{chooseTableButton, wideCheck,      methodCombo,         dSpin->editor(),
                                      pSpin->editor(),   qSpin->editor(), seasonCheck,        preciseCheck,
                                      allValuesCheck,    stepsSpin->editor(), intervalsCheck, runButton,
                                      summaryTable};
    // setTabOrder() links one pair at a time, so the chain is built from neighbours, starting at
    // the second entry.
    for (std::size_t k = 1; k < order.size(); ++k)
        setTabOrder(order[k - 1], order[k]);
    // Fills the method list and selects its first entry. methodChanged() reads that selection, so
    // it must come second; with an empty list the index would be -1 and the order boxes would
    // start disabled.
    applyCaptions();
    methodChanged();
}

void BatchWindow::applyCaptions() {
    const batchTexts::WindowCaptions& t = batchTexts::kWindow;
    const auto in = [this](const Text& text) { return uiText(text, m_language); };
    setCaption(in(t.window));
    chooseTableButton->setCaption(in(t.chooseTable));
    wideCheck->setCaption(in(t.wide));
    methodLabel->setCaption(in(t.method));
    ordersLabel->setCaption(in(t.orders));
    seasonCheck->setCaption(in(t.season));
    preciseCheck->setCaption(in(t.precise));
    allValuesCheck->setCaption(in(t.allValues));
    stepsLabel->setCaption(in(t.steps));
    intervalsCheck->setCaption(in(t.intervals));
    runButton->setCaption(in(t.run));
    tableDialog.setTitle(in(t.tableTitle));
    tableDialog.setFilter(in(t.tableFilter));
    // An empty list reports -1, which becomes 0 on the first call; later calls keep the user's
    // method across a change of language.
    const int chosen = std::max(methodCombo->currentIndex(), 0);
    // Clearing and refilling moves the current index. With signals blocked, onChange does not run
    // for these passing states.
    methodCombo->blockSignals(true);
    methodCombo->clear();
    for (const Text& m : t.methods)
        methodCombo->addItem(in(m));
    methodCombo->setCurrentIndex(chosen);
    methodCombo->blockSignals(false);
    // One caption holds the column names, parted by vertical bars.
    summaryTable->setHorizontalHeaderLabels(in(t.columns).split(QLatin1Char('|')));
}

void BatchWindow::onActivated() {
    const Language before = m_language;
    // The language may have changed while another window was active. Captions are rebuilt only on
    // a real change.
    m_language = interfaceLanguage().current();
    if (m_language != before) applyCaptions();
}

void BatchWindow::onClientResized(const QSize& size) {
    // Repeats the constructor's layout for the new size: at 680 by 470 the table is 664 wide and
    // 277 high, ending 8 pixels above the status line.
    summaryTable->setGeometry(8, kTableTop, size.width() - 16, size.height() - kTableTop - kStatusHeight - 8);
    statusPanel->setGeometry(0, size.height() - kStatusHeight, size.width(), kStatusHeight);
    tableNamePanel->setGeometry(176, 8, size.width() - 184, 25);
}

void BatchWindow::showStatus(const QString& text, bool error) {
    statusPanel->setCaption(text);
    statusPanel->setColor(error ? clRed : clAqua);
}

// The orders are the method's own but for given orders; a season of the dates goes with
// a method that chooses its model.
void BatchWindow::methodChanged() {
    const bool given = methodCombo->currentIndex() == OrdersGiven;
    // A disabled box keeps its value, so going back to given orders brings the earlier numbers
    // back. model() ignores these boxes for the other methods.
    for (CSpinEdit* s : {dSpin, pSpin, qSpin})
        s->setEnabled(given);
    preciseCheck->setEnabled(given);
    allValuesCheck->setEnabled(given);
    seasonCheck->setEnabled(!given);
}

void BatchWindow::chooseTable() {
    // Clears the name left from the last choice. If the dialog is cancelled, m_table and its
    // caption stay as they were.
    tableDialog.setFileName(QString());
    if (!tableDialog.Execute()) return;
    // Only the path is kept; the table is read at each forecast, so edits made to it in between
    // are picked up.
    m_table = tableDialog.fileName();
    tableNamePanel->setCaption(m_table);
    showStatus(QString(), false);
}

// Turns the controls into one plain value that the workers can use without touching a widget. It
// fills either arima or closing, never both.
BatchModel BatchWindow::model() const {
    BatchModel m;
    m.file = m_table.toStdString();
    const int method = methodCombo->currentIndex();
    switch (method) {
    case OrdersGiven:
        m.arima = BatchModel::Arima{false, 0, dSpin->Value(), pSpin->Value(), qSpin->Value(), std::nullopt};
        m.precise = preciseCheck->Checked();
        m.allValues = allValuesCheck->Checked();
        break;
    // The leading true asks for the orders to be chosen, so the zeros after it are not orders.
    case OrdersChosen: m.arima = BatchModel::Arima{true, 0, 0, 0, 0, std::nullopt}; break;
    default: {
        // emplace() makes the request inside the model, and the reference fills it in place.
        MethodRequest& r = m.closing.emplace();
        r.method = method == Smoothing ? ClosingMethod::Ets
                   : method == Theta   ? ClosingMethod::Theta
                   : method == Choice  ? ClosingMethod::Choice
                                       : ClosingMethod::Combination;
        m.closingWord = method == Smoothing ? "ETS" : method == Theta ? "Theta" : method == Choice ? "auto" : "combination";
        break;
    }
    }
    // The season box is disabled for given orders but may still be ticked, so the method is tested
    // as well.
    if (method != OrdersGiven && seasonCheck->Checked()) m.season = BatchModel::Season{kPeriodOfDates, false, 0, 0, 0};
    m.steps = stepsSpin->Value();
    m.intervals = intervalsCheck->Checked();
    return m;
}

void BatchWindow::forecastTable() {
    const batchTexts::WindowCaptions& t = batchTexts::kWindow;
    if (m_table.isEmpty()) {
        showStatus(uiText(t.noTable, m_language), true);
        return;
    }
    // A refused table ends the run here, before anything is replaced, so the earlier summary stays
    // on screen.
    MultiRead table = readBatchTable(m_table.toStdString(), wideCheck->Checked());
    if (table.refusal) {
        showStatus(QString::fromStdString(tableRefusalText(*table.refusal, m_language)), true);
        return;
    }
    // Model and language are fixed before the workers start, so each series of the run is handled
    // with the same settings.
    const BatchModel m = model();
    const bool dates = table.layout.dateColumn >= 0;
    const Language lang = m_language;
    // The whole table is asked for: three series give the indexes 0, 1 and 2.
    std::vector<std::size_t> todo(table.series.size());
    for (std::size_t i = 0; i < todo.size(); ++i)
        todo[i] = i;
    std::vector<SeriesOutcome> outcomes;
    std::atomic<std::size_t> done{0};
    const auto start = std::chrono::steady_clock::now();
    forms::runWithProgress(
        [&](const std::atomic<bool>& cancel) {
            try {
                runBatch(
                    table.series, todo,
                    [&](const TableSeries& s) {
                        // After Cancel the remaining series return an empty outcome at once, and a
                        // fit already running gets the flag to stop by.
                        return cancel.load() ? SeriesOutcome{} : fitSeries(s, m, dates, lang, &cancel);
                    },
                    [&](SeriesOutcome&& o) {
                        // Keeps the outcomes made after Cancel, which may be empty, out of the
                        // list, so what was collected is a prefix of complete results.
                        if (cancel.load()) throw Cancelled{};
                        outcomes.push_back(std::move(o));
                    },
                    [&](std::size_t n) { done = n; });
            } catch (const Cancelled&) {
            }
        },
        [&] {
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            return QString::fromStdString(batchProgressText(done.load(), todo.size(), 0, elapsed, lang));
        },
        {uiText(t.progressTitle, lang), uiText(t.cancel, lang)});
    // Outcomes arrive in input order, so their count tells which series they belong to: with 40
    // outcomes out of 100 the first 40 series are kept. This must precede the move below, which
    // empties the local list.
    m_series.assign(table.series.begin(), table.series.begin() + static_cast<std::ptrdiff_t>(outcomes.size()));
    m_outcomes = std::move(outcomes);
    showSummary();
    std::size_t failed = 0;
    for (const SeriesOutcome& o : m_outcomes)
        if (o.status != SeriesStatus::Ok) ++failed;
    const std::string total = formatInt(static_cast<long long>(todo.size()));
    // Fewer outcomes than series means the run was cut short. A Cancel that comes after the last
    // outcome still counts as a finished run.
    if (m_outcomes.size() < todo.size())
        showStatus(QString::fromStdString(fillText(t.cancelled, lang,
                                                   {formatInt(static_cast<long long>(m_outcomes.size())), total})),
                   true);
    else
        showStatus(QString::fromStdString(fillText(t.done, lang, {total, formatInt(static_cast<long long>(failed))})),
                   failed > 0);
}

// The cells of the summary table as the batch writes them.
void BatchWindow::showSummary() {
    summaryTable->clearContents();
    summaryTable->setRowCount(static_cast<int>(m_outcomes.size()));
    for (std::size_t r = 0; r < m_outcomes.size(); ++r) {
        const std::vector<std::string> cells = summaryCells(m_outcomes[r]);
        // The limit guards against more cells than the table has columns.
        for (std::size_t col = 0; col < cells.size() && col < 11; ++col) {
            auto* item = new QTableWidgetItem(QString::fromStdString(cells[col]));
            item->setToolTip(item->text()); // a long message is cut in its column
            summaryTable->setItem(static_cast<int>(r), static_cast<int>(col), item);
        }
    }
    summaryTable->resizeColumnsToContents();
    summaryTable->resizeRowsToContents();
    // Runs after the fitting to contents, which could let one long message push the other columns
    // out of view.
    for (int col = 0; col < summaryTable->columnCount(); ++col)
        summaryTable->setColumnWidth(col, std::min(summaryTable->columnWidth(col), 260));
    // Gives Enter a row to act on straight after a forecast.
    if (!m_outcomes.empty()) summaryTable->selectRow(0);
}

void BatchWindow::openSeries(int row) {
    // currentRow() is -1 when no row is current, so the Enter key can bring such a value here.
    if (row < 0 || row >= static_cast<int>(m_series.size())) return;
    const TableSeries& s = m_series[static_cast<std::size_t>(row)];
    // A series without values has nothing to write, so its outcome's message is shown instead. The
    // same row indexes both lists.
    if (s.refusal || s.values.empty()) {
        showStatus(QString::fromStdString(m_outcomes[static_cast<std::size_t>(row)].message), true);
        return;
    }
    const std::string path = seriesFileName(s.name, s.dates.has_value());
    // The path is relative, so the file lands in the working folder and replaces an earlier one of
    // that name.
    if (!writeWholeFile(path, seriesFileText(s))) {
        showStatus(QString::fromStdString(fillText(batchTexts::kWindow.cannotWrite, m_language, {path})), true);
        return;
    }
    // The action is optional; with none set, the file is still written.
    if (openSeriesAction) openSeriesAction(QString::fromStdString(path));
}
