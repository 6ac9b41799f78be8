#include "support/WindowsFixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QTest>

namespace veltrana::test {

void WindowsTest::clickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers) {
    QListWidgetItem* item = list->item(row);
    if (!item) return;
    list->scrollToItem(item);
    QRect r = list->visualItemRect(item);
    // Right of a tick box, on the text.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, QPoint(r.left() + 30, r.center().y()));
}

namespace {
QMenu* openContextMenu(QWidget* target, QPoint at) {
    QWidget* receiver = target;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) receiver = area->viewport();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, receiver->mapToGlobal(at));
    QApplication::sendEvent(receiver, &e);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}
} // namespace

bool WindowsTest::popupClick(QWidget* target, forms::MenuItem* item, QPoint at) {
    QMenu* menu = openContextMenu(target, at);
    if (!menu) return false;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item->action()).center());
    return true;
}

bool WindowsTest::popupDismiss(QWidget* target, QPoint at) {
    QMenu* menu = openContextMenu(target, at);
    if (!menu) return false;
    QTest::keyClick(menu, Qt::Key_Escape);
    return QApplication::activePopupWidget() == nullptr;
}

void WindowsTest::screenshot(QWidget* w, const QString& name) {
    const QString dir = QStringLiteral(VELTRANA_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace veltrana::test
