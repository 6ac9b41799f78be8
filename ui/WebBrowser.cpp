/*
 * Maps typed addresses to URLs and shows pages in a Qt WebEngine view built on the first show
 * event. Until then Navigate stores the URL in m_pending and the other commands do nothing;
 * showEvent then loads what was stored. createWebBrowser prefers a factory set beforehand to this
 * engine.
 */
#include "ui/WebBrowser.h"

#include "workfiles/PageFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace veltrana {
namespace {
WebBrowserFactory& factory() {
    // Built on first use, so a factory can be set even during static initialization.
    static WebBrowserFactory f;
    return f;
}
} // namespace

QString WebBrowser::Path() const {
    const QString programFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return QString::fromStdString(web::pageFolder(programFolder.toStdString()));
}

QUrl addressToUrl(const QString& address) {
    const QString text = address.trimmed();
    if (text.isEmpty()) return {};
    // Tested first, since a plain file path has no scheme and would otherwise get https put before
    // it.
    if (QDir::isAbsolutePath(text)) return QUrl::fromLocalFile(text);
    if (text.contains(QLatin1String("://")) || text.startsWith(QLatin1String("about:"))) return QUrl(text);
    // A bare host name: https first, as current browsers do.
    return QUrl(QStringLiteral("https://") + text, QUrl::TolerantMode);
}

WebEngineBrowser::WebEngineBrowser(QWidget* parent) : WebBrowser(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void WebEngineBrowser::Navigate(const QString& address) {
    const QUrl url = addressToUrl(address);
    // An empty address gives an invalid URL and leaves the current or pending page alone.
    if (!url.isValid()) return;
    if (m_view)
        m_view->load(url);
    else
        m_pending = url;
}

void WebEngineBrowser::GoBack() {
    if (m_view) m_view->back();
}

void WebEngineBrowser::GoForward() {
    if (m_view) m_view->forward();
}

void WebEngineBrowser::Refresh() {
    if (m_view) m_view->reload();
}

void WebEngineBrowser::Stop() {
    if (m_view) m_view->stop();
}

void WebEngineBrowser::showEvent(QShowEvent* event) {
    // Later shows keep the view with its page and history.
    if (!m_view) {
        m_view = new QWebEngineView(this);
        layout()->addWidget(m_view);
        if (m_pending.isValid()) m_view->load(m_pending);
        m_pending = QUrl();
    }
    WebBrowser::showEvent(event);
}

void setWebBrowserFactory(WebBrowserFactory f) {
    factory() = std::move(f);
}

WebBrowser* createWebBrowser(QWidget* parent) {
    if (factory()) return factory()(parent);
    return new WebEngineBrowser(parent);
}

} // namespace veltrana
