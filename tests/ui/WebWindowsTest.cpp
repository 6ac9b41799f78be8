/*
 * Exercises the help and browser windows: which page each navigates to, its captions in both
 * languages, and the address list kept in addresses.tmp. Most tests replace the engine with a
 * recorder that logs calls as text, so a test acts on a window and then compares the log, the list
 * and the file. Showing the browser window rereads the file and appends the start page, while go()
 * saves the list; the list tests depend on that cycle. A second fixture uses the real engine to
 * take screenshots.
 */
#include "support/WindowsFixture.h"
#include "ui/BrowserWindow.h"
#include "ui/HelpWindow.h"
#include "ui/RecordingBrowser.h"

#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <QWebEngineView>
#include <filesystem>
#include <gtest/gtest.h>

namespace veltrana {
namespace {

using test::RecordingBrowser;

// Every window of the program with recording browser controls in place of the engine.
class WebWindowsTest : public test::WindowsTest {
  protected:
    void SetUp() override {
        // Installed before the base SetUp, so that the windows made there get recorders. The casts
        // in browser() rely on it.
        setWebBrowserFactory([](QWidget* parent) { return new RecordingBrowser(parent); });
        WindowsTest::SetUp();
    }
    void TearDown() override {
        // The windows go first, then the factory is emptied. A later fixture that sets no factory,
        // such as the screenshot one below, then gets the real engine again.
        WindowsTest::TearDown();
        setWebBrowserFactory({});
    }
    // The cast is unchecked and holds only for controls made by the factory set in SetUp.
    static RecordingBrowser* browser(QWidget* control) { return static_cast<RecordingBrowser*>(control); }
    // Returned by reference, so a test can clear the log and then compare just the calls that
    // follow.
    QStringList& helpCalls() { return browser(helpWindow->browser)->calls; }
    QStringList& webCalls() { return browser(browserWindow->browser)->calls; }
    QStringList addressItems() const { return browserWindow->addressBox->items(); }
    // Goes back to the main window first, so the next showHelp or showBrowser activates its window
    // anew and brings up the captions and the page of the new language.
    void switchLanguage() {
        mainWindow->Show();
        mainWindow->switchLanguage();
    }

