#pragma once
// The controls the windows are built from, with the classic kind names. Each is a
// thin Qt widget placed at its fixed pixel position in a form's client area; their
// event handlers are std::function members run through dispatch().
#include "ui/forms/Colors.h"
#include "ui/forms/SpinValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QMenu;
class QAction;
class QToolButton;

namespace forms {

using Handler = std::function<void()>;

// Position, size and font shared by the controls.
void place(QWidget* w, int left, int top, int width, int height);
void setFontLook(QWidget* w, const QColor& color, bool bold = false, bool italic = false,
                 bool underline = false, int pixelSize = 11);
void setBackground(QWidget* w, const QColor& color);
// A menu text as it reads: the "&" that marks the Alt letter left out ("&&" is one "&").
QString withoutMnemonic(const QString& text);

class Panel : public QLabel {
    Q_OBJECT
  public:
    Panel(QWidget* parent, int left, int top, int width, int height, const QString& caption = {});
    void setCaption(const QString& c);
    QString caption() const { return text(); }
    void setColor(const QColor& c);
    QColor color() const { return m_color; }
    // Lowered inner bevel, as the status panels have.
    void setLowered(bool lowered);
    // A status panel: a text that fits on one line is shown as it is; a longer one is
    // wrapped, the font stepping down to kMinMessagePixels for a second line; one that
    // still does not fit shows its beginning, with the whole text in the tooltip and in
    // a message box on a click.
    void setMessagePanel(bool on);
    // The text is longer than the panel shows.
    bool textCut() const { return m_cut; }
    static constexpr int kMinMessagePixels = 9;
    Handler onClick;

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    void layOutMessage();
    QColor m_color;
    bool m_message = false;
    bool m_cut = false;
    int m_basePixels = 0;
};

class Label : public QLabel {
    Q_OBJECT
  public:
    Label(QWidget* parent, int left, int top, int width, int height, const QString& caption = {});
    // Grows with the text; a text that would pass the window's right edge wraps.
    void setCaption(const QString& c);
    void fitText();
    QString caption() const { return text(); }
};

// A label in the windows' common look: navy and bold.
Label* navyLabel(QWidget* parent, int left, int top, int width, int height, const QString& caption = {});

class Button : public QPushButton {
    Q_OBJECT
  public:
    Button(QWidget* parent, int left, int top, int width, int height, const QString& caption = {});
    void setCaption(const QString& c) { setText(c); }
    QString caption() const { return text(); }
    // Clicks as the user does (through dispatch).
    void Click();
    Handler onClick;
};

class CheckBox : public QCheckBox {
    Q_OBJECT
  public:
    CheckBox(QWidget* parent, int left, int top, int width, int height, const QString& caption = {});
    void setCaption(const QString& c) { setText(c); }
    QString caption() const { return text(); }
    bool Checked() const { return isChecked(); }
    Handler onClick;
};

class Edit : public QLineEdit {
    Q_OBJECT
  public:
    Edit(QWidget* parent, int left, int top, int width, int height);
    QString Text() const { return text(); }
    void setTextValue(const QString& t) { setText(t); }
    Handler onClick;
    std::function<void(QChar)> onKeyPress;

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// A list of text items with at most one selected item (itemIndex -1: none). Qt keeps a
// current row without any selection (at start-up, on focus, after a Ctrl+click that
// deselects); that row is not the selection, so itemIndex is -1 then.
class ListBox : public QListWidget {
    Q_OBJECT
  public:
    ListBox(QWidget* parent, int left, int top, int width, int height);
    int count() const { return QListWidget::count(); }
    QString itemText(int i) const;
    QStringList items() const;
    void addItem(const QString& text);
    void clear();
    // The list emptied, then filled with `texts`. The emptying runs with painting on: a
    // scrolled list emptied while its painting is off scrolls back without repainting,
    // and leaves a block of its colour over the controls below it.
    void replaceItems(const QStringList& texts);
    int itemIndex() const;
    void setItemIndex(int i);
    void setItemHeight(int pixels);
    // Items from the lines of a file (a line ends at CR, LF or CR LF); a missing file
    // clears the list. Returns whether the file existed.
    bool loadFromFile(const std::string& path);
    // The items as lines with CR LF breaks, replacing the file atomically.
    bool saveToFile(const std::string& path) const;
    void setWidth(int w);
    Handler onDblClick;
    // A character key or Enter. It runs before the list's own keyboard search, which it
    // replaces: the handler sees the selection as it was when the key was pressed.
    std::function<void(QChar)> onKeyPress;
    Handler onCopy; // the platform's copy key (Ctrl+C), when set

  protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    QListWidgetItem* makeItem(const QString& text) const;
    virtual bool checkable() const { return false; }
};

// A list whose items carry tick boxes.
class CheckListBox : public ListBox {
    Q_OBJECT
  public:
    CheckListBox(QWidget* parent, int left, int top, int width, int height);
    bool checked(int i) const;
    void setChecked(int i, bool on);
    // The tick of every item, in order.
    std::vector<bool> checks() const;

  protected:
    bool checkable() const override { return true; }
};

class ComboBox : public QComboBox {
    Q_OBJECT
  public:
    ComboBox(QWidget* parent, int left, int top, int width, int height);
    QString Text() const { return currentText(); }
    void setTextValue(const QString& t) { setEditText(t); }
    QStringList items() const;
    Handler onChange;
};

// Integer field with up/down buttons over SpinValue.
class CSpinEdit : public QWidget {
    Q_OBJECT
  public:
    CSpinEdit(QWidget* parent, int left, int top, int width, int height, int minValue, int maxValue,
              int value);
    int Value();
    void setValue(int v);
    int MinValue() const { return m_value.minValue(); }
    int MaxValue() const { return m_value.maxValue(); }
    void setMinValue(int v) { m_value.setMinValue(v); }
    void setMaxValue(int v) { m_value.setMaxValue(v); }
    QString text() const;
    // What the user types.
    void setText(const QString& t);
    QLineEdit* editor() const { return m_edit; }
    // When the field is left (or Enter pressed) it shows the value a read would use: a
    // text that is not an integer becomes the lower limit. Then this runs, for a window
    // that takes the value within other bounds.
    Handler onExit;
    // Enter in the field, after onExit; the key then goes on to the window (its default
    // button), so a window sets one or the other.
    Handler onEnter;

  private:
    void syncFromModel();
    SpinValue m_value;
    QLineEdit* m_edit;
    QToolButton* m_up;
    QToolButton* m_down;
};

// Drawing surface of an Image: pen and brush colours, move-to/line-to with 1-pixel lines
// where LineTo does not set its end pixel, and a filled ellipse.
class Canvas {
  public:
    explicit Canvas(QImage* image) : m_image(image) {}
    void setPenColor(const QColor& c) { m_pen = c; }
    void setBrushColor(const QColor& c) { m_brush = c; }
    QColor penColor() const { return m_pen; }
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    // Filled with the brush and outlined with the pen, inside (x1, y1)-(x2, y2) with the
    // right and bottom edges excluded.
    void Ellipse(int x1, int y1, int x2, int y2);
    QPoint penPos() const { return {m_x, m_y}; }
    // Called after drawing, so the widget can repaint.
    std::function<void()> changed;

  private:
    void setPixel(int x, int y, const QColor& c);
    QImage* m_image;
    QColor m_pen{0, 0, 0};
    QColor m_brush{255, 255, 255};
    int m_x = 0;
    int m_y = 0;
};

class Image : public QLabel {
    Q_OBJECT
  public:
    Image(QWidget* parent, int left, int top, int width, int height);
    Canvas& canvas() { return m_canvas; }
    const QImage& picture() const { return m_picture; }
    // All white again.
    void clear();
    Handler onDblClick;

  protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;

  private:
    void refresh();
    QImage m_picture;
    Canvas m_canvas;
};

// Menu items and menus: a popup menu opens on a widget's context-menu request.
class MenuItem {
  public:
    explicit MenuItem(QAction* action) : m_action(action) {}
    void setCaption(const QString& c);
    QString caption() const;
    QAction* action() const { return m_action; }
    // Runs the item as a click does.
    void Click();
    Handler onClick;

  private:
    QAction* m_action;
};

class PopupMenu {
  public:
    explicit PopupMenu(QWidget* owner);
    ~PopupMenu();
    MenuItem* addItem(const QString& caption);
    QMenu* menu() const { return m_menu; }
    // Shows this menu on the context-menu request of w.
    void attachTo(QWidget* w);
    const std::vector<MenuItem*>& itemsList() const { return m_items; }

  private:
    QMenu* m_menu;
    std::vector<MenuItem*> m_items;
};

// The main menu of a form: top-level menus holding items.
class MainMenu {
  public:
    explicit MainMenu(class Form* form);
    ~MainMenu();
    QMenu* addMenu(const QString& caption);
    MenuItem* addItem(QMenu* menu, const QString& caption);

  private:
    class Form* m_form;
    std::vector<MenuItem*> m_items;
};

} // namespace forms
