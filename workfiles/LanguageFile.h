#pragma once
// The language file "enru": the interface language kept between sessions.
#include "i18n/Language.h"

#include <functional>
#include <map>

namespace veltrana {

// Writes "enru": the value and a line break, replacing the whole file. False when it
// could not be written.
[[nodiscard]] bool writeLanguageFile(Language language);

// Reads "enru"; a missing or unreadable file keeps `current`; any value other than 1
// is English.
Language readLanguageFile(Language current);

// The interface language of the running program, its one home: the windows read it
// here, and whoever must redraw at once subscribes to its changes. "enru" keeps it
// between sessions.
class InterfaceLanguage {
  public:
    using Listener = std::function<void(Language)>;
    // Unsubscribes when it goes.
    class Subscription {
      public:
        Subscription() = default;
        explicit Subscription(int id) : m_id(id) {}
        Subscription(Subscription&& other) noexcept : m_id(other.m_id) { other.m_id = 0; }
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription();

      private:
        int m_id = 0;
    };

    Language current() const { return m_current; }
    // Sets the language and writes "enru"; the subscribers hear of a change. False when
    // the file could not be written (the language is set all the same).
    [[nodiscard]] bool set(Language language);
    // English again, nothing written (a new set of windows starts so).
    void reset() { m_current = Language::English; }
    [[nodiscard]] Subscription subscribe(Listener listener);

  private:
    friend class Subscription;
    void unsubscribe(int id) { m_listeners.erase(id); }
    Language m_current = Language::English;
    std::map<int, Listener> m_listeners;
    int m_nextId = 1;
};

InterfaceLanguage& interfaceLanguage();

} // namespace veltrana
