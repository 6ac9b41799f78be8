#pragma once
// The embedded web browser control of the help and browser windows: the operations the
// windows use (Navigate, GoBack, GoForward, Refresh, Stop, Path), behind one interface so
// that tests put a recording fake in place of the real engine.
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QWebEngineView;

namespace veltrana {

class WebBrowser : public QWidget {
    Q_OBJECT
  public:
    explicit WebBrowser(QWidget* parent = nullptr) : QWidget(parent) {}

    // Opens a page: a local file path, a full address, or a bare host name as typed into
    // an address box ("www.example.org"), which is opened as a web address.
    virtual void Navigate(const QString& address) = 0;
    // History and loading; each does nothing when there is nothing to do.
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Refresh() = 0;
    virtual void Stop() = 0;
    // The folder of the pages, ending with a separator: the program's folder, or the
    // installed data folder beside it (workfiles/PageFolder.h).
    virtual QString Path() const;
};

// The address a typed text or a page path stands for. Absolute paths are local files;
// texts with a scheme are kept; anything else is a host name (and path) opened over https.
QUrl addressToUrl(const QString& address);

// The control on Qt WebEngine. The engine view is made when the control is first shown,
// so that creating the windows at start-up stays fast; a page asked for before that is
// loaded then.
class WebEngineBrowser : public WebBrowser {
    Q_OBJECT
  public:
    explicit WebEngineBrowser(QWidget* parent = nullptr);

    void Navigate(const QString& address) override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;
    void Stop() override;

    // Null until the control has been shown.
    QWebEngineView* view() const { return m_view; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWebEngineView* m_view = nullptr;
    QUrl m_pending;
};

// Test seam: the windows make their control through this factory; unset, they get a
// WebEngineBrowser.
using WebBrowserFactory = std::function<WebBrowser*(QWidget* parent)>;
void setWebBrowserFactory(WebBrowserFactory factory);
WebBrowser* createWebBrowser(QWidget* parent);

} // namespace veltrana
