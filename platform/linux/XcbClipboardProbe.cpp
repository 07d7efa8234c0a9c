#include "platform/linux/XcbClipboardProbe.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillet {

namespace {

using Clock = std::chrono::steady_clock;

// A private name for the property the answer would be put in.
constexpr const char* ProbeProperty = "QUILLET_CLIPBOARD_PROBE";

} // namespace

XcbClipboardProbe::~XcbClipboardProbe()
{
    if (connection_ != nullptr)
        xcb_disconnect(connection_);
}

// Made on the first summon, not at start-up: the bar's start does not wait for a second connection.
bool XcbClipboardProbe::Connect()
{
    if (connection_ != nullptr || broken_)
        return !broken_;
    connection_ = xcb_connect(nullptr, nullptr);
    const xcb_setup_t* setup = xcb_connection_has_error(connection_) == 0 ? xcb_get_setup(connection_) : nullptr;
    if (setup == nullptr) {
        broken_ = true;
        return false;
    }
    const std::array<const char*, 3> names{"CLIPBOARD", "TARGETS", ProbeProperty};
    std::array<xcb_intern_atom_cookie_t, 3> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, 3> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookies[i], nullptr);
        atoms[i] = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
    }
    clipboard_ = atoms[0];
    targets_ = atoms[1];
    property_ = atoms[2];
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    broken_ = clipboard_ == XCB_ATOM_NONE || targets_ == XCB_ATOM_NONE || property_ == XCB_ATOM_NONE
        || xcb_connection_has_error(connection_) != 0;
    return !broken_;
}

void XcbClipboardProbe::Ask()
{
    if (!Connect())
        return;
    // An answer to an earlier request that came too late is dropped here; one still on its way
    // only means the owner answers again, which is what is asked.
    TakeAnswer();
    xcb_convert_selection(connection_, window_, clipboard_, targets_, property_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
    pending_ = true;
}

bool XcbClipboardProbe::TakeAnswer()
{
    bool answered = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
            if (notify->requestor == window_) {
                answered = true;
                if (notify->property != XCB_ATOM_NONE)
                    xcb_delete_property(connection_, window_, notify->property);
            }
        }
        std::free(event);
    }
    if (answered)
        xcb_flush(connection_);
    return answered;
}

bool XcbClipboardProbe::Answered(std::chrono::milliseconds budget)
{
    if (broken_ || !pending_)
        return true;
    const Clock::time_point until = Clock::now() + budget;
    for (;;) {
        if (TakeAnswer()) {
            pending_ = false;
            return true;
        }
        if (xcb_connection_has_error(connection_) != 0) {
            // The server went away; the toolkit will find out on its own.
            broken_ = true;
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return false;
    }
}

std::unique_ptr<ClipboardProbe> CreateClipboardProbe()
{
    return std::make_unique<XcbClipboardProbe>();
}

} // namespace quillet
