// A small X client for what xdotool cannot do.
//
//   quillet_e2e_xclient window TITLE
//       Maps a plain, focusable top-level window titled TITLE, prints "window 0x<id>" once it is
//       mapped, then "key <keycode> <modifier state>" for every key press it receives,
//       until the window manager closes it or the process is ended. A key press that arrives here
//       proves that no grab took it.
//   quillet_e2e_xclient close WINDOW
//       Asks the window manager to close WINDOW (_NET_CLOSE_WINDOW), as its close button does.
//   quillet_e2e_xclient sync WINDOW
//       Pings the client owning WINDOW twice (_NET_WM_PING) and waits for both answers. A client
//       answers in order with the events it reads, so afterwards it has handled every key event
//       sent before; the second ping covers toolkits that deliver input one loop pass later.
//       Exits 1 when an answer does not come within ten seconds.
//   quillet_e2e_xclient mute-clipboard
//       Takes the CLIPBOARD, prints "owner" once it holds it, and answers the TARGETS question
//       (it offers UTF8_STRING and STRING), but never sends the text itself: for every other
//       request it prints "asked <target>" and stays silent. Runs until it is ended.
//   quillet_e2e_xclient string-clipboard TEXT
//       Takes the CLIPBOARD as an owner of older ways: it gives TEXT (bytes as they are, Latin-1)
//       as STRING only and refuses every other target. Prints "owner" once it holds it.
//   quillet_e2e_xclient grab-key LETTER
//       Holds Super+LETTER (a to z) as another program's global hotkey would: grabs it on the root
//       window, prints "grabbed" once the server granted it (exits 1 when refused), then
//       "key <keycode> <modifier state>" for every press it takes, until it is ended.
//   quillet_e2e_xclient rewriting-clipboard TEXT
//       Takes the CLIPBOARD, answers each request with TEXT as UTF8_STRING, then rewrites the
//       requestor's property with TEXT without end. Prints "owner" once it holds it.
#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct Connection {
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;
    Connection() {
        int screenNumber = 0;
        c = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(c)) {
            std::fprintf(stderr, "cannot connect to the X server\n");
            std::exit(2);
        }
        auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
        screen = it.data;
    }
    ~Connection() { xcb_disconnect(c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_atom_t atom(const char* name) const {
        auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
};

void setText(const Connection& x, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
             const std::string& text) {
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, w, property, type, 8,
                        static_cast<std::uint32_t>(text.size()), text.data());
}

int runWindow(const std::string& title) {
    Connection x;
    const xcb_window_t w = xcb_generate_id(x.c);
    const std::uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK;
    const std::uint32_t values[] = {x.screen->white_pixel,
                                    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                        XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(x.c, XCB_COPY_FROM_PARENT, w, x.screen->root, 40, 40, 360, 140, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, x.screen->root_visual, mask, values);

    const xcb_atom_t utf8 = x.atom("UTF8_STRING");
    setText(x, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    setText(x, w, x.atom("_NET_WM_NAME"), utf8, title);
    const char wmClass[] = "e2e-window\0E2eWindow";
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof wmClass, wmClass);
    // WM_HINTS: flags = InputHint, input = True, so the window manager gives it the focus.
    const std::uint32_t hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                        hints);
    const xcb_atom_t protocols = x.atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = x.atom("WM_DELETE_WINDOW");
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1,
                        &deleteWindow);
    xcb_map_window(x.c, w);
    xcb_flush(x.c);

    while (xcb_generic_event_t* raw = xcb_wait_for_event(x.c)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            std::printf("window 0x%x\n", w);
            break;
        case XCB_KEY_PRESS: {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(raw);
            std::printf("key %u %u\n", static_cast<unsigned>(key->detail),
                        static_cast<unsigned>(key->state));
            break;
        }
        case XCB_FOCUS_IN:
            std::printf("focus in\n");
            break;
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(raw);
            if (message->type == protocols && message->data.data32[0] == deleteWindow) return 0;
            break;
        }
        default:
            break;
        }
        std::fflush(stdout);
    }
    return 0; // the server went away
}

