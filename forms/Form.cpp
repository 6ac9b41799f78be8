#include "forms/Form.h"

#include "forms/Dispatch.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMenuBar>
#include <QPalette>
#include <QVBoxLayout>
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

void Form::Show() {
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
