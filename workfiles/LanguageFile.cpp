/*
 * Holds the running program's interface language, saves it to a file and tells subscribers when it
 * changes. A subscription is a move-only handle that carries the listener's id and removes the
 * listener when destroyed.
 */
#include "workfiles/LanguageFile.h"

#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "workfiles/WorkingFiles.h"

#include <optional>
#include <string>

namespace veltrana {

bool writeLanguageFile(Language language) {
    return writeWholeFile(files::kLanguage, std::to_string(static_cast<int>(language)) + "\n");
}

Language readLanguageFile(Language current) {
    TokenReader in(files::kLanguage);
    std::optional<int> v = in.readInt();
    if (!v) return current;
    return *v == static_cast<int>(Language::Russian) ? Language::Russian : Language::English;
}

InterfaceLanguage::Subscription& InterfaceLanguage::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // The listener held so far is released before the other's id is taken over; zeroing that
        // id leaves one handle to unsubscribe it.
        if (m_id != 0) interfaceLanguage().unsubscribe(m_id);
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

InterfaceLanguage::Subscription::~Subscription() {
    if (m_id != 0) interfaceLanguage().unsubscribe(m_id);
}

bool InterfaceLanguage::set(Language language) {
    const bool changed = language != m_current;
    // Set before the listeners run, so one that asks current() already gets the new language.
    m_current = language;
    const bool written = writeLanguageFile(language);
    if (changed) {
        // A listener may unsubscribe while it is told.
        const std::map<int, Listener> listeners = m_listeners;
        // Walks the copy, since erasing from the live map could invalidate the iterator; the count
        // test skips a listener that an earlier one has just removed.
        for (const auto& [id, listener] : listeners)
            if (m_listeners.count(id) != 0) listener(language);
    }
    return written;
}

InterfaceLanguage::Subscription InterfaceLanguage::subscribe(Listener listener) {
    const int id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    return Subscription(id);
}

InterfaceLanguage& interfaceLanguage() {
    static InterfaceLanguage home;
    return home;
}

} // namespace veltrana
