#pragma once
// A browser control that records what the windows ask of it, for window tests.
#include "ui/WebBrowser.h"

#include <QStringList>

namespace veltrana::test {

class RecordingBrowser : public WebBrowser {
  public:
    explicit RecordingBrowser(QWidget* parent = nullptr) : WebBrowser(parent) {}

    void Navigate(const QString& address) override { calls << QStringLiteral("Navigate ") + address; }
    void GoBack() override { calls << QStringLiteral("GoBack"); }
    void GoForward() override { calls << QStringLiteral("GoForward"); }
    void Refresh() override { calls << QStringLiteral("Refresh"); }
    void Stop() override { calls << QStringLiteral("Stop"); }
    QString Path() const override { return path; }

    QStringList calls;
    QString path = QStringLiteral("/opt/veltrana/");
};

} // namespace veltrana::test
