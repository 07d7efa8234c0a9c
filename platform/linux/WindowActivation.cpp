/*
 * Carries an activation token from the moment it is offered to the next request to bring a window
 * forward. OfferActivationToken keeps one token in Pending, a later one replacing it, and
 * RequestActivation takes it out and spends it according to its kind and the running platform. An
 * XDG token goes into the environment before the caller's activate runs; a startup id is handled
 * after it, through a window property and messages to the X11 root window.
 */
#include "platform/WindowActivation.h"

#include <QGuiApplication>
#include <QWindow>

#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace quillet {

namespace {

ActivationToken& Pending() {
    static ActivationToken pending;
    return pending;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The launcher's user time, as startup ids carry it: "..._TIME<decimal>".
std::optional<std::uint32_t> StartupTime(const std::string& id) {
    const std::size_t at = id.rfind("_TIME");
    // At least one digit must follow the five characters of the marker: "bar_TIME123" gives 123,
    // "bar_TIME" nothing.
    if (at == std::string::npos || at + 5 >= id.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = at + 5; i < id.size(); ++i) {
        if (id[i] < '0' || id[i] > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(id[i] - '0');
        // Checked after each digit, so value cannot overflow its 64 bits however long the id;
        // 4294967296 is the first number refused.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

void SendRootMessage(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                     std::uint8_t format, const std::uint8_t* data20) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = format;
    event.window = window;
    event.type = type;
    std::copy(data20, data20 + 20, event.data.data8);
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

// Ends the launcher's busy feedback for the start that brought the id: the startup
// notification's "remove" message, in 20-byte pieces.
void EndStartupFeedback(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, const std::string& id) {
    std::string text = "remove: ID=";
    for (const char ch : id) {
        if (ch == ' ' || ch == '"' || ch == '\\') text += '\\';
        text += ch;
    }
    // The closing null tells the receiver that the message is complete. An id of 30 plain
    // characters makes 11 + 30 + 1 = 42 bytes: pieces of 20, 20 and 2, the last filled up with
    // zeros.
    text += '\0';
    const xcb_atom_t begin = Atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(c, "_NET_STARTUP_INFO");
    for (std::size_t at = 0; at < text.size(); at += 20) {
        std::uint8_t piece[20] = {};
        std::copy_n(text.data() + at, std::min<std::size_t>(20, text.size() - at), piece);
        SendRootMessage(c, root, window, at == 0 ? begin : more, 8, piece);
    }
}

void ActivateWithStartupId(QWindow& window, const std::string& id) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return;
    xcb_connection_t* c = x11->connection();
    const auto wid = static_cast<xcb_window_t>(window.winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    const xcb_atom_t startupId = Atom(c, "_NET_STARTUP_ID");
    const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, wid, startupId, utf8, 8, static_cast<std::uint32_t>(id.size()),
                        id.data());
    // An id without a readable time still sets the property and ends the feedback; only the
    // activation message is left out.
    if (const std::optional<std::uint32_t> time = StartupTime(id)) {
        // Source 1: an application's own request, stamped with the time of the user's action.
        const std::uint32_t data[5] = {1, *time, 0, 0, 0};
        SendRootMessage(c, root, wid, Atom(c, "_NET_ACTIVE_WINDOW"), 32, reinterpret_cast<const std::uint8_t*>(data));
    }
    EndStartupFeedback(c, root, wid, id);
    // xcb keeps requests in a buffer, and nothing after this waits for a reply and so pushes them
    // out.
    xcb_flush(c);
}

} // namespace

void OfferActivationToken(const ActivationToken& token) {
    // A token that is empty or malformed leaves an earlier pending one in place.
    if (!token.empty() && IsWellFormedActivationToken(token.value)) Pending() = token;
}

void RequestActivation(QWindow& window, const std::function<void()>& activate) {
    // Taken out at once, so a token serves one request at most, even where its kind does not fit
    // the platform and it goes unused.
    const ActivationToken token = std::exchange(Pending(), ActivationToken{});
    const QString platform = QGuiApplication::platformName();
    if (token.kind == ActivationToken::Kind::XdgActivation && platform.startsWith(QLatin1String("wayland"))) {
        // Qt's Wayland plugin takes the token from here when asked to activate, and clears it.
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(token.value));
    }
    activate();
    if (token.kind == ActivationToken::Kind::StartupId && platform == QLatin1String("xcb"))
        ActivateWithStartupId(window, token.value);
}

} // namespace quillet
