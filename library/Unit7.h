#pragma once
// The new-analysis dialog: a name field, "Clear" and "Save". Saving, the overwrite
// question and the name check are decided by the library core; the dialog shows them.
#include "forms/Controls.h"
#include "forms/Form.h"

#include <cstdint>

class TForm7 : public forms::TForm {
  public:
    TForm7();

    forms::Label* Label1;
    forms::Edit* Edit1;
    forms::Button* Button1; // "Save" / "Yes"
    forms::Button* Button2; // "Clear" / "No": runs FormCreate

    std::int32_t saveState = 0;      // see kSaveIdle, kSaveAsked, kSaveConfirmed
    std::int32_t dialogLanguage = 0; // read from "enru" on every activation; 1 Russian

    // Create, activate, "Clear"/"No": language, normal captions, empty white field.
    void FormCreate() override;
    // Click into the name field: normal captions, white field, no question pending.
    void Edit1Click();
    // "Save" / "Yes".
    void Button1Click();

  private:
    void showNormalCaptions();
    void showQuestion();
    void setPrompt(const QString& text);
};
