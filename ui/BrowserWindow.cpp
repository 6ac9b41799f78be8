/*
 * Shows a web browser control with an address box, navigation panels and a row of quick links.
 * Typed addresses pass through m_addresses, which keeps the list behind the box; quick links go
 * straight to the browser and leave that list alone. Each activation takes over the interface
 * language, reloads the list and opens the start page. The captions are fitted to their controls
 * again whenever they are set, because their length changes with the language.
 */
#include "ui/BrowserWindow.h"

#include "ui/forms/Colors.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/UiText.h"
#include "workfiles/WebSettings.h"
#include "ui/WebTexts.h"
#include "workfiles/LanguageFile.h"

#include <QFontMetrics>
#include <QSignalBlocker>

using namespace forms;
using namespace veltrana;

namespace {
// The window is 1032 x 748 with its frame and caption.
constexpr int kClientWidth = 1024;
constexpr int kClientHeight = 720;

// The browser window's captions.
struct Captions {
    Text window;
    Text go;
    Text stop;
    Text refresh;
    Text forward;
    Text backward;
};
// Each entry holds the English text first and the Russian one second.
const Captions kCaptions{
    .window = {"Veltrana - RAMBLER", "Велтрана - БРОДИЛКА"},
    .go = {"Go -->", "Переход -->"},
    .stop = {"Stop", "Стоп"},
    .refresh = {"Refresh", "Обновить"},
    .forward = {"Forward  >>>>>", "Вперед  >>>>>"},
    .backward = {"<<<<<  Backward", "<<<<<  Назад"},
};

Panel* clickPanel(QWidget* parent, int x, int y, int w, int h, const QColor& color, const char* caption) {
    auto* p = new Panel(parent, x, y, w, h, QString::fromUtf8(caption));
    p->setColor(color);
    // Black letters go on the light aqua and on red, white ones on other colours such as the green
    // of the two arrows.
    setFontLook(p, color == clAqua || color == clRed ? clBlack : clWhite, true, false, false, 13);
    p->setCursor(Qt::PointingHandCursor);
    return p;
}

// The captions are wider in the fonts available here than in the narrow sans font they were laid out for:
// shrink the font until the caption fits its control.
template <class Control>
void setFittedCaption(Control* c, const QString& caption, int pixelSize, int margin) {
    c->setCaption(caption);
    QFont f = c->font();
    f.setPixelSize(pixelSize);
    // Starts again from the full size on each call, so a shorter caption in another language grows
    // back. The Go button is 65 wide with a margin of 10, so its text must fit 55 pixels; at 8 the
    // shrinking stops even if the text is still wider.
    while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(caption) > c->width() - margin)
        f.setPixelSize(f.pixelSize() - 1);
    c->setFont(f);
}

struct Place {
    int left, width;
};
// The quick links along the bottom.
constexpr std::array<Place, 7> kQuickLinkPlaces{{
    {32, 105},
    {168, 107},
    {312, 107},
    {456, 107},
    {600, 107},
    {744, 107},
    {888, 107},
}};
} // namespace

BrowserWindow::BrowserWindow() : Form(kClientWidth, kClientHeight) {
    QWidget* c = client();
    setColor(clBtnFace);
    browser = createWebBrowser(c);
    place(browser, 16, 48, 993, 625);
    addressBox = new ComboBox(c, 16, 8, 313, 21);
    addressBox->setTextValue(QString::fromUtf8(web::kDefaultAddress));
    goButton = new Button(c, 352, 8, 65, 25, QStringLiteral("Go  -->"));
    backPanel = clickPanel(c, 496, 0, 121, 33, clGreen, "<<<<<  Backward");
    stopPanel = clickPanel(c, 640, 0, 73, 41, clRed, "Stop");
    forwardPanel = clickPanel(c, 736, 0, 121, 33, clGreen, "Forward  >>>>>");
    refreshPanel = clickPanel(c, 904, 0, 105, 41, clAqua, "Refresh");
    for (size_t i = 0; i < quickLinks.size(); ++i) {
        quickLinks[i] = new Button(c, kQuickLinkPlaces[i].left, 688, kQuickLinkPlaces[i].width, 25,
                                   QString::fromUtf8(web::kQuickLinks[i].caption));
        // The index is captured by value, since the loop variable is gone by the time the button
        // is clicked.
        quickLinks[i]->onClick = [this, i] { openQuickLink(static_cast<int>(i)); };
    }
    goButton->onClick = [this] { go(); };
    stopPanel->onClick = [this] { stop(); };
    refreshPanel->onClick = [this] { refresh(); };
    forwardPanel->onClick = [this] { goForward(); };
    backPanel->onClick = [this] { goBack(); };
    // Replaces the captions given above with fitted ones, so it must run after the controls exist.
    applyCaptions();
}

void BrowserWindow::applyCaptions() {
    setCaption(uiText(kCaptions.window, m_language));
    setFittedCaption(goButton, uiText(kCaptions.go, m_language), 11, 10);
    setFittedCaption(stopPanel, uiText(kCaptions.stop, m_language), 13, 4);
    setFittedCaption(refreshPanel, uiText(kCaptions.refresh, m_language), 13, 4);
    setFittedCaption(forwardPanel, uiText(kCaptions.forward, m_language), 13, 4);
    setFittedCaption(backPanel, uiText(kCaptions.backward, m_language), 13, 4);
}

void BrowserWindow::showAddressList() {
    // Replacing the items must not change what is in the box.
    const QString text = addressBox->Text();
    const QSignalBlocker quiet(addressBox);
    addressBox->clear();
    for (const std::string& a : m_addresses.items())
        addressBox->addItem(QString::fromStdString(a));
    addressBox->setTextValue(text);
}

void BrowserWindow::onActivated() {
    // The start page is a local path built from the browser's own folder.
    const QString startPage = browser->Path() + QString::fromUtf8(web::kStartPage);
    // Read before applyCaptions(), which works from m_language.
    m_language = interfaceLanguage().current();
    applyCaptions();
    // A missing list (every first run) is an empty list, and the start page still shows.
    m_addresses.reload(startPage.toStdString());
    showAddressList();
    browser->Navigate(startPage);
}

void BrowserWindow::go() {
    const QString address = addressBox->Text();
    browser->Navigate(address);
    // The page is requested before the list is saved, so a failed save costs only the list entry.
    // The error comes last, when the box already shows the updated list.
    const bool saved = m_addresses.go(address.toStdString());
    showAddressList();
    if (!saved) forms::dialogs().showError(uiText(webTexts::kListNotSaved, m_language));
}

void BrowserWindow::openQuickLink(int index) {
    const QString target = QString::fromUtf8(web::kQuickLinks[static_cast<size_t>(index)].target);
    // The box shows where the link leads, so Go can open the same target again.
    addressBox->setTextValue(target);
    browser->Navigate(target);
}

void BrowserWindow::stop() {
    browser->Stop();
}
void BrowserWindow::refresh() {
    browser->Refresh();
}
void BrowserWindow::goForward() {
    browser->GoForward();
}
void BrowserWindow::goBack() {
    browser->GoBack();
}
