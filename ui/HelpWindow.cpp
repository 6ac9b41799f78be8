/*
 * Shows a help page picked by the interface language in an embedded browser control and leads on
 * to two other windows. The constructor builds the controls with English captions. Each activation
 * then reads the current language, sets the captions again and navigates afresh, so a language
 * switched elsewhere takes effect the next time this window is activated.
 */
#include "ui/HelpWindow.h"
#include "ui/forms/Colors.h"
#include "ui/forms/UiText.h"
#include "workfiles/WebSettings.h"
#include "workfiles/LanguageFile.h"

#include <QMenu>

using namespace forms;
using namespace veltrana;

namespace {
// The window is 998 x 703 with its frame, caption and main menu.
constexpr int kClientWidth = 990;
constexpr int kClientHeight = 651;

// The help window's captions and its page in each language.
struct Captions {
    Text window;
    Text windowMenu;
    Text analysisMenuItem;
    Text browserMenuItem;
    Text backPanel;
    Text forwardPanel;
    Text page;
};
// Each pair holds the English text first and the Russian second. The page is picked by the same
// rule as the captions, so the two cannot differ in language.
const Captions kCaptions{
    .window = {"Veltrana - HELP", "Велтрана - ПОМОЩЬ"},
    .windowMenu = {"Window", "Окно"},
    .analysisMenuItem = {"Analysis", "Анализ"},
    .browserMenuItem = {"Rambler", "Бродилка"},
    .backPanel = {"<<<  Backward", "<<<  Назад"},
    .forwardPanel = {"Forward  >>>", "Вперед  >>>"},
    .page = {web::kHelpPageEnglish, web::kHelpPageRussian},
};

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
    // The default captions; the caption table replaces them on creation.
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
    // This dereferences the panels, the menu and its items, so it has to stay after their
    // creation. m_language is still English here; the first activation replaces it.
    applyCaptions();
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::applyCaptions() {
    setCaption(uiText(kCaptions.window, m_language));
    windowMenu->setTitle(uiText(kCaptions.windowMenu, m_language));
    analysisMenuItem->setCaption(uiText(kCaptions.analysisMenuItem, m_language));
    browserMenuItem->setCaption(uiText(kCaptions.browserMenuItem, m_language));
    backPanel->setCaption(uiText(kCaptions.backPanel, m_language));
    forwardPanel->setCaption(uiText(kCaptions.forwardPanel, m_language));
}

void HelpWindow::onActivated() {
    m_language = interfaceLanguage().current();
    applyCaptions();
    // Path() and the page text are joined with nothing between them, so any separator needed must
    // be part of one of the two.
    m_pageAddress = browser->Path() + uiText(kCaptions.page, m_language);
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
    // Calling an empty std::function throws std::bad_function_call, so without the test an action
    // not handed in would end in an exception instead of a plain close.
    if (showAnalysisAction) showAnalysisAction();
}

void HelpWindow::showBrowser() {
    Close();
    if (showBrowserAction) showBrowserAction();
}
