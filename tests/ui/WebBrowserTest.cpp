/*
 * Checks how typed text turns into a URL, which folder the browser reports, and that the real web
 * engine loads a local page. The address and path tests load nothing; the last test shows the
 * control and runs an event loop until the load ends or a time limit passes.
 */
#include "ui/WebBrowser.h"
#include "workfiles/WebSettings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace veltrana {
namespace {

TEST(WebBrowserAddress, TypedTextBecomesAnAddress) {
    const struct {
        const char* typed;
        const char* url;
    } cases[] = {
        {"www.example.org", "https://www.example.org"},
        {"  www.example.org/news ", "https://www.example.org/news"},
        {"http://www.example.org/a", "http://www.example.org/a"},
        {"/opt/veltrana/help-e.htm", "file:///opt/veltrana/help-e.htm"},
        {"about:blank", "about:blank"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(addressToUrl(QString::fromUtf8(c.typed)).toString(), c.url) << c.typed;
    // Blanks alone give an invalid URL, not an address with an empty host.
    EXPECT_FALSE(addressToUrl(QStringLiteral("   ")).isValid());
}

TEST(WebBrowserPath, IsTheProgramFolderWithASeparator) {
    WebEngineBrowser browser;
    // The closing separator lets a caller append a file name directly, as the help page test does.
    EXPECT_EQ(browser.Path(), QCoreApplication::applicationDirPath() + "/");
}

// The real engine, offscreen: the view is made on first show and loads the English help
// page delivered beside the program.
TEST(WebEngineSmoke, LoadsTheEnglishHelpPage) {
    WebEngineBrowser browser;
    browser.resize(600, 400);
    // Navigating before the first show creates no view, so the control has to keep the address
    // until there is one.
    browser.Navigate(browser.Path() + web::kHelpPageEnglish);
    EXPECT_EQ(browser.view(), nullptr);
    bool finished = false, ok = false;
    QEventLoop loop;
    browser.show();
    ASSERT_NE(browser.view(), nullptr);
    // Connected before the loop runs, so the end of the load cannot be missed.
    QObject::connect(browser.view(), &QWebEngineView::loadFinished, &loop, [&](bool success) {
        finished = true;
        ok = success;
        loop.quit();
    });
    // After 30 seconds the loop ends with finished still false, which tells a timeout from a load
    // that ended in failure.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(ok);
    EXPECT_EQ(browser.view()->title(), QStringLiteral("Veltrana Help"));
    EXPECT_EQ(browser.view()->url(), QUrl::fromLocalFile(browser.Path() + web::kHelpPageEnglish));
}

} // namespace
} // namespace veltrana