    const QString kStart = QStringLiteral("/opt/veltrana/myblank.htm");
};

TEST_F(WebWindowsTest, HelpShowsThePageOfTheLanguage) {
    mainWindow->showHelp();
    ASSERT_TRUE(helpWindow->Visible());
    EXPECT_EQ(helpCalls().last(), "Navigate /opt/veltrana/help-e.htm");
    EXPECT_EQ(helpWindow->caption(), "Veltrana - HELP");
    EXPECT_EQ(helpWindow->browserMenuItem->caption(), "Rambler");
    EXPECT_EQ(helpWindow->backPanel->caption(), "<<<  Backward");

    switchLanguage();
    mainWindow->showHelp();
    EXPECT_EQ(helpCalls().last(), "Navigate /opt/veltrana/help.htm");
    EXPECT_EQ(helpWindow->caption(), "Велтрана - ПОМОЩЬ");
    EXPECT_EQ(helpWindow->windowMenu->title(), "Окно");
    EXPECT_EQ(helpWindow->analysisMenuItem->caption(), "Анализ");
    EXPECT_EQ(helpWindow->browserMenuItem->caption(), "Бродилка");
    EXPECT_EQ(helpWindow->forwardPanel->caption(), "Вперед  >>>");
}

TEST_F(WebWindowsTest, HelpPanelsAndMenu) {
    mainWindow->showHelp();
    // Drops the navigation made by opening the window; otherwise the exact comparison below would
    // include it.
    helpCalls().clear();
    helpWindow->backPanel->onClick();
    helpWindow->forwardPanel->onClick();
    EXPECT_EQ(helpCalls(), (QStringList{"GoBack", "GoForward"}));

    // The menu replaces one window with the other: help is hidden as the browser window opens, and
    // that opening navigates to the start page.
    helpWindow->browserMenuItem->Click();
    EXPECT_FALSE(helpWindow->Visible());
    ASSERT_TRUE(browserWindow->Visible());
    EXPECT_EQ(webCalls().last(), "Navigate " + kStart);

    mainWindow->showHelp();
    helpWindow->analysisMenuItem->Click();
    EXPECT_FALSE(helpWindow->Visible());
    EXPECT_EQ(forms::Form::activeForm(), mainWindow);
}

TEST_F(WebWindowsTest, FirstRunShowsTheStartPageWithoutAList) {
    ASSERT_FALSE(exists("addresses.tmp"));
    mainWindow->showBrowser();
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(addressItems(), QStringList{kStart});
    EXPECT_EQ(webCalls().last(), "Navigate " + kStart);
    // The box keeps its default address although the start page is the one loaded, so a first go()
    // leads to the default address.
    EXPECT_EQ(browserWindow->addressBox->Text(), "www.rambler.ru");
    EXPECT_EQ(browserWindow->caption(), "Veltrana - RAMBLER");
    EXPECT_EQ(browserWindow->goButton->caption(), "Go -->");
}

TEST_F(WebWindowsTest, GoAndQuickLinksFillTheList) {
    mainWindow->showBrowser();
    browserWindow->go(); // the box still holds its default address
    browserWindow->go();
    // The whole list is saved, start page included, with each entry ended by CR LF. Duplicates are
    // kept: going twice to the same address gives two lines.
    EXPECT_EQ(readFile("addresses.tmp"), "/opt/veltrana/myblank.htm\r\nwww.rambler.ru\r\nwww.rambler.ru\r\n");

    webCalls().clear();
    browserWindow->openQuickLink(0); // YANDEX
    EXPECT_EQ(browserWindow->addressBox->Text(), "www.yandex.ru");
    EXPECT_EQ(webCalls(), QStringList{"Navigate www.yandex.ru"});
    EXPECT_EQ(addressItems().size(), 3); // a quick link neither lists nor saves
    // Only now does the address picked by the quick link enter the list and the file, as the
    // fourth entry.
    browserWindow->go();
    EXPECT_EQ(webCalls().last(), "Navigate www.yandex.ru");
    EXPECT_EQ(addressItems().last(), "www.yandex.ru");
    EXPECT_TRUE(readFile("addresses.tmp").ends_with("www.rambler.ru\r\nwww.yandex.ru\r\n"));

    // Choosing a list entry only fills the box.
    webCalls().clear();
    browserWindow->addressBox->setCurrentIndex(0);
    EXPECT_EQ(browserWindow->addressBox->Text(), kStart);
    EXPECT_TRUE(webCalls().isEmpty());
}

TEST_F(WebWindowsTest, ActivationRereadsTheListAndAppendsTheStartPage) {
    writeFile("addresses.tmp", "a.org\r\n");
    mainWindow->showBrowser();
    EXPECT_EQ(addressItems(), (QStringList{"a.org", kStart}));

    // Leaving the window and coming back activates it a second time, which rebuilds the list from
    // the file.
    mainWindow->Show();
    browserWindow->Show();
    // The file has not changed, so the list is the file and one start page.
    EXPECT_EQ(addressItems(), (QStringList{"a.org", kStart}));
    EXPECT_EQ(webCalls().last(), "Navigate " + kStart);

    browserWindow->addressBox->setTextValue("b.org");
    browserWindow->go();
    mainWindow->Show();
    browserWindow->Show();
    // The go() above saved the list with its start page, so the file read back already holds one.
    // The activation appends another, which is why the start page stands both before and after
    // b.org.
    EXPECT_EQ(addressItems(), (QStringList{"a.org", kStart, "b.org", kStart}));
    browserWindow->addressBox->setTextValue("c.org");
    browserWindow->go();
    // The appended start page is saved as well, so the file grows from the one line written at the
    // beginning to five.
    EXPECT_EQ(readFile("addresses.tmp"),
              "a.org\r\n/opt/veltrana/myblank.htm\r\nb.org\r\n/opt/veltrana/myblank.htm\r\nc.org\r\n");
}

TEST_F(WebWindowsTest, BrowserPanelsAndRussianCaptions) {
    mainWindow->showBrowser();
    webCalls().clear();
    browserWindow->stopPanel->onClick();
    browserWindow->refreshPanel->onClick();
    browserWindow->forwardPanel->onClick();
    // The panels are clicked in an order unlike that of a page visit, and the log must repeat it
    // exactly, so a panel wired to the wrong call shows up.
    browserWindow->backPanel->onClick();
    EXPECT_EQ(webCalls(), (QStringList{"Stop", "Refresh", "GoForward", "GoBack"}));

    switchLanguage();
    mainWindow->showBrowser();
    EXPECT_EQ(browserWindow->caption(), "Велтрана - БРОДИЛКА");
    EXPECT_EQ(browserWindow->goButton->caption(), "Переход -->");
    EXPECT_EQ(browserWindow->backPanel->caption(), "<<<<<  Назад");
    EXPECT_EQ(browserWindow->quickLinks[6]->caption(), "VELTRANA");
}

TEST_F(WebWindowsTest, AListThatCannotBeSavedIsReported) {
    // A directory of that name makes opening the file for writing fail on any platform.
    std::filesystem::create_directory("addresses.tmp"); // a folder where the file should be
    mainWindow->showBrowser();
    browserWindow->go();
    // Opening the window and going to the address give one error together, not one each.
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(addressItems().last(), "www.rambler.ru"); // kept in the list
}

// The real engine behind the windows, offscreen, for looking at them.
class WebWindowsScreens : public test::WindowsTest {
  protected:
    // The window must already be shown, because the view exists only from then on. The cast holds
    // since this fixture installs no factory of its own.
    static void waitForPage(QWidget* control) {
        auto* real = static_cast<WebEngineBrowser*>(control);
        ASSERT_NE(real->view(), nullptr);
        QEventLoop loop;
        // The success flag is ignored, so a failed load ends the wait too.
        QObject::connect(real->view(), &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
        // An upper limit of 20 seconds on the wait. The loop is the timer's context object, so a
        // timer still pending is dropped when the loop is destroyed.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        QTimer::singleShot(700, &loop, &QEventLoop::quit); // let the page paint
        loop.exec();
    }
};

TEST_F(WebWindowsScreens, HelpAndBrowserInBothLanguages) {
    // The string only names the screenshots. The language itself changes at the end of each pass,
    // so the first pass runs in English, the second in Russian, and the last switch returns to
    // English.
    for (const char* language : {"english", "russian"}) {
        mainWindow->showHelp();
        waitForPage(helpWindow->browser);
        screenshot(helpWindow, QStringLiteral("help-") + language);
        mainWindow->showBrowser();
        waitForPage(browserWindow->browser);
        screenshot(browserWindow, QStringLiteral("rambler-") + language);
        mainWindow->Show();
        mainWindow->switchLanguage();
    }
}

} // namespace
} // namespace veltrana
