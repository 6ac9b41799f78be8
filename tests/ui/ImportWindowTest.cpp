// The fixture table of data files through the window: the "Open Data File" button
// clicked, the file dialog and the import's questions answered as a user would.
#include "ui/MainWindow.h"
#include "ui/forms/Colors.h"
#include "support/ImportCases.h"
#include "support/WindowsFixture.h"

#include <QApplication>
#include <QInputDialog>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

namespace veltrana {
namespace {

class ImportWindowTest : public test::WindowsTest {
  protected:
    QString statusText() const { return mainWindow->statusPanel->caption(); }
    void clickOpen(const std::string& path) {
        dialogs.answerFile(QString::fromStdString(path));
        QTest::mouseClick(mainWindow->openDataFileButton, Qt::LeftButton);
    }
};

TEST_F(ImportWindowTest, EveryImportCaseGivesItsValuesOrItsRefusalInRed) {
    for (const test::ImportCase& c : test::importCases()) {
        // The window has questions for gaps, the newest 999 and the date order; the
        // column and the decimal comma are the runner's options.
        if (c.table.column.chosen() || c.table.decimal == DecimalMark::Comma) continue;
        // An ambiguous order is always asked, so it has no refusal here.
        if (c.refused && c.fault == "AmbiguousDates") continue;
        // The window's question takes the newest 999, no other count.
        if (c.table.lastValues > 0 && c.table.lastValues != kMaxSeriesLength) continue;
        SCOPED_TRACE(c.label());
        writeFile("base.txt", "7\n8\n9\n");
        clickOpen("base.txt");
        ASSERT_EQ(mainWindow->seriesList->count(), 3);
        const std::size_t asked = dialogs.questions.size();
        const bool yes = c.table.fill == MissingFill::Linear || c.table.lastValues > 0 ||
                         c.table.dateOrder == DateOrder::DayFirst;
        if (yes) dialogs.answerQuestion(forms::Answer::Yes);
        const std::string path = test::importCasePath(c.file);
        clickOpen(path);
        if (c.table.dateOrder != DateOrder::Unknown || yes) {
            EXPECT_EQ(dialogs.questions.size(), asked + 1);
        }
        if (c.refused) {
            EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
            EXPECT_EQ(mainWindow->seriesList->count(), 3); // the series before stays
            if (std::filesystem::exists(path)) {
                const std::string text = statusText().toStdString();
                EXPECT_NE(text.find(path), std::string::npos) << text;
                if (c.keys.at("line") != "0") {
                    EXPECT_NE(text.find("line " + c.keys.at("line")), std::string::npos) << text;
                }
            }
            continue;
        }
        EXPECT_NE(mainWindow->statusPanel->color(), forms::clRed) << statusText().toStdString();
        ASSERT_EQ(mainWindow->seriesList->count(), c.count);
        // A dated series shows "date: value", a plain one the value alone.
        const QString first = mainWindow->seriesList->itemText(0);
        const QString last = mainWindow->seriesList->itemText(static_cast<int>(c.count) - 1);
        if (c.keys.count("date")) {
            EXPECT_EQ(itemLabel(first).toStdString(), c.keys.at("date"));
            if (c.keys.count("lastdate")) { EXPECT_EQ(itemLabel(last).toStdString(), c.keys.at("lastdate")); }
            EXPECT_EQ(static_cast<float>(itemValue(first)), std::stof(c.keys.at("first")));
            EXPECT_EQ(static_cast<float>(itemValue(last)), std::stof(c.keys.at("last")));
        } else if (!c.keys.count("period")) {
            EXPECT_EQ(first.toFloat(), std::stof(c.keys.at("first")));
            EXPECT_EQ(last.toFloat(), std::stof(c.keys.at("last")));
        }
        EXPECT_EQ(mainWindow->fileNamePanel->caption().toStdString(), path);
    }
}

// Several columns of numbers: the choice shows the first rows and the columns, and
// reads the chosen one; its last item reads the commas as decimal commas.
TEST_F(ImportWindowTest, TheColumnIsChosenOverTheFirstRows) {
    const std::string two = test::importCasePath("two-values.csv");
    dialogs.answerChoice(1);
    clickOpen(two);
    ASSERT_EQ(dialogs.choices.size(), 1u);
    EXPECT_TRUE(dialogs.choices[0].contains(QStringLiteral("\na | b\n1.5 | 2\n2.5 | 4\n")))
        << dialogs.choices[0].toStdString();
    EXPECT_TRUE(dialogs.choices[0].endsWith(QStringLiteral("|a|b|(none: the commas are decimal commas)")));
    ASSERT_EQ(mainWindow->seriesList->count(), 5);
    EXPECT_EQ(mainWindow->seriesList->itemText(4), "10");

    dialogs.answerChoice(2);
    clickOpen(test::importCasePath("decimal-comma-lines.txt"));
    ASSERT_EQ(mainWindow->seriesList->count(), 3);
    EXPECT_EQ(mainWindow->seriesList->itemText(0), "1.5");

    // Each file opens on the choice made for it last: the column b, the decimal commas.
    dialogs.answerChoice(0);
    clickOpen(two);
    dialogs.answerChoice(0);
    clickOpen(test::importCasePath("decimal-comma-lines.txt"));
    EXPECT_EQ(dialogs.choiceCurrents, (std::vector<int>{0, 0, 1, 2}));
    ASSERT_EQ(mainWindow->seriesList->count(), 3);
    EXPECT_EQ(mainWindow->seriesList->itemText(0), "1"); // its first column, taken now

    // Cancelled: refused in red, the series kept.
    clickOpen(two);
    EXPECT_EQ(mainWindow->seriesList->count(), 3);
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
    EXPECT_TRUE(statusText().contains(QStringLiteral("several columns of numbers (a, b)")));
}

// The real choice dialog for a file deep in folders, in both languages: no wider than the
// main window, the path cut in its middle with the file's name whole; Down and Enter take
// the second column, and next time Enter takes the column remembered.
TEST_F(ImportWindowTest, TheColumnChoiceForALongPathStaysWithinTheWindow) {
    const std::string folder = std::string(70, 'a') + "/" + std::string(70, 'b') + "/" + std::string(70, 'c');
    std::filesystem::create_directories(folder);
    const std::string path = std::filesystem::absolute(folder + "/two-values.csv").string();
    std::filesystem::copy_file(test::importCasePath("two-values.csv"), path);
    dialogs.realChoice = true;
    for (const bool down : {true, false}) {
        int width = 0;
        QString label;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) return;
            poll.stop();
            width = dialog->frameGeometry().width();
            label = dialog->labelText();
            if (down) QTest::keyClick(dialog->focusWidget(), Qt::Key_Down);
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        });
        poll.start(10);
        clickOpen(path);
        SCOPED_TRACE(label.toStdString());
        EXPECT_GT(width, 0);
        EXPECT_LE(width, mainWindow->width());
        EXPECT_TRUE(label.contains(QStringLiteral("/two-values.csv")));
        EXPECT_FALSE(label.contains(QString(70, QLatin1Char('b'))));
        ASSERT_EQ(mainWindow->seriesList->count(), 5);
        EXPECT_EQ(mainWindow->seriesList->itemText(4), "10"); // the column b
        QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    }
    EXPECT_EQ(dialogs.choiceCurrents, (std::vector<int>{0, 1}));
}

TEST_F(ImportWindowTest, TheQuestionsFollowTheLanguage) {
    QTest::mouseClick(mainWindow->languageSwitch, Qt::LeftButton);
    ASSERT_EQ(mainWindow->state.UiLanguage, Language::Russian);
    const std::string path = test::importCasePath("na-inside.csv");
    clickOpen(path);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_TRUE(dialogs.questions[0].contains(QString::fromUtf8("Заполнить их линейной интерполяцией?")))
        << dialogs.questions[0].toStdString();
    EXPECT_EQ(statusText().toStdString(),
              path + ", строка 11: пропуски внутри ряда, строки 11; заполните их линейной интерполяцией или "
                     "исправьте файл.");
    EXPECT_EQ(mainWindow->statusPanel->color(), forms::clRed);
    screenshot(mainWindow, QStringLiteral("import-refused-russian"));
}

} // namespace
} // namespace veltrana
