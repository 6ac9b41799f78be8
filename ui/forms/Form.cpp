#include "ui/forms/Form.h"

#include "ui/forms/Dispatch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <array>
#include <memory>
#include <tuple>
#include <vector>

namespace forms {
namespace {
// Most recently active last; the last entry is the active window.
std::vector<Form*>& history() {
    static std::vector<Form*> h;
    return h;
}
} // namespace

Form::Form(int clientWidth, int clientHeight, QWidget* parent) : QWidget(parent, Qt::Window) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_client = new QWidget(this);
    m_client->setFixedSize(clientWidth, clientHeight);
    m_client->setAutoFillBackground(true);
    m_layout->addWidget(m_client);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    setFont(f);
}

Form::~Form() {
    auto& h = history();
    h.erase(std::remove(h.begin(), h.end(), this), h.end());
}

void Form::create() {
    dispatch([this] { onActivated(); });
}

void Form::setColor(const QColor& color) {
    QPalette p = m_client->palette();
    p.setColor(QPalette::Window, color);
    m_client->setPalette(p);
}

QMenuBar* Form::menuBar() {
    if (!m_menuBar) {
        m_menuBar = new QMenuBar(this);
        m_layout->setMenuBar(m_menuBar);
    }
    return m_menuBar;
}

Form* Form::activeForm() {
    return history().empty() ? nullptr : history().back();
}

void Form::activated(Form* form) {
    if (!form || !form->isVisible()) return;
    auto& h = history();
    if (!h.empty() && h.back() == form) return;
    h.erase(std::remove(h.begin(), h.end(), form), h.end());
    h.push_back(form);
    dispatch([form] { form->onActivated(); });
}

namespace {
long long overlapArea(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
}
// v moved into [low, high]; low when the range is empty.
int clampInto(int v, int low, int high) {
    return high < low ? low : std::clamp(v, low, high);
}
} // namespace

QRect secondaryPlace(const QRect& owner, const QSize& size, const QSize& smallest, const QRect& screen,
                     const std::vector<QRect>& others) {
    constexpr int kGap = 8;
    // A place of `size` shrunk towards `smallest` to fit `strip`, its corner at `wanted`,
    // kept inside the strip, then inside the screen.
    const auto inStrip = [&](const QRect& strip, auto wanted) {
        const QSize s(std::clamp(strip.width(), smallest.width(), size.width()),
                      std::clamp(strip.height(), smallest.height(), size.height()));
        const QPoint at = wanted(s);
        int x = clampInto(at.x(), strip.left(), strip.right() + 1 - s.width());
        int y = clampInto(at.y(), strip.top(), strip.bottom() + 1 - s.height());
        x = clampInto(x, screen.left(), screen.right() + 1 - s.width());
        y = clampInto(y, screen.top(), screen.bottom() + 1 - s.height());
        return QRect(QPoint(x, y), s);
    };
    const QRect right(QPoint(owner.right() + 1 + kGap, screen.top()), screen.bottomRight());
    const QRect left(screen.topLeft(), QPoint(owner.left() - 1 - kGap, screen.bottom()));
    const QRect below(QPoint(screen.left(), owner.bottom() + 1 + kGap), screen.bottomRight());
    const QRect above(screen.topLeft(), QPoint(screen.right(), owner.top() - 1 - kGap));
    const std::array<QRect, 8> candidates{
        inStrip(right, [&](QSize) { return QPoint(right.left(), owner.top()); }),
        inStrip(left, [&](QSize s) { return QPoint(left.right() + 1 - s.width(), owner.top()); }),
        inStrip(below, [&](QSize) { return QPoint(owner.left(), below.top()); }),
        inStrip(above, [&](QSize s) { return QPoint(owner.left(), above.bottom() + 1 - s.height()); }),
        // The screen's corners at full size: the free part of a screen the owner fills.
        inStrip(screen, [&](QSize s) { return QPoint(screen.right() + 1 - s.width(), screen.top()); }),
        inStrip(screen, [&](QSize s) { return QPoint(screen.right() + 1 - s.width(), screen.bottom() + 1 - s.height()); }),
        inStrip(screen, [&](QSize) { return screen.topLeft(); }),
        inStrip(screen, [&](QSize s) { return QPoint(screen.left(), screen.bottom() + 1 - s.height()); }),
    };
    QRect best;
    std::tuple<long long, long long, long long> bestScore{-1, 0, 0};
    for (const QRect& c : candidates) {
        long long onOthers = 0;
        for (const QRect& o : others)
            onOthers += overlapArea(c, o);
        const std::tuple<long long, long long, long long> score{
            overlapArea(c, owner), onOthers, -static_cast<long long>(c.width()) * c.height()};
        if (std::get<0>(bestScore) < 0 || score < bestScore) {
            best = c;
            bestScore = score;
        }
    }
    return best;
}

namespace {
// A focus frame seen on teal and on white: two pixels, dark outside, light inside.
class StrongFocusStyle : public QProxyStyle {
  public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_FrameFocusRect) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        painter->save();
        painter->setBrush(Qt::NoBrush);
        const QRect r = option->rect.adjusted(0, 0, -1, -1);
        painter->setPen(QPen(QColor(0, 0, 64), 1));
        painter->drawRect(r);
        painter->setPen(QPen(QColor(255, 255, 0), 1));
        painter->drawRect(r.adjusted(1, 1, -1, -1));
        painter->restore();
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        QProxyStyle::drawControl(element, option, painter, widget);
        // A focused button, whichever way the focus came, shows the frame inside its edge.
        if (element == CE_PushButton && (option->state & State_HasFocus)) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(*option);
            focus.rect = option->rect.adjusted(2, 2, -2, -2);
            drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
        }
    }
};
} // namespace

