#pragma once
// The window base of the program. A window's onActivated() runs once when it is created
// (create()) and again each time the active window changes from another window of this
// program to it; coming back from another application or from a file dialog or message
// box of the program is not an activation. Closing a window only hides it and runs
// onClosed() first; the window that was active before it becomes active again.
#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

class QMenuBar;
class QVBoxLayout;

namespace forms {

// Where a window of frame size `size` opens beside its owner's frame `owner` within the
// screen's available area: to the right, else to the left, else at the screen's right
// edge; its top at the owner's top, moved up as far as needed to stay on the screen.
QPoint besideOwner(const QRect& owner, const QSize& size, const QRect& screen);

class Form : public QWidget {
    Q_OBJECT
  public:
    // clientWidth x clientHeight: the designed client area the controls are placed in.
    Form(int clientWidth, int clientHeight, QWidget* parent = nullptr);
    ~Form() override;

    // Runs onActivated() for the window's creation.
    void create();

    void setCaption(const QString& caption) { setWindowTitle(caption); }
    QString caption() const { return windowTitle(); }
    void setColor(const QColor& color);

    // Shows the window non-modally and makes it the active one; when the active window
    // was another window of the program, this runs onActivated() before it returns.
    void Show();
    // Closes the window as its close box does: onClosed(), then hidden.
    void Close();
    // A secondary window of `owner`: it opens beside the owner on the owner's screen and
    // the window system keeps it above the owner (transient for it).
    void setOwner(Form* owner);
    Form* owner() const { return m_owner; }
    // Brings a shown window to the front (restored if minimised) without activating it,
    // so its activation handler does not run.
    void bringToFront();
    bool Visible() const { return isVisible(); }

    // The area the controls are children of (below the main menu, if any).
    QWidget* client() const { return m_client; }
    // The main menu of the window, made on first use.
    QMenuBar* menuBar();

    // The window of the program that is active now, as the activation rule counts it.
    static Form* activeForm();
    // Tells the rule that `form` became the active window (used by Show() and by the
    // window system's activation events; tests call it to click into a window).
    static void activated(Form* form);

    virtual void onActivated() {}
    virtual void onClosed() {}

  protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void placeBesideOwner();
    QWidget* m_client;
    Form* m_owner = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QVBoxLayout* m_layout;
};

} // namespace forms
