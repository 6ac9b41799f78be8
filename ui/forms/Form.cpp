#include "ui/forms/Form.h"

#include "ui/forms/Dispatch.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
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

QPoint besideOwner(const QRect& owner, const QSize& size, const QRect& screen) {
    constexpr int kGap = 8;
    int x = owner.right() + 1 + kGap;
    if (x + size.width() > screen.right() + 1) x = owner.left() - kGap - size.width();
    if (x < screen.left()) x = std::max(screen.left(), screen.right() + 1 - size.width());
    int y = std::min(owner.top(), screen.bottom() + 1 - size.height());
    y = std::max(y, screen.top());
    return {x, y};
}

void Form::setOwner(Form* owner) {
    m_owner = owner;
    // The window systems keep a dialog-type window above the window it is transient for
    // (a plain window is not marked transient); it stays non-modal and keeps its buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
}

void Form::placeBesideOwner() {
    if (!m_owner || !m_owner->isVisible()) return;
    // Before its first showing the window's frame is not known; the owner's frame
    // margins stand in for it.
    const QSize margins = m_owner->frameGeometry().size() - m_owner->geometry().size();
    if (!isVisible()) adjustSize(); // the fixed client area and the menu, if any
    const QSize frame = isVisible() ? frameGeometry().size() : size() + margins;
    const QScreen* screen = m_owner->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(), frame * 4);
    QPoint at = besideOwner(m_owner->frameGeometry(), frame, area);
    // Before its first showing the window system takes the position as the client's.
    if (!isVisible()) at += m_owner->geometry().topLeft() - m_owner->frameGeometry().topLeft();
    move(at);
}

void Form::bringToFront() {
    if (!isVisible()) return;
    if (isMinimized()) showNormal();
    raise();
}

void Form::Show() {
    if (m_owner && !isVisible()) {
        winId(); // the native window, so it can be made transient for the owner's
        if (QWindow* own = windowHandle()) own->setTransientParent(m_owner->windowHandle());
        placeBesideOwner();
    }
    show();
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