// The first keycode that gives `keysym` without a modifier; 0 when none does.
xcb_keycode_t keycodeOf(const Connection& x, xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(x.c);
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
        xcb_get_keyboard_mapping_reply(x.c, xcb_get_keyboard_mapping(x.c, setup->min_keycode, count), nullptr),
        &std::free);
    if (!map) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int perCode = map->keysyms_per_keycode;
    for (int n = 0; n < count; ++n) {
        if (perCode > 0 && syms[n * perCode] == keysym) return static_cast<xcb_keycode_t>(setup->min_keycode + n);
    }
    return 0;
}

int runGrabKey(const std::string& letter) {
    if (letter.size() != 1 || letter[0] < 'a' || letter[0] > 'z') {
        std::fprintf(stderr, "not a letter: %s\n", letter.c_str());
        return 2;
    }
    Connection x;
    const xcb_keycode_t keycode = keycodeOf(x, static_cast<xcb_keysym_t>(letter[0]));
    if (keycode == 0) {
        std::fprintf(stderr, "no key gives %s\n", letter.c_str());
        return 2;
    }
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(x.c, xcb_grab_key_checked(x.c, 1, x.screen->root, XCB_MOD_MASK_4, keycode,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
        &std::free);
    if (error) {
        std::fprintf(stderr, "the server refused the grab (error %u)\n", static_cast<unsigned>(error->error_code));
        return 1;
    }
    std::printf("grabbed\n");
    std::fflush(stdout);
    while (xcb_generic_event_t* raw = xcb_wait_for_event(x.c)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(raw);
            std::printf("key %u %u\n", static_cast<unsigned>(key->detail), static_cast<unsigned>(key->state));
            std::fflush(stdout);
        }
    }
    return 0;
}

// "0x1a00004" or "27262980"; 0 when the text is not a window id.
xcb_window_t parseWindow(const std::string& text) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(text.c_str(), &end, 0);
    if (end == text.c_str() || *end != '\0' || id > 0xffffffffUL) return 0;
    return static_cast<xcb_window_t>(id);
}

int runClose(xcb_window_t window) {
    Connection x;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = x.atom("_NET_CLOSE_WINDOW");
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2; // source: a pager, i.e. the user's direct action
    xcb_send_event(x.c, 0, x.screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // A round trip, so the request has reached the server before we leave.
    std::free(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr));
    return 0;
}

// Waits for the next event, at most until `deadline`; nullptr on time-out or a lost server.
xcb_generic_event_t* nextEvent(const Connection& x, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(x.c)) return event;
        if (xcb_connection_has_error(x.c)) return nullptr;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return nullptr;
        pollfd fd{xcb_get_file_descriptor(x.c), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
    }
}

int runSync(xcb_window_t window) {
    Connection x;
    // The answers are sent to the root window, for structure (or, by some toolkits, substructure)
    // listeners.
    const std::uint32_t rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.c, x.screen->root, XCB_CW_EVENT_MASK, &rootMask);
    const xcb_atom_t protocols = x.atom("WM_PROTOCOLS");
    const xcb_atom_t ping = x.atom("_NET_WM_PING");
    for (std::uint32_t round = 1; round <= 2; ++round) {
        const std::uint32_t stamp = 0x51000000u + round; // any value we can recognise
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = ping;
        message.data.data32[1] = stamp;
        message.data.data32[2] = window;
        xcb_send_event(x.c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(x.c);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(nextEvent(x, deadline),
                                                                            &std::free);
            if (!event) {
                std::fprintf(stderr, "no answer to ping %u from 0x%x\n", round, window);
                return 1;
            }
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) continue;
            const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            if (answer->type == protocols && answer->data.data32[0] == ping &&
                answer->data.data32[1] == stamp && answer->data.data32[2] == window) {
                break;
            }
        }
    }
    return 0;
}

// An input-only window of ours that owns the CLIPBOARD; prints "owner" once it does.
// XCB_WINDOW_NONE when the server gave the clipboard to someone else.
xcb_window_t takeClipboard(Connection& x) {
    const xcb_window_t w = xcb_generate_id(x.c);
    xcb_create_window(x.c, XCB_COPY_FROM_PARENT, w, x.screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = x.atom("CLIPBOARD");
    xcb_set_selection_owner(x.c, w, clipboard, XCB_CURRENT_TIME);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(x.c, xcb_get_selection_owner(x.c, clipboard), nullptr), &std::free);
    if (!owner || owner->owner != w) {
        std::fprintf(stderr, "could not take the clipboard\n");
        return XCB_WINDOW_NONE;
    }
    std::printf("owner\n");
    std::fflush(stdout);
    return w;
}

