#pragma once
// The new-analysis dialog: a name field, "Clear" and "Save". Saving, the overwrite
// question and the name check are decided by the library core; the dialog shows them.
#include "ui/forms/Controls.h"
#include "ui/forms/Form.h"
#include "i18n/Language.h"

#include <cstdint>
#include <functional>

class SaveAnalysisDialog : public forms::Form {
  public:
    SaveAnalysisDialog();

    forms::Label* promptLabel;
    forms::Edit* nameEdit;
    forms::Button* saveButton;  // "Save" / "Yes"
    forms::Button* clearButton; // "Clear" / "No": runs onActivated

    // After a save, before the dialog closes: the name saved.
    std::function<void(const QString&)> onSaved;
    std::int32_t saveState = 0; // see kSaveIdle, kSaveAsked, kSaveConfirmed
    bool questionShown = false;  // the overwrite question is on show (Enter is "No" then)
    veltrana::Language dialogLanguage = veltrana::Language::English; // the interface language at the last activation

    // Create, activate, "Clear"/"No": language, normal captions, empty white field.
    void onActivated() override;
    // Click into the name field: normal captions, white field, no question pending.
    void startEditingName();
    // "Save" / "Yes".
    void save();

  private:
    // A name longer than the rule allows is cut to it, and the prompt says so.
    void keepNameWithinLimit();
    void showNormalCaptions();
    void showQuestion();
    void setPrompt(const QString& text);
};
