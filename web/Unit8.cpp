#include "web/Unit8.h"

#include "forms/Colors.h"
#include "forms/Dialogs.h"
#include "i18n/UiText.h"
#include "i18n/WebTexts.h"
#include "web/WebSettings.h"

#include <QFontMetrics>
#include <QSignalBlocker>

using namespace forms;
using namespace veltrana;

namespace {
// The designed window is 1032 x 748 with its frame and caption.
constexpr int kClientWidth = 1024;
constexpr int kClientHeight = 720;

const Text kTitle{"Veltrana - RAMBLER", "Велтрана - БРОДИЛКА"};
const Text kGo{"Go -->", "Переход -->"};
const Text kStop{"Stop", "Стоп"};
const Text kRefresh{"Refresh", "Обновить"};
const Text kForward{"Forward  >>>>>", "Вперед  >>>>>"};
const Text kBackward{"<<<<<  Backward", "<<<<<  Назад"};

Panel* clickPanel(QWidget* parent, int x, int y, int w, int h, const QColor& color, const char* caption) {
    auto* p = new Panel(parent, x, y, w, h, QString::fromUtf8(caption));
    p->setColor(color);
    setFontLook(p, color == clAqua || color == clRed ? clBlack : clWhite, true, false, false, 13);
    p->setCursor(Qt::PointingHandCursor);
    return p;
}

// The designed captions are wider in the fonts available here than in the designed one:
// shrink the font until the caption fits its control.
template <class Control>
void setFittedCaption(Control* c, const QString& caption, int pixelSize, int margin) {
    c->setCaption(caption);
    QFont f = c->font();
    f.setPixelSize(pixelSize);
    while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(caption) > c->width() - margin)
        f.setPixelSize(f.pixelSize() - 1);
    c->setFont(f);
}

struct Place {
    int left, width;
};
// Button1, Button3 ... Button8 along the bottom.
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

TForm8::TForm8() : TForm(kClientWidth, kClientHeight) {
    QWidget* c = client();
    setColor(clBtnFace);
    CppWebBrowser1 = createWebBrowser(c);
    place(CppWebBrowser1, 16, 48, 993, 625);
    ComboBox1 = new ComboBox(c, 16, 8, 313, 21);
    ComboBox1->setTextValue(QString::fromUtf8(web::kDefaultAddress));
    Button2 = new Button(c, 352, 8, 65, 25, QStringLiteral("Go  -->"));
    Panel4 = clickPanel(c, 496, 0, 121, 33, clGreen, "<<<<<  Backward");
    Panel1 = clickPanel(c, 640, 0, 73, 41, clRed, "Stop");
    Panel3 = clickPanel(c, 736, 0, 121, 33, clGreen, "Forward  >>>>>");
    Panel2 = clickPanel(c, 904, 0, 105, 41, clAqua, "Refresh");
    for (size_t i = 0; i < quickLinks.size(); ++i) {
        quickLinks[i] = new Button(c, kQuickLinkPlaces[i].left, 688, kQuickLinkPlaces[i].width, 25,
                                   QString::fromUtf8(web::kQuickLinks[i].caption));
        quickLinks[i]->setObjectName(QString::fromUtf8(web::kQuickLinks[i].button));
        quickLinks[i]->onClick = [this, i] { quickLinkClick(static_cast<int>(i)); };
    }
    Button2->onClick = [this] { Button2Click(); };
    Panel1->onClick = [this] { Panel1Click(); };
    Panel2->onClick = [this] { Panel2Click(); };
    Panel3->onClick = [this] { Panel3Click(); };
    Panel4->onClick = [this] { Panel4Click(); };
    ComboBox1->onChange = [this] { ComboBox1Change(); };
    applyCaptions();
}

void TForm8::applyCaptions() {
    setCaption(uiText(kTitle, m_language));
    setFittedCaption(Button2, uiText(kGo, m_language), 11, 10);
    setFittedCaption(Panel1, uiText(kStop, m_language), 13, 4);
    setFittedCaption(Panel2, uiText(kRefresh, m_language), 13, 4);
    setFittedCaption(Panel3, uiText(kForward, m_language), 13, 4);
    setFittedCaption(Panel4, uiText(kBackward, m_language), 13, 4);
}

void TForm8::showAddressList() {
    // Replacing the items must not change what is in the box.
    const QString text = ComboBox1->Text();
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->clear();
    for (const std::string& a : m_addresses.items())
        ComboBox1->addItem(QString::fromStdString(a));
    ComboBox1->setTextValue(text);
}

void TForm8::FormCreate() {
    const QString startPage = CppWebBrowser1->Path() + QString::fromUtf8(web::kStartPage);
    m_language = readLanguageFile(m_language);
    applyCaptions();
    // A missing list (every first run) is an empty list, and the start page still shows.
    m_addresses.reload(startPage.toStdString());
    showAddressList();
    CppWebBrowser1->Navigate(startPage);
}

void TForm8::Button2Click() {
    const QString address = ComboBox1->Text();
    CppWebBrowser1->Navigate(address);
    const bool saved = m_addresses.go(address.toStdString());
    showAddressList();
    if (!saved) forms::dialogs().showError(uiText(webTexts::kListNotSaved, m_language));
}

void TForm8::quickLinkClick(int index) {
    const QString target = QString::fromUtf8(web::kQuickLinks[static_cast<size_t>(index)].target);
    ComboBox1->setTextValue(target);
    CppWebBrowser1->Navigate(target);
}

void TForm8::Panel1Click() {
    CppWebBrowser1->Stop();
}
void TForm8::Panel2Click() {
    CppWebBrowser1->Refresh();
}
void TForm8::Panel3Click() {
    CppWebBrowser1->GoForward();
}
void TForm8::Panel4Click() {
    CppWebBrowser1->GoBack();
}
