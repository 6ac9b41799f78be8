#pragma once
// Answers the program's file dialogs and message boxes in tests: queue the answers,
// read back what was asked.
#include "ui/forms/Dialogs.h"

#include <deque>
#include <vector>

namespace veltrana::test {

class FakeDialogs : public forms::DialogProvider {
  public:
    FakeDialogs() { forms::setDialogProvider(this); }
    ~FakeDialogs() override { forms::setDialogProvider(nullptr); }

    // The next file dialog returns this name; nullopt cancels it.
    void answerFile(std::optional<QString> name) {
        m_files.push_back({name.has_value(), name.value_or(QString())});
    }
    void answerQuestion(forms::Answer a) { m_answers.push_back(a); }
    // The next item choice returns this index; nullopt cancels it.
    void answerChoice(std::optional<int> index) { m_choices.push_back(index); }

    std::optional<QString> chooseFile(const forms::FileDialogRequest& request) override {
        requests.push_back(request);
        if (m_files.empty()) return std::nullopt;
        const FileAnswer f = m_files.front();
        m_files.pop_front();
        if (!f.chosen) return std::nullopt;
        return f.name;
    }
    void showError(const QString& text) override { errors.push_back(text); }
    // Records "title|text|yes|no".
    forms::Answer ask(const QString& title, const QString& text, const QString& yes,
                      const QString& no) override {
        questions.push_back(title + "|" + text + "|" + yes + "|" + no);
        if (m_answers.empty()) return forms::Answer::No;
        auto a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    void inform(const QString& title, const QString& text) override { infos.push_back(title + "|" + text); }
    // Records "text|item|item..." and the item selected at first.
    std::optional<int> chooseItem(const QString& title, const QString& text, const QStringList& items,
                                  int current) override {
        choices.push_back(text + "|" + items.join(QLatin1Char('|')));
        choiceCurrents.push_back(current);
        if (realChoice) return forms::DialogProvider::chooseItem(title, text, items, current);
        if (m_choices.empty()) return std::nullopt;
        const std::optional<int> c = m_choices.front();
        m_choices.pop_front();
        return c;
    }

    bool realChoice = false; // the item choice is the real dialog, for the test's own events

    std::vector<forms::FileDialogRequest> requests;
    std::vector<QString> errors;
    std::vector<QString> questions;
    std::vector<QString> infos;
    std::vector<QString> choices;
    std::vector<int> choiceCurrents;

  private:
    struct FileAnswer {
        bool chosen;
        QString name;
    };
    std::deque<FileAnswer> m_files;
    std::deque<forms::Answer> m_answers;
    std::deque<std::optional<int>> m_choices;
};

} // namespace veltrana::test
