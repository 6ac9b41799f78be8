/*
 * Builds the form controls on Qt Widgets: panels, labels, buttons, edits, lists, a spin edit, a
 * drawing surface and menus. The widget constructors set fixed pixel positions through place(),
 * and user actions go from Qt signals or event overrides through dispatch() to handler members
 * such as onClick. CSpinEdit keeps its value in a model object and copies that model's text into
 * its field. Canvas draws into the QImage held by Image and calls changed after a line or an
 * ellipse, upon which Image copies the picture to its label. The menu classes own their MenuItem
 * wrappers, while the QActions belong to the Qt menus.
 */
#include "ui/forms/Controls.h"

#include "common/TextFiles.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/Dispatch.h"
#include "ui/forms/Form.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

namespace forms {

void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(left, top, width, height);
}

// Sets the whole look at once: bold, italic and underline are overwritten, not added to what the
// widget had, while the font family stays.
void setFontLook(QWidget* w, const QColor& color, bool bold, bool italic, bool underline, int pixelSize) {
    QFont f = w->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    w->setFont(f);
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    // A check box's caption is window text; its tick is drawn in the text colour on the
    // white box, so a white caption would leave the tick unseen.
    if (!qobject_cast<QCheckBox*>(w)) p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    w->setPalette(p);
}

