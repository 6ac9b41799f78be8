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
#include <optional>
#include <vector>

class QMenuBar;
class QPushButton;
class QScrollArea;
class QShortcut;
class QVBoxLayout;

namespace forms {

// Where a secondary window of frame size `size` (a resizable one may shrink to
// `smallest`) opens within the screen's available area `screen` so that it covers none of
// its owner's frame `owner`: beside it (right, else left), else below or above it, else
// in the part of the screen that covers the least of the owner; among places that cover
// the owner equally, the one that covers least of the other open windows `others`, then
// the one that keeps the most of the window's size. The window always lies on the screen
// where it fits.
QRect secondaryPlace(const QRect& owner, const QSize& size, const QSize& smallest, const QRect& screen,
                     const std::vector<QRect>& others = {});

// The keyboard focus shows as a strong frame (dark outside, light inside) on every
// control, on the teal windows and the white buttons alike. Installed once per process.
void useStrongFocusFrame();

class Form : public QWidget {
    Q_OBJECT
  public:
    // clientWidth x clientHeight: the default client area the controls are placed in.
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
    // A secondary window of `owner`: it opens where it covers none of the owner (see
    // secondaryPlace) and Escape closes it as its close box does. It is a window of its
    // own for the window system, so a click on the owner raises the owner.
    void setOwner(Form* owner);
    // Enter or Return that no control of the window takes presses `button`.
    void setDefaultButton(QPushButton* button) { m_defaultButton = button; }
    // The client area keeps its default size as its least and grows with the window;
    // where the screen is smaller than that, the window fits the screen and the client
    // area scrolls. onClientResized() lays the controls out for each new size.
    void makeResizable();
    Form* owner() const { return m_owner; }
    // Brings a shown window to the front (restored if minimised) without activating it,
    // so its activation handler does not run.
    void bringToFront();
    bool Visible() const { return isVisible(); }
    // Puts the frame's top left at `at` once the window manager has framed the shown
    // window, and again until the window system reports it there; at most three seconds.
    void moveFrameOnceKnown(QPoint at);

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
    // The client area of a resizable window got `size`; the default size is its least.
    virtual void onClientResized(const QSize& size) { (void)size; }

  protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // Where the frame goes; nothing when the owner is not shown.
    std::optional<QPoint> placeBesideOwner();
    QWidget* m_client;
    Form* m_owner = nullptr;
    QPushButton* m_defaultButton = nullptr;
    QShortcut* m_escape = nullptr;
    QScrollArea* m_scroll = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QVBoxLayout* m_layout;
};

} // namespace forms
