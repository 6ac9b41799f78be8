#include "web/Unit2.h"

#include "app/Startup.h"
#include "app/Unit1.h"
#include "forms/Colors.h"
#include "i18n/UiText.h"
#include "web/Unit8.h"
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

TForm2::TForm2() : TForm(kClientWidth, kClientHeight) {
    QWidget* c = client();
    setColor(clTeal);
    CppWebBrowser1 = createWebBrowser(c);
    place(CppWebBrowser1, 8, 64, 977, 585);
    // The designed captions; the caption table replaces them on creation.
    Panel1 = greenPanel(c, 296, "<<<<<  Backward");
    Panel2 = greenPanel(c, 520, "Forward  >>>>>");
    Panel1->onClick = [this] { Panel1Click(); };
    Panel2->onClick = [this] { Panel2Click(); };

    MainMenu1 = std::make_unique<MainMenu>(this);
    N1 = MainMenu1->addMenu(QStringLiteral("Window"));
    N2 = MainMenu1->addItem(N1, QStringLiteral("Analysis"));
    N3 = MainMenu1->addItem(N1, QStringLiteral("Rambler"));
    N2->onClick = [this] { N2Click(); };
    N3->onClick = [this] { N3Click(); };
    applyCaptions();
}

TForm2::~TForm2() = default;

void TForm2::applyCaptions() {
    setCaption(uiText(kTitle, m_language));
    N1->setTitle(uiText(kWindow, m_language));
    N2->setCaption(uiText(kAnalysis, m_language));
    N3->setCaption(uiText(kRambler, m_language));
    Panel1->setCaption(uiText(kBackward, m_language));
    Panel2->setCaption(uiText(kForward, m_language));
}

void TForm2::FormCreate() {
    m_language = readLanguageFile(m_language);
    applyCaptions();
    m_pageAddress = CppWebBrowser1->Path() + uiText(kPage, m_language);
    CppWebBrowser1->Navigate(m_pageAddress);
}

void TForm2::Panel1Click() {
    CppWebBrowser1->GoBack();
}

void TForm2::Panel2Click() {
    CppWebBrowser1->GoForward();
}

void TForm2::N2Click() {
    Close();
    Form1->Show();
}

void TForm2::N3Click() {
    Close();
    Form8->Show();
}