// Both roles are set because plain widgets paint their background from Window and entry fields and
// lists from Base. Without autoFillBackground a plain child widget would let its parent show
// through.
void setBackground(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// --- Panel ---------------------------------------------------------------------------

Panel::Panel(QWidget* parent, int left, int top, int width, int height, const QString& caption)
    : QLabel(caption, parent) {
    place(this, left, top, width, height);
    setAlignment(Qt::AlignCenter);
    setColor(clBtnFace);
}

void Panel::setColor(const QColor& c) {
    m_color = c;
    setBackground(this, c);
}

void Panel::setLowered(bool lowered) {
    setFrameStyle(lowered ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    setLineWidth(1);
}

// The font size and wrapping of a message panel depend on its text, so a new caption needs a new
// layout.
void Panel::setCaption(const QString& c) {
    setText(c);
    if (m_message) layOutMessage();
}

// Takes the present font size as the largest one layOutMessage() may use, so set the font first.
// pixelSize() is -1 for a font given in points; 11 is used then.
void Panel::setMessagePanel(bool on) {
    m_message = on;
    m_basePixels = font().pixelSize() > 0 ? font().pixelSize() : 11;
    layOutMessage();
}

// Tries one line at the base size, then wrapped text at ever smaller sizes, and at last cuts the
// text off. It starts from m_basePixels and not from the current font, so a short message after a
// long one gets its full size back.
void Panel::layOutMessage() {
    QFont f = font();
    f.setPixelSize(m_basePixels);
    const QRect room = contentsRect().adjusted(2, 0, -2, 0);
    const QString t = text();
    m_cut = false;
    if (QFontMetrics(f).horizontalAdvance(t) <= room.width()) {
        setFont(f);
        setWordWrap(false);
        setAlignment(Qt::AlignCenter);
        setToolTip(QString());
        return;
    }
    // From here on the text is wrapped or cut, so the tooltip carries it whole.
    setWordWrap(true);
    setToolTip(t);
    for (int px = m_basePixels; px >= kMinMessagePixels; --px) {
        f.setPixelSize(px);
        // The 10000 pixel height leaves the wrapped text room to grow, so need.height() is its
        // true height at this width and can be compared with the room.
        const QRect need = QFontMetrics(f).boundingRect(QRect(0, 0, room.width(), 10000),
                                                        Qt::AlignHCenter | Qt::TextWordWrap, t);
        if (need.height() <= room.height()) {
            setFont(f);
            setAlignment(Qt::AlignCenter);
            return;
        }
    }
    // The beginning says what happened; the rest is in the tooltip and a click away.
    setFont(f);
    // Centred text that is too tall would lose its first lines as well as its last; aligned to the
    // top, it keeps its beginning.
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_cut = true;
}

void Panel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    // Letting go of the button outside the panel cancels the click, as with a push button.
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
    if (m_cut) {
        const QString title = window()->windowTitle();
        // Title and text are copied first, so a caption changed while the dialog is open doesn't
        // alter what it shows. The lambda refers to these locals, so it has to run before
        // dispatch() returns.
        const QString whole = text();
        dispatch([&] { dialogs().inform(title, whole); });
    }
    // A cut message still counts as a click: the handler is dispatched after the dialog.
    dispatch(onClick);
}

// --- Label, Button, CheckBox, Edit -----------------------------------------------------

Label::Label(QWidget* parent, int left, int top, int width, int height, const QString& caption)
    : QLabel(caption, parent) {
    place(this, left, top, width, height);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fitText();
}

void Label::setCaption(const QString& c) {
    setText(c);
    fitText();
}

// Measures the caption as one line and, if it would pass the parent's right edge, wraps it to end
// 2 pixels before that edge. In a parent 200 wide, a label at x = 50 becomes 200 - 50 - 2 = 148
// wide. Call it again after a font change.
void Label::fitText() {
    setWordWrap(false);
    adjustSize();
    const QWidget* p = parentWidget();
    if (p && x() + width() > p->width()) {
        const int w = p->width() - x() - 2;
        setWordWrap(true);
        resize(w, heightForWidth(w));
    }
}

Label* navyLabel(QWidget* parent, int left, int top, int width, int height, const QString& caption) {
    auto* l = new Label(parent, left, top, width, height, caption);
    setFontLook(l, clNavy, true);
    l->fitText(); // the bold font is wider than the plain one
    return l;
}

Button::Button(QWidget* parent, int left, int top, int width, int height, const QString& caption)
    : QPushButton(caption, parent) {
    place(this, left, top, width, height);
    // The lambda reads onClick at the time of the click, so the handler may be set or replaced
    // after construction.
    connect(this, &QPushButton::clicked, this, [this] { dispatch(onClick); });
}

// Starts the handler from code, without the clicked signal and without asking whether the button
// is enabled.
void Button::Click() {
    dispatch(onClick);
}

CheckBox::CheckBox(QWidget* parent, int left, int top, int width, int height, const QString& caption)
    : QCheckBox(caption, parent) {
    place(this, left, top, width, height);
    // Qt sends clicked for a user's click but not for setChecked(), so setting the tick from code
    // doesn't run the handler.
    connect(this, &QCheckBox::clicked, this, [this] { dispatch(onClick); });
}

Edit::Edit(QWidget* parent, int left, int top, int width, int height) : QLineEdit(parent) {
    place(this, left, top, width, height);
}

void Edit::mousePressEvent(QMouseEvent* e) {
    // Qt handles the press first, so the cursor is already placed when the handler runs.
    QLineEdit::mousePressEvent(e);
    dispatch(onClick);
}

void Edit::keyPressEvent(QKeyEvent* e) {
    QLineEdit::keyPressEvent(e);
    const QString t = e->text();
    // The field has taken the key by now, so the handler sees the changed text. Keys that produce
    // no text, such as the arrows, are not reported.
    if (onKeyPress && !t.isEmpty()) dispatch([&] { onKeyPress(t.at(0)); });
}

// --- ListBox, CheckListBox -------------------------------------------------------------

ListBox::ListBox(QWidget* parent, int left, int top, int width, int height) : QListWidget(parent) {
    place(this, left, top, width, height);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

// The new item has no list yet; the caller must add it to one, which then owns it.
QListWidgetItem* ListBox::makeItem(const QString& text) const {
    auto* item = new QListWidgetItem(text);
    if (checkable()) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a check box for an item once it has a check state, so the flag alone would not
        // show one.
        item->setCheckState(Qt::Unchecked);
    }
    return item;
}

QString ListBox::itemText(int i) const {
    const QListWidgetItem* it = item(i);
    return it ? it->text() : QString();
}

QStringList ListBox::items() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

void ListBox::addItem(const QString& text) {
    QListWidget::addItem(makeItem(text));
}

void ListBox::clear() {
    QListWidget::clear();
}

// Reads the selection and not the current row, since Qt can have a current row with nothing
// selected. Gives -1 when nothing is selected.
int ListBox::itemIndex() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void ListBox::setItemIndex(int i) {
    // An index outside 0 to count() - 1 means no selection. Current row and selection are separate
    // in Qt, so both are cleared.
    if (i < 0 || i >= count()) {
        setCurrentRow(-1);
        clearSelection();
    } else {
        setCurrentRow(i);
    }
}

void ListBox::setItemHeight(int pixels) {
    // This replaces the list's whole style sheet, including rules set on it earlier.
    setStyleSheet(QStringLiteral("QListWidget::item { height: %1px; }").arg(pixels));
}

void ListBox::replaceItems(const QStringList& texts) {
    clear();
    // Repainting is held back while the rows go in, so a long list is drawn once at the end.
    setUpdatesEnabled(false);
    for (const QString& t : texts)
        addItem(t);
    setUpdatesEnabled(true);
}

bool ListBox::loadFromFile(const std::string& path) {
    // A missing file empties the list, so rows from an earlier file don't stay in view.
    if (!veltrana::fileExists(path)) {
        clear();
        return false;
    }
    QStringList lines;
    for (const std::string& line : veltrana::readLines(path))
        lines << QString::fromUtf8(line);
    replaceItems(lines);
    return true;
}

// Writes the row texts as UTF-8, the encoding loadFromFile() reads. Check marks are not saved.
bool ListBox::saveToFile(const std::string& path) const {
    std::vector<std::string> lines;
    for (int i = 0; i < count(); ++i)
        lines.push_back(item(i)->text().toStdString());
    return veltrana::writeLinesCrLf(path, lines);
}

void ListBox::setWidth(int w) {
    resize(w, height());
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QListWidget::mouseDoubleClickEvent(e);
    dispatch(onDblClick);
}

// Copy is tested first, then printable characters and Enter go to onKeyPress, and the rest goes to
// Qt. A key given to a handler doesn't reach QListWidget, so its search by typing is off while
// onKeyPress is set; the arrow keys still move the selection.
void ListBox::keyPressEvent(QKeyEvent* e) {
    if (onCopy && e->matches(QKeySequence::Copy)) {
        dispatch(onCopy);
        return;
    }
    const QString t = e->text();
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const bool character = !t.isEmpty() && t.at(0).isPrint() && !(e->modifiers() & Qt::ControlModifier);
    if (onKeyPress && (character || enter)) {
        e->accept();
        // Both Enter keys arrive as character 13. Otherwise the text is known not to be empty, so
        // at(0) is valid.
        dispatch([&] { onKeyPress(enter ? QChar(13) : t.at(0)); });
        return;
    }
    QListWidget::keyPressEvent(e);
}

CheckListBox::CheckListBox(QWidget* parent, int left, int top, int width, int height)
    : ListBox(parent, left, top, width, height) {}

// A row that doesn't exist counts as unchecked, and setChecked() ignores one.
bool CheckListBox::checked(int i) const {
    const QListWidgetItem* it = item(i);
    return it && it->checkState() == Qt::Checked;
}

void CheckListBox::setChecked(int i, bool on) {
    if (QListWidgetItem* it = item(i)) it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

std::vector<bool> CheckListBox::checks() const {
    std::vector<bool> out(static_cast<size_t>(count()));
    for (int i = 0; i < count(); ++i)
        out[static_cast<size_t>(i)] = checked(i);
    return out;
}

// --- ComboBox ----------------------------------------------------------------------------

ComboBox::ComboBox(QWidget* parent, int left, int top, int width, int height) : QComboBox(parent) {
    place(this, left, top, width, height);
    setEditable(true);
    // Text typed into the field is not added to the list when Enter is pressed.
    setInsertPolicy(QComboBox::NoInsert);
    // Unlike a button's clicked, this signal also comes when code changes the text, so onChange
    // runs then too.
    connect(this, &QComboBox::currentTextChanged, this, [this] { dispatch(onChange); });
}

QStringList ComboBox::items() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

// --- CSpinEdit -----------------------------------------------------------------------------

CSpinEdit::CSpinEdit(QWidget* parent, int left, int top, int width, int height, int minValue, int maxValue,
                     int value)
    : QWidget(parent), m_value(minValue, maxValue, value) {
    place(this, left, top, width, height);
    const int bw = 15;
    m_edit = new QLineEdit(this);
    m_edit->setGeometry(0, 0, width - bw, height);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_up->setGeometry(width - bw, 0, bw, height / 2);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    // The lower arrow takes the odd pixel: at height 21 the upper one gets 10 and the lower one
    // 11, leaving no gap.
    m_down->setGeometry(width - bw, height / 2, bw, height - height / 2);
    // Tab goes from field to field; the arrows are for the mouse.
    m_up->setFocusPolicy(Qt::NoFocus);
    m_down->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        dispatch([this] {
            // Replaces what was typed with the plain decimal form of the value read from it,
            // before the handlers look at it; onExit runs ahead of onEnter.
            m_value.setText(std::to_string(Value()));
            syncFromModel();
            if (onExit) onExit();
            if (onEnter) onEnter();
        });
    });
    // textEdited comes from the user's typing and not from setText(), so syncFromModel() doesn't
    // feed its own text back into the model.
    connect(m_edit, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_value.setText(t.toStdString()); });
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        dispatch([this] {
            m_value.setText(std::to_string(Value()));
            syncFromModel();
            if (onExit) onExit();
        });
    });
    // A click on an arrow takes no focus and so brings no editingFinished. The step still starts
    // from what was just typed, because textEdited has already passed it to the model.
    connect(m_up, &QToolButton::clicked, this, [this] { dispatch([this] { setValue(Value() + 1); }); });
    connect(m_down, &QToolButton::clicked, this, [this] { dispatch([this] { setValue(Value() - 1); }); });
    syncFromModel();
}