void useStrongFocusFrame() {
    static bool done = false;
    if (done) return;
    done = true;
    QApplication::setStyle(new StrongFocusStyle);
}

void Form::setOwner(Form* owner) {
    m_owner = owner;
    // A shortcut, not a key handler: a web page or other control that takes every key
    // would otherwise keep Escape from the window.
    if (!m_escape) {
        m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        m_escape->setContext(Qt::WindowShortcut);
        connect(m_escape, &QShortcut::activated, this, [this] { Close(); });
    }
}

void Form::makeResizable() {
    const QSize base = m_client->size();
    m_layout->removeWidget(m_client);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_client->setMinimumSize(base);
    m_client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_scroll->setWidget(m_client);
    m_layout->addWidget(m_scroll);
    m_layout->setSizeConstraint(QLayout::SetDefaultConstraint);
    m_client->installEventFilter(this);
    // The default size is the least, unless the screen is smaller; the window then fits
    // the screen (frame and caption included) and the client area scrolls.
    QSize least = base;
    if (const QScreen* s = screen()) {
        constexpr int kFrameAllowance = 48;
        least = least.boundedTo(s->availableGeometry().size() - QSize(16, kFrameAllowance + (m_menuBar ? m_menuBar->sizeHint().height() : 0)));
    }
    m_scroll->setMinimumSize(least);
    resize(m_layout->minimumSize());
}

bool Form::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_client && e->type() == QEvent::Resize)
        dispatch([this] { onClientResized(m_client->size()); });
    return QWidget::eventFilter(watched, e);
}

void Form::keyPressEvent(QKeyEvent* e) {
    // Only keys that no control of the window took arrive here.
    const bool plain = e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier;
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // A focused button is pressed itself; elsewhere the window's default button.
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* target = focused ? focused : m_defaultButton;
        if (target && target->isVisible() && target->isEnabled()) {
            target->click();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

namespace {
// The frame as the window system tells it now; the widget's copy of it can stay empty
// when the frame arrives without a move.
QRect systemFrame(const QWidget& w) {
    return w.windowHandle() ? w.windowHandle()->frameGeometry() : w.frameGeometry();
}
} // namespace

std::optional<QPoint> Form::placeBesideOwner() {
    if (!m_owner || !m_owner->isVisible()) return std::nullopt;
    // Before its first showing the window's frame is not known; the owner's, as the
    // window system reports it, stands in for it.
    const QWindow* ownerWindow = m_owner->windowHandle();
    const QMargins m = ownerWindow ? ownerWindow->frameMargins() : QMargins();
    const QSize margins(m.left() + m.right(), m.top() + m.bottom());
    if (!isVisible()) adjustSize(); // the fixed client area and the menu, if any
    const QSize frame = size() + margins;
    const bool resizable = layout()->sizeConstraint() != QLayout::SetFixedSize;
    const QSize smallest = resizable ? minimumSizeHint().expandedTo(minimumSize()) + margins : frame;
    const QScreen* screen = m_owner->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(), frame * 4);
    std::vector<QRect> others;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const auto* form = qobject_cast<Form*>(w);
        if (form && form != this && form != m_owner && form->isVisible()) others.push_back(systemFrame(*form));
    }
    const QRect place = secondaryPlace(systemFrame(*m_owner), frame, smallest.boundedTo(frame), area, others);
    // The client area goes where the frame's inside will be, so the window opens in its
    // place even before the window manager tells its frame.
    winId();
    setGeometry(QRect(place.topLeft() + QPoint(m.left(), m.top()), place.size() - margins));
    return place.topLeft();
}

void Form::moveFrameOnceKnown(QPoint at) {
    auto* wait = new QTimer(this);
    auto tries = std::make_shared<int>(0);
    connect(wait, &QTimer::timeout, this, [this, wait, tries, at] {
        // Asked of the window system each time (see systemFrame); a frame read before the
        // window manager framed the window has no caption yet.
        const QWindow* w = windowHandle();
        const bool last = ++*tries >= 150;
        if (!isVisible() || !w || isMaximized()) {
            wait->deleteLater();
            return;
        }
        const QMargins m = w->frameMargins();
        if (m.top() <= 0 && !last) return;
        if (w->framePosition() == at || last) wait->deleteLater();
        // Placed by its client area: the margins just read, not the widget's copy.
        if (w->framePosition() != at) setGeometry(QRect(at + QPoint(m.left(), m.top()), size()));
    });
    wait->start(20);
}

void Form::bringToFront() {
    if (!isVisible()) return;
    if (isMinimized()) showNormal();
    raise();
}

void Form::Show() {
    const std::optional<QPoint> place = m_owner && !isVisible() ? placeBesideOwner() : std::nullopt;
    show();
    if (place) moveFrameOnceKnown(*place);
    raise();
    activateWindow();
    activated(this);
}

void Form::Close() {
    close();
}

bool Form::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) activated(this);
    return QWidget::event(e);
}

void Form::closeEvent(QCloseEvent* e) {
    dispatch([this] { onClosed(); });
    e->accept();
    hide();
    auto& h = history();
    const bool wasActive = !h.empty() && h.back() == this;
    h.erase(std::remove(h.begin(), h.end(), this), h.end());
    if (wasActive) {
        // The window that was active before this one becomes active again.
        for (auto it = h.rbegin(); it != h.rend(); ++it) {
            if ((*it)->isVisible()) {
                Form* next = *it;
                h.erase(std::next(it).base());
                next->activateWindow();
                activated(next);
                break;
            }
        }
    }
}

} // namespace forms
