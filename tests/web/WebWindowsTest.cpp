#include "support/WindowsFixture.h"
#include "web/RecordingBrowser.h"
#include "web/Unit2.h"
#include "web/Unit8.h"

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
        setWebBrowserFactory([](QWidget* parent) { return new RecordingBrowser(parent); });
        WindowsTest::SetUp();
    }
    void TearDown() override {
        WindowsTest::TearDown();
        setWebBrowserFactory({});
    }
    static RecordingBrowser* browser(QWidget* control) { return static_cast<RecordingBrowser*>(control); }
    static QStringList& helpCalls() { return browser(Form2->CppWebBrowser1)->calls; }
    static QStringList& webCalls() { return browser(Form8->CppWebBrowser1)->calls; }
    static QStringList addressItems() { return Form8->ComboBox1->items(); }
    void switchLanguage() {
        Form1->Show();
        Form1->Panel4Click();
    }

    const QString kStart = QStringLiteral("/opt/veltrana/myblank.htm");
};

TEST_F(WebWindowsTest, HelpShowsThePageOfTheLanguage) {
    Form1->N5Click();
    ASSERT_TRUE(Form2->Visible());
    EXPECT_EQ(helpCalls().last(), "Navigate /opt/veltrana/help-e.htm");
    EXPECT_EQ(Form2->caption(), "Veltrana - HELP");
    EXPECT_EQ(Form2->N3->caption(), "Rambler");
    EXPECT_EQ(Form2->Panel1->caption(), "<<<  Backward");

    switchLanguage();
    Form1->N5Click();
    EXPECT_EQ(helpCalls().last(), "Navigate /opt/veltrana/help.htm");
    EXPECT_EQ(Form2->caption(), "Велтрана - ПОМОЩЬ");
    EXPECT_EQ(Form2->N1->title(), "Окно");
    EXPECT_EQ(Form2->N2->caption(), "Анализ");
    EXPECT_EQ(Form2->N3->caption(), "Бродилка");
    EXPECT_EQ(Form2->Panel2->caption(), "Вперед  >>>");
}

TEST_F(WebWindowsTest, HelpPanelsAndMenu) {
    Form1->N5Click();
    helpCalls().clear();
    Form2->Panel1->onClick();
    Form2->Panel2->onClick();
    EXPECT_EQ(helpCalls(), (QStringList{"GoBack", "GoForward"}));

    Form2->N3->Click();
    EXPECT_FALSE(Form2->Visible());
    ASSERT_TRUE(Form8->Visible());
    EXPECT_EQ(webCalls().last(), "Navigate " + kStart);

    Form1->N5Click();
    Form2->N2->Click();
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(forms::TForm::activeForm(), Form1);
}

TEST_F(WebWindowsTest, FirstRunShowsTheStartPageWithoutAList) {
    ASSERT_FALSE(exists("addresses.tmp"));
    Form1->N6Click();
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(addressItems(), QStringList{kStart});
    EXPECT_EQ(webCalls().last(), "Navigate " + kStart);
    EXPECT_EQ(Form8->ComboBox1->Text(), "www.rambler.ru");
    EXPECT_EQ(Form8->caption(), "Veltrana - RAMBLER");
    EXPECT_EQ(Form8->Button2->caption(), "Go -->");
}