// Reading also brings the field into line with the model's text, which is why this method isn't
// const.
int CSpinEdit::Value() {
    const int v = m_value.value();
    syncFromModel();
    return v;
}

void CSpinEdit::setValue(int v) {
    m_value.setValue(v);
    syncFromModel();
}

QString CSpinEdit::text() const {
    return QString::fromStdString(m_value.text());
}

void CSpinEdit::setText(const QString& t) {
    m_value.setText(t.toStdString());
    syncFromModel();
}

void CSpinEdit::syncFromModel() {
    const QString t = QString::fromStdString(m_value.text());
    // Setting a QLineEdit's text moves the cursor to the end and drops the undo history, so equal
    // text is left alone.
    if (m_edit->text() != t) m_edit->setText(t);
}

// --- Canvas and Image -----------------------------------------------------------------------

void Canvas::setPixel(int x, int y, const QColor& c) {
    // Points outside the picture are skipped, so lines may run past its edges. No change is
    // reported here; LineTo() does that once for the whole line.
    if (x >= 0 && y >= 0 && x < m_image->width() && y < m_image->height()) m_image->setPixelColor(x, y, c);
}

void Canvas::MoveTo(int x, int y) {
    m_x = x;
    m_y = y;
}

namespace {
// round(num / (2 den)) with a tie going to the smaller value; den > 0.
long long roundHalfDown(long long num, long long den) {
    // Shifting by a half and rounding up sends ties down: num 2, den 2 is 0.5 and gives 0; num -2,
    // den 2 is -0.5 and gives -1. C++ division cuts towards zero, hence the separate negative case
    // below.
    const long long n = num - den, d = 2 * den; // ceil(n / d)
    return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}
} // namespace

