#pragma once
// The help window: the help page of the interface language in the browser control, back
// and forward panels, and a menu to the analysis window and the browser window.
#include "forms/Controls.h"
#include "forms/Form.h"
#include "i18n/Language.h"
#include "web/WebBrowser.h"

#include <memory>

class QMenu;

class TForm2 : public forms::TForm {
    Q_OBJECT
  public:
    TForm2();
    ~TForm2() override;

    veltrana::WebBrowser* CppWebBrowser1;
    forms::Panel* Panel1; // back
    forms::Panel* Panel2; // forward
    std::unique_ptr<forms::MainMenu> MainMenu1;
    QMenu* N1;           // "Window"
    forms::MenuItem* N2; // "Analysis"
    forms::MenuItem* N3; // "Rambler"

    // Create and every activation: captions by the language file, then the help page
    // from its start.
    void FormCreate() override;
    void Panel1Click();
    void Panel2Click();
    void N2Click();
    void N3Click();

    // The page address built by the last activation.
    const QString& pageAddress() const { return m_pageAddress; }

  private:
    void applyCaptions();

    int m_language = veltrana::kEnglish;
    QString m_pageAddress;
};