TEST_F(WebWindowsTest, GoAndQuickLinksFillTheList) {
    Form1->N6Click();
    Form8->Button2Click(); // the box still holds its designed address
    Form8->Button2Click();
    EXPECT_EQ(readFile("addresses.tmp"), "/opt/veltrana/myblank.htm\r\nwww.rambler.ru\r\nwww.rambler.ru\r\n");

    webCalls().clear();
    Form8->Button1Click(); // YANDEX
    EXPECT_EQ(Form8->ComboBox1->Text(), "www.yandex.ru");
    EXPECT_EQ(webCalls(), QStringList{"Navigate www.yandex.ru"});
    EXPECT_EQ(addressItems().size(), 3); // a quick link neither lists nor saves
    Form8->Button2Click();
    EXPECT_EQ(webCalls().last(), "Navigate www.yandex.ru");
    EXPECT_EQ(addressItems().last(), "www.yandex.ru");
    EXPECT_TRUE(readFile("addresses.tmp").ends_with("www.rambler.ru\r\nwww.yandex.ru\r\n"));

    // Choosing a list entry only fills the box.
    webCalls().clear();
    Form8->ComboBox1->setCurrentIndex(0);
    EXPECT_EQ(Form8->ComboBox1->Text(), kStart);
    EXPECT_TRUE(webCalls().isEmpty());
}

TEST_F(WebWindowsTest, ActivationRereadsTheListAndAppendsTheStartPage) {
    writeFile("addresses.tmp", "a.org\r\n");
    Form1->N6Click();
    EXPECT_EQ(addressItems(), (QStringList{"a.org", kStart}));

    Form1->Show();
    Form8->Show();
    // The file has not changed, so the list is the file and one start page.
    EXPECT_EQ(addressItems(), (QStringList{"a.org", kStart}));
    EXPECT_EQ(webCalls().last(), "Navigate " + kStart);

    Form8->ComboBox1->setTextValue("b.org");
    Form8->Button2Click();
    Form1->Show();
    Form8->Show();
    EXPECT_EQ(addressItems(), (QStringList{"a.org", kStart, "b.org", kStart}));
    Form8->ComboBox1->setTextValue("c.org");
    Form8->Button2Click();
    EXPECT_EQ(readFile("addresses.tmp"),
              "a.org\r\n/opt/veltrana/myblank.htm\r\nb.org\r\n/opt/veltrana/myblank.htm\r\nc.org\r\n");
}

TEST_F(WebWindowsTest, BrowserPanelsAndRussianCaptions) {
    Form1->N6Click();
    webCalls().clear();
    Form8->Panel1->onClick();
    Form8->Panel2->onClick();
    Form8->Panel3->onClick();
    Form8->Panel4->onClick();
    EXPECT_EQ(webCalls(), (QStringList{"Stop", "Refresh", "GoForward", "GoBack"}));

    switchLanguage();
    Form1->N6Click();
    EXPECT_EQ(Form8->caption(), "Велтрана - БРОДИЛКА");
    EXPECT_EQ(Form8->Button2->caption(), "Переход -->");
    EXPECT_EQ(Form8->Panel4->caption(), "<<<<<  Назад");
    EXPECT_EQ(Form8->quickLinks[6]->caption(), "VELTRANA");
}

TEST_F(WebWindowsTest, AListThatCannotBeSavedIsReported) {
    std::filesystem::create_directory("addresses.tmp"); // a folder where the file should be
    Form1->N6Click();
    Form8->Button2Click();
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(addressItems().last(), "www.rambler.ru"); // kept in the list
}

// The real engine behind the windows, offscreen, for looking at them.
class WebWindowsScreens : public test::WindowsTest {
  protected:
    static void waitForPage(QWidget* control) {
        auto* real = static_cast<WebEngineBrowser*>(control);
        ASSERT_NE(real->view(), nullptr);
        QEventLoop loop;
        QObject::connect(real->view(), &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        QTimer::singleShot(700, &loop, &QEventLoop::quit); // let the page paint
        loop.exec();
    }
};

TEST_F(WebWindowsScreens, HelpAndBrowserInBothLanguages) {
    for (const char* language : {"english", "russian"}) {
        Form1->N5Click();
        waitForPage(Form2->CppWebBrowser1);
        screenshot(Form2, QStringLiteral("help-") + language);
        Form1->N6Click();
        waitForPage(Form8->CppWebBrowser1);
        screenshot(Form8, QStringLiteral("rambler-") + language);
        Form1->Show();
        Form1->Panel4Click();
    }
}

} // namespace
} // namespace veltrana
