#pragma once
// The "Chart" window: the analysis drawn large, with axes, a legend, a hover readout,
// zoom, pan and export, beside the main window's small sketch. It shows what it is
// given (showData); the main window gives it the chart of every import, open, run and
// forecast. Resizable, unlike the fixed-size windows.
#include "ui/chart/ChartScene.h"
#include "ui/forms/Form.h"
#include "i18n/Language.h"
#include "workfiles/LanguageFile.h"

#include <QChartView>
#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace veltrana {

// A chart view with the window's mouse and keys: a dragged box zooms into it, the wheel
// zooms about the cursor, the middle button drags the plot, arrow keys move it, and the
// readout follows the point nearest the cursor.
class ChartView : public QChartView {
    Q_OBJECT
  public:
    explicit ChartView(QWidget* parent = nullptr);
    // Replaces the chart; the ranges it comes with are what reset returns to.
    void setContent(std::unique_ptr<QChart> chart);
    void resetZoom();
    std::optional<ChartRanges> ranges() const;
    std::optional<ChartRanges> initialRanges() const { return m_initial; }
    // The readout's language.
    void setLanguage(Language language) { m_language = language; }
    // The series' dates, which the readout names positions by.
    void setDates(std::optional<DateAxis> dates) { m_dates = dates; }

  signals:
    // The text of the point under the cursor, empty when none is near.
    void readout(const QString& text);

  protected:
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    QString pointNear(QPointF viewPos) const;
    // "; 80%: lower … upper" for each band at a forecast position.
    QString bandsAt(double position) const;

    std::optional<ChartRanges> m_initial;
    bool m_panning = false;
    QPointF m_panFrom;
    Language m_language = Language::English;
    std::optional<DateAxis> m_dates;
};

class ChartWindow : public forms::Form {
    Q_OBJECT
  public:
    ChartWindow();

    // Shows this analysis (both tabs); zoom starts afresh.
    void showData(const ChartData& data);
    const ChartData& data() const { return m_data; }
    Language language() const { return m_language; }

    // Redraws in the interface language when it changed.
    void onActivated() override;

    // The picture size export uses: the current chart's as shown, else the spin boxes'.
    QSize pictureSize() const;
    ChartKind currentKind() const;
    ChartView* currentView() const;
    // Writes the current tab's chart as shown (ranges included); PNG or SVG by extension.
    bool savePicture(const QString& path);
    void savePng();
    void saveSvg();
    void copyPicture();

    QTabWidget* tabs;
    ChartView* forecastView;
    ChartView* autocorrelationView;
    QPushButton* resetButton;
    QPushButton* pngButton;
    QPushButton* svgButton;
    QPushButton* copyButton;
    QLabel* sizeLabel;
    QCheckBox* asShownCheck;
    QSpinBox* widthSpin;
    QSpinBox* heightSpin;
    QLabel* hintLabel;
    QLabel* readoutLabel;
    QLabel* statusLabel; // what the last export or copy did

  private:
    // A save or a copy said on the status line: green, or red when it failed.
    void showStatus(const QString& text, bool success);
    void applyCaptions();
    void rebuild();
    void saveWithDialog(const Text& filter, const QString& extension);

    ChartData m_data;
    Language m_language = Language::English;
    InterfaceLanguage::Subscription m_languageChanges;
};

} // namespace veltrana
