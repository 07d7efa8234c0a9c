#pragma once
// A session bus that takes connections and never answers holds every D-Bus user of the program for
// good, the toolkit's own accessibility bridge included (it joins the bus on the UI thread at the
// first widget). Before anything joins it, the bus is asked for the first step of its handshake,
// within a bound; one that stays silent is set aside for this run.
#include <chrono>
#include <string>

namespace quillet {

inline constexpr std::chrono::milliseconds SessionBusAnswerBound{2000};

// True when the first entry of the D-Bus address list `address` that takes a connection is a
// unix socket that says nothing to AUTH within `bound`. Entries that refuse are passed over, as
// libdbus does; an entry of another transport, or none, is left to libdbus (false).
bool SessionBusSilent(const std::string& address, std::chrono::milliseconds bound);

// Sets DBUS_SESSION_BUS_ADDRESS to "disabled:" (an address libdbus refuses at once) when the bus
// it names is silent. Call before any thread is started: it changes the environment.
void SetAsideASilentSessionBus(std::chrono::milliseconds bound = SessionBusAnswerBound);

} // namespace quillet
