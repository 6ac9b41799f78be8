#pragma once
// The browser window: an address box that remembers the addresses gone to in
// "addresses.tmp", back, stop, forward and refresh panels, and seven quick links.
#include "ui/forms/Controls.h"
#include "ui/forms/Form.h"
#include "i18n/Language.h"
#include "workfiles/AddressList.h"
#include "ui/WebBrowser.h"

#include <array>

class BrowserWindow : public forms::Form {
    Q_OBJECT
  public:
    BrowserWindow();

    veltrana::WebBrowser* browser;
    forms::ComboBox* addressBox; // the address box
    forms::Button* goButton;     // "Go -->"
    forms::Panel* stopPanel;     // stop
    forms::Panel* refreshPanel;  // refresh
    forms::Panel* forwardPanel;  // forward
    forms::Panel* backPanel;     // back
    // The quick links along the bottom, in the order of web::kQuickLinks.
    std::array<forms::Button*, 7> quickLinks{};

    // Create and every activation: captions, the address list re-read with the start page
    // appended, and the start page shown.
    void onActivated() override;
    void go();
    // A quick link: its target into the address box, then there.
    void openQuickLink(int index);
    void stop();
    void refresh();
    void goForward();
    void goBack();

    const veltrana::AddressList& addresses() const { return m_addresses; }

  private:
    void applyCaptions();
    void showAddressList();

    veltrana::AddressList m_addresses;
    veltrana::Language m_language = veltrana::Language::English;
};
