// The runner and the windows side by side.
#include "support/WindowsFixture.h"

#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

namespace veltrana {
namespace {

class CliWindowsTest : public test::WindowsTest {};

TEST_F(CliWindowsTest, WindowsShowTheInstalledIcon) {
    const QIcon icon = Form1->windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48, 256}) {
        const QImage shown =
            icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage drawn =
            QImage(QStringLiteral(VELTRANA_SOURCE_DIR "/app/install/icons/veltrana-%1.png").arg(size))
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(drawn.isNull()) << size;
        EXPECT_EQ(shown, drawn) << size;
    }
}

} // namespace
} // namespace veltrana
