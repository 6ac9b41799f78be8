#pragma once
// The browser window: an address box that remembers the addresses gone to in
// "addresses.tmp", back, stop, forward and refresh panels, and seven quick links.
#include "forms/Controls.h"
#include "forms/Form.h"
#include "i18n/Language.h"
#include "web/AddressList.h"
#include "web/WebBrowser.h"

#include <array>

class TForm8 : public forms::TForm {
    Q_OBJECT
  public:
    TForm8();

    veltrana::WebBrowser* CppWebBrowser1;
    forms::ComboBox* ComboBox1; // the address box
    forms::Button* Button2;     // "Go -->"
    forms::Panel* Panel1;       // stop
    forms::Panel* Panel2;       // refresh
    forms::Panel* Panel3;       // forward
    forms::Panel* Panel4;       // back
    // The quick links Button1, Button3 ... Button8, in the order of web::kQuickLinks.
    std::array<forms::Button*, 7> quickLinks{};

    // Create and every activation: captions, the address list re-read with the start page
    // appended, and the start page shown.
    void FormCreate() override;
    void Button2Click();
    // A quick link: its target into the address box, then there.
    void quickLinkClick(int index);
    void Button1Click() { quickLinkClick(0); }
    void Button3Click() { quickLinkClick(1); }
    void Button4Click() { quickLinkClick(2); }
    void Button5Click() { quickLinkClick(3); }
    void Button6Click() { quickLinkClick(4); }
    void Button7Click() { quickLinkClick(5); }
    void Button8Click() { quickLinkClick(6); }
    void Panel1Click();
    void Panel2Click();
    void Panel3Click();
    void Panel4Click();
    void ComboBox1Change() {}

    const veltrana::AddressList& addresses() const { return m_addresses; }

  private:
    void applyCaptions();
    void showAddressList();

    veltrana::AddressList m_addresses;
    int m_language = veltrana::kEnglish;
};
