#include "support/WindowsFixture.h"

#include <QDir>
#include <QPixmap>

namespace veltrana::test {

void WindowsTest::screenshot(QWidget* w, const QString& name) {
    const QString dir = QStringLiteral(VELTRANA_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace veltrana::test
