#pragma once
// File dialogs and message boxes behind one seam, so tests can answer them without a
// modal loop: install a DialogProvider and the dialogs ask it instead of the user.
#include <QString>
#include <QStringList>
#include <optional>

namespace forms {

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString filter;     // "Text files|*.txt|All files|*.*"
    QString defaultExt; // "txt" or "*.txt"
    QString fileName;   // initial name
};

enum class Answer { Yes, No, Ok, Cancel };

class DialogProvider {
  public:
    virtual ~DialogProvider() = default;
    // The chosen file name, or nullopt when cancelled.
    virtual std::optional<QString> chooseFile(const FileDialogRequest& request) = 0;
    virtual void showError(const QString& text) = 0;
    // A question with two buttons captioned `yes` and `no`; No is the default (Enter,
    // Escape and the close box answer No).
    virtual Answer ask(const QString& title, const QString& text, const QString& yes, const QString& no) = 0;
    virtual void inform(const QString& title, const QString& text) = 0;
    // The index of the item chosen from `items` (the first preselected), below `text`;
    // nullopt when cancelled.
    // `current`: the item selected when the dialog opens.
    virtual std::optional<int> chooseItem(const QString& title, const QString& text, const QStringList& items,
                                          int current = 0);
};

// The provider in use; the real one shows Qt dialogs. Passing nullptr restores it.
DialogProvider& dialogs();
void setDialogProvider(DialogProvider* provider);

// Qt's own texts (the file dialog's labels and buttons, a message box's OK) follow the
// program's language: Qt's Russian catalogue is installed while Russian is chosen. Where
// the catalogue is not installed they stay English.
void useQtRussianTexts(bool russian);

// The error box for an exception that escaped a handler.
void showErrorBox(const QString& text);

// A file-open or file-save dialog with the properties the windows set.
class FileDialog {
  public:
    explicit FileDialog(bool save) { m_request.save = save; }
    void setTitle(const QString& t) { m_request.title = t; }
    void setFilter(const QString& f) { m_request.filter = f; }
    void setDefaultExt(const QString& e) { m_request.defaultExt = e; }
    void setFileName(const QString& n) { m_request.fileName = n; }
    const QString& fileName() const { return m_request.fileName; }
    const FileDialogRequest& request() const { return m_request; }
    // Shows the dialog; on OK the file name is the chosen one, on cancel it is kept.
    bool Execute();

  private:
    FileDialogRequest m_request;
};

class OpenDialog : public FileDialog {
  public:
    OpenDialog() : FileDialog(false) {}
};
class SaveDialog : public FileDialog {
  public:
    SaveDialog() : FileDialog(true) {}
};

// "A|*.txt|B|*.*" to Qt's "A (*.txt);;B (*.*)".
QString toQtFilter(const QString& filter);

} // namespace forms
