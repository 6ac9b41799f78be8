#pragma once
// Every handler runs through dispatch(): an exception that escapes it is shown in the
// error box and the event loop goes on. Qt leaves an exception thrown through a slot
// undefined, so no handler may be connected without it.
#include <functional>

namespace forms {

void dispatch(const std::function<void()>& handler) noexcept;

// Runs before every handler that dispatch() runs (the program completes there what an
// interrupted command left in its folder). Empty by default.
void setDispatchPrelude(std::function<void()> prelude);

} // namespace forms
