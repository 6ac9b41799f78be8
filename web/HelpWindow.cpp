#include "web/HelpWindow.h"
#include "forms/Colors.h"
#include "i18n/UiText.h"
#include "web/WebSettings.h"

#include <QMenu>

using namespace forms;
using namespace veltrana;

namespace {
// The designed window is 998 x 703 with its frame, caption and main menu.
constexpr int kClientWidth = 990;
constexpr int kClientHeight = 651;

const Text kTitle{"Veltrana - HELP", "Велтрана - ПОМОЩЬ"};
const Text kWindow{"Window", "Окно"};
const Text kAnalysis{"Analysis", "Анализ"};
const Text kRambler{"Rambler", "Бродилка"};
const Text kBackward{"<<<  Backward", "<<<  Назад"};
const Text kForward{"Forward  >>>", "Вперед  >>>"};
const Text kPage{web::kHelpPageEnglish, web::kHelpPageRussian};

Panel* greenPanel(QWidget* parent, int x, const char* caption) {
    auto* p = new Panel(parent, x, 16, 121, 33, QString::fromUtf8(caption));
    p->setColor(clGreen);
    setFontLook(p, clWhite, true, false, false, 13);
    p->setCursor(Qt::PointingHandCursor);
    return p;
}
} // namespace

HelpWindow::HelpWindow() : Form(kClientWidth, kClientHeight) {
    QWidget* c = client();
    setColor(clTeal);
    browser = createWebBrowser(c);
    place(browser, 8, 64, 977, 585);
    // The designed captions; the caption table replaces them on creation.
    backPanel = greenPanel(c, 296, "<<<<<  Backward");
    forwardPanel = greenPanel(c, 520, "Forward  >>>>>");
    backPanel->onClick = [this] { goBack(); };
    forwardPanel->onClick = [this] { goForward(); };

    mainMenu = std::make_unique<MainMenu>(this);
    windowMenu = mainMenu->addMenu(QStringLiteral("Window"));
    analysisMenuItem = mainMenu->addItem(windowMenu, QStringLiteral("Analysis"));
    browserMenuItem = mainMenu->addItem(windowMenu, QStringLiteral("Rambler"));
    analysisMenuItem->onClick = [this] { showAnalysis(); };
    browserMenuItem->onClick = [this] { showBrowser(); };
    applyCaptions();
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::applyCaptions() {
    setCaption(uiText(kTitle, m_language));
    windowMenu->setTitle(uiText(kWindow, m_language));
    analysisMenuItem->setCaption(uiText(kAnalysis, m_language));
    browserMenuItem->setCaption(uiText(kRambler, m_language));
    backPanel->setCaption(uiText(kBackward, m_language));
    forwardPanel->setCaption(uiText(kForward, m_language));
}

void HelpWindow::onActivated() {
    m_language = readLanguageFile(m_language);
    applyCaptions();
    m_pageAddress = browser->Path() + uiText(kPage, m_language);
    browser->Navigate(m_pageAddress);
}

void HelpWindow::goBack() {
    browser->GoBack();
}

void HelpWindow::goForward() {
    browser->GoForward();
}

void HelpWindow::showAnalysis() {
    Close();
    if (showAnalysisAction) showAnalysisAction();
}

void HelpWindow::showBrowser() {
    Close();
    if (showBrowserAction) showBrowserAction();
}