void Canvas::LineTo(int x, int y) {
    // One pixel per step of the longer axis, the other coordinate rounded to the nearest
    // pixel; where the line passes exactly between two pixels the upper (or the left) one
    // is lit, whichever way the line runs. The end pixel is left unset.
    const long long dx = static_cast<long long>(x) - m_x, dy = static_cast<long long>(y) - m_y;
    const long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const long long steps = std::max(adx, ady);
    // A line of no length runs no step, so the divisors below, which equal steps, are never zero.
    for (long long i = 0; i < steps; ++i) {
        long long px, py;
        if (adx >= ady) {
            px = m_x + (dx < 0 ? -i : i);
            // From (0,0) to (4,2) the exact heights are 0, 0.5, 1 and 1.5, which round to 0, 0, 1
            // and 1. The lit pixels are (0,0), (1,0), (2,1) and (3,1).
            py = m_y + roundHalfDown(2 * i * dy, adx);
        } else {
            py = m_y + (dy < 0 ? -i : i);
            px = m_x + roundHalfDown(2 * i * dx, ady);
        }
        setPixel(static_cast<int>(px), static_cast<int>(py), m_pen);
    }
    // The next LineTo() starts here and lights this pixel first, so a chain of lines has no gaps.
    m_x = x;
    m_y = y;
    if (changed) changed();
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
    QPainter p(m_image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(m_pen);
    p.setBrush(m_brush);
    // The right and bottom bounds are exclusive. QRect's corners are inclusive and a one-pixel
    // outline reaches one pixel further, hence the 2: for 0 to 10 the rectangle spans 0 to 8 and
    // the outline reaches pixel 9.
    p.drawEllipse(QRect(QPoint(x1, y1), QPoint(x2 - 2, y2 - 2)));
    // Painting is finished before changed() lets the picture be copied.
    p.end();
    if (changed) changed();
}

Image::Image(QWidget* parent, int left, int top, int width, int height)
    : QLabel(parent), m_picture(width, height, QImage::Format_RGB32), m_canvas(&m_picture) {
    place(this, left, top, width, height);
    m_picture.fill(Qt::white);
    m_canvas.changed = [this] { refresh(); };
    refresh();
}

void Image::mouseDoubleClickEvent(QMouseEvent* e) {
    QLabel::mouseDoubleClickEvent(e);
    dispatch(onDblClick);
}

void Image::clear() {
    m_picture.fill(Qt::white);
    refresh();
}

// The label shows a pixmap copy, so drawing in m_picture stays unseen until this runs.
void Image::refresh() {
    setPixmap(QPixmap::fromImage(m_picture));
}

// --- Menus -------------------------------------------------------------------------------------

void MenuItem::setCaption(const QString& c) {
    m_action->setText(c);
}
// Gives the text as the user sees it, so it can differ from what setCaption() was given.
QString MenuItem::caption() const {
    return withoutMnemonic(m_action->text());
}

QString withoutMnemonic(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the mark and keeps the character after it, even another mark: "&File" gives "File"
        // and "A && B" gives "A & B". A single mark at the very end is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}
void MenuItem::Click() {
    dispatch(onClick);
}

PopupMenu::PopupMenu(QWidget* owner) : m_menu(new QMenu(owner)) {}

// Deletes just the wrappers; the QMenu and its actions belong to the owner widget.
PopupMenu::~PopupMenu() {
    for (MenuItem* i : m_items)
        delete i;
}

MenuItem* PopupMenu::addItem(const QString& caption) {
    QAction* a = m_menu->addAction(caption);
    auto* item = new MenuItem(a);
    // The connection holds the bare item pointer, so the item must live as long as its action can
    // be triggered. onClick is read at that moment and may be set after addItem().
    QObject::connect(a, &QAction::triggered, a, [item] { dispatch(item->onClick); });
    m_items.push_back(item);
    return item;
}

void PopupMenu::attachTo(QWidget* w) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    QMenu* menu = m_menu;
    // The request gives the position in the widget's own coordinates, while popup() wants screen
    // coordinates. popup() returns at once, without waiting for a choice.
    QObject::connect(w, &QWidget::customContextMenuRequested, w,
                     [w, menu](const QPoint& pos) { menu->popup(w->mapToGlobal(pos)); });
}

MainMenu::MainMenu(Form* form) : m_form(form) {}

MainMenu::~MainMenu() {
    for (MenuItem* i : m_items)
        delete i;
}

// The menu bar owns the returned menu; pass it to addItem() to fill it.
QMenu* MainMenu::addMenu(const QString& caption) {
    return m_form->menuBar()->addMenu(caption);
}

MenuItem* MainMenu::addItem(QMenu* menu, const QString& caption) {
    QAction* a = menu->addAction(caption);
    auto* item = new MenuItem(a);
    QObject::connect(a, &QAction::triggered, a, [item] { dispatch(item->onClick); });
    // Kept for the destructor, which deletes the wrapper; the action itself belongs to the menu.
    m_items.push_back(item);
    return item;
}

} // namespace forms