// Mute: TARGETS answered, the text never; otherwise `latin1` is given as STRING, the rest refused.
int runClipboardOwner(bool mute, const std::string& latin1) {
    Connection x;
    if (takeClipboard(x) == XCB_WINDOW_NONE) return 1;
    const xcb_atom_t targets = x.atom("TARGETS");
    const xcb_atom_t offered[] = {targets, x.atom("UTF8_STRING"), XCB_ATOM_STRING};
    while (xcb_generic_event_t* raw = xcb_wait_for_event(x.c)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) continue;
        const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(raw);
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request->time;
        notify.requestor = request->requestor;
        notify.selection = request->selection;
        notify.target = request->target;
        const xcb_atom_t property = request->property != XCB_ATOM_NONE ? request->property : request->target;
        if (!mute) {
            notify.property = XCB_ATOM_NONE; // refused
            if (request->target == XCB_ATOM_STRING) {
                setText(x, request->requestor, property, XCB_ATOM_STRING, latin1);
                notify.property = property;
            }
            xcb_send_event(x.c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&notify));
            xcb_flush(x.c);
            continue;
        }
        if (request->target != targets) {
            std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> name(
                xcb_get_atom_name_reply(x.c, xcb_get_atom_name(x.c, request->target), nullptr), &std::free);
            std::printf("asked %.*s\n", name ? xcb_get_atom_name_name_length(name.get()) : 0,
                        name ? xcb_get_atom_name_name(name.get()) : "");
            std::fflush(stdout);
            continue;
        }
        xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                            sizeof offered / sizeof offered[0], offered);
        notify.property = property;
        xcb_send_event(x.c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(x.c);
    }
    return 0; // the server went away
}

// Answers every request with `text` as UTF8_STRING, then rewrites the requestor's property
// with it without end (a new request moves the rewriting there), as a faulty owner might.
int runRewritingClipboard(const std::string& text) {
    Connection x;
    if (takeClipboard(x) == XCB_WINDOW_NONE) return 1;
    const xcb_atom_t utf8 = x.atom("UTF8_STRING");
    xcb_window_t requestor = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    for (unsigned long writes = 0; !xcb_connection_has_error(x.c);) {
        xcb_generic_event_t* raw = requestor == XCB_WINDOW_NONE ? xcb_wait_for_event(x.c) : xcb_poll_for_event(x.c);
        if (raw != nullptr) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
            if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) continue;
            const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(raw);
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request->time;
            notify.requestor = request->requestor;
            notify.selection = request->selection;
            notify.target = request->target;
            notify.property = request->property != XCB_ATOM_NONE ? request->property : request->target;
            setText(x, request->requestor, notify.property, utf8, text);
            xcb_send_event(x.c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
            xcb_flush(x.c);
            requestor = request->requestor;
            property = notify.property;
            continue;
        }
        setText(x, requestor, property, utf8, text);
        // Now and then a round trip: the server, not this loop, sets the pace.
        if (++writes % 256 == 0) std::free(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr));
    }
    return 0; // the server went away
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "mute-clipboard") == 0) return runClipboardOwner(true, {});
    if (argc == 3 && std::strcmp(argv[1], "string-clipboard") == 0) return runClipboardOwner(false, argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "rewriting-clipboard") == 0) return runRewritingClipboard(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "window") == 0) return runWindow(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "grab-key") == 0) return runGrabKey(argv[2]);
    if (argc == 3 && (std::strcmp(argv[1], "close") == 0 || std::strcmp(argv[1], "sync") == 0)) {
        const xcb_window_t window = parseWindow(argv[2]);
        if (window == 0) {
            std::fprintf(stderr, "not a window id: %s\n", argv[2]);
            return 2;
        }
        return std::strcmp(argv[1], "close") == 0 ? runClose(window) : runSync(window);
    }
    std::fprintf(stderr,
                 "usage: %s window TITLE | grab-key LETTER | close WINDOW | sync WINDOW | mute-clipboard | "
                 "string-clipboard TEXT | rewriting-clipboard TEXT\n",
                 argv[0]);
    return 2;
}
