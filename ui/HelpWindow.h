#pragma once
// The help window: the help page of the interface language in the browser control, back
// and forward panels, and a menu to the analysis window and the browser window.
#include "ui/forms/Controls.h"
#include "ui/forms/Form.h"
#include "i18n/Language.h"
#include "ui/WebBrowser.h"

#include <functional>
#include <memory>

class QMenu;

class HelpWindow : public forms::Form {
    Q_OBJECT
  public:
    HelpWindow();
    ~HelpWindow() override;

    veltrana::WebBrowser* browser;
    forms::Panel* backPanel;
    forms::Panel* forwardPanel;
    std::unique_ptr<forms::MainMenu> mainMenu;
    QMenu* windowMenu;                 // "Window"
    forms::MenuItem* analysisMenuItem; // "Analysis"
    forms::MenuItem* browserMenuItem;  // "Rambler"

    // Create and every activation: captions by the language file, then the help page
    // from its start.
    void onActivated() override;
    void goBack();
    void goForward();
    // "Window" > "Analysis" and "Rambler": this window closes, then the action handed
    // in at start-up shows the other window.
    void showAnalysis();
    void showBrowser();
    std::function<void()> showAnalysisAction;
    std::function<void()> showBrowserAction;

    // The page address built by the last activation.
    const QString& pageAddress() const { return m_pageAddress; }

  private:
    void applyCaptions();

    veltrana::Language m_language = veltrana::Language::English;
    QString m_pageAddress;
};
