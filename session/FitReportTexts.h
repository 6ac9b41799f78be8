#pragma once
// The fit report as lines of a key, a label in the interface language and a value. The
// runner prints "key: value"; the report window shows "label  value".
#include "session/FitReport.h"

#include "i18n/Language.h"
#include "workfiles/TableReader.h"

#include <string>
#include <vector>

namespace veltrana::fitReportTexts {

struct ReportLine {
    std::string key;   // fixed English key: p, d, q, phi1, theta1, ma1, mu, c0, sigma2, ...
    std::string label; // the key said in the language
    std::string value; // numbers in full double precision (shortest exact text)
};

// Every line of a report whose status is Done; for another status, the one line
// "status" with its reason. "warning" lines come last, one per warning, or one "none".
// With the series' dates, the first residual is named by the date of its value.
std::vector<ReportLine> reportLines(const FitReport& report, Language language,
                                    const std::optional<DateAxis>& dates = std::nullopt);

// The reason a report could not be made ("no fitted model in the working files", ...).
std::string statusText(FitReportStatus status, Language language);

// The menu item's caption, the report window's title (named like the program's other
// windows) and its note on the sign of theta.
std::string title(Language language);
std::string windowTitle(Language language);
std::string signNote(Language language);

// The report window's buttons, its save dialog and the status after each (%1 the file).
struct WindowCaptions {
    Text copy;
    Text saveAs;
    Text saveTitle;
    Text filter;
    Text copied;
    Text saved;
    Text notSaved;
};
extern const WindowCaptions kWindowCaptions;

// The report as "key: value" lines, as the runner's --report prints it.
std::string reportText(const std::vector<ReportLine>& lines);

// A value as the window shows it: a number with 6 significant digits (every row alike),
// any other text as it is.
std::string shownValue(const std::string& value);

// Numbers as the report shows them: the shortest text that reads back to the same
// double; "nan" where a value is undefined.
std::string number(double value);

} // namespace veltrana::fitReportTexts
