#include "platform/DesktopFocus.h"

#include <QGuiApplication>

#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quillet {
namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The reply, or none; an error (a window gone meanwhile) is taken here, so it never reaches the
// toolkit's event queue as a warning.
template <typename T, typename Cookie>
Reply<T> Ask(T* (*reply)(xcb_connection_t*, Cookie, xcb_generic_error_t**), xcb_connection_t* c, Cookie cookie)
{
    xcb_generic_error_t* error = nullptr;
    Reply<T> answer(reply(c, cookie, &error));
    std::free(error);
    return answer;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    const auto reply = Ask(xcb_intern_atom_reply, c,
                           xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name));
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// `count` CARDINAL/WINDOW values of a 32-bit property; none when it is missing or shorter.
bool ReadCardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                   std::uint32_t* out, std::uint32_t count)
{
    if (property == XCB_ATOM_NONE)
        return false;
    const auto reply = Ask(xcb_get_property_reply, c, xcb_get_property(c, 0, window, property, type, 0, count));
    if (reply == nullptr || reply->format != 32 || reply->type != type ||
        static_cast<std::uint32_t>(xcb_get_property_value_length(reply.get())) < count * 4)
        return false;
    std::memcpy(out, xcb_get_property_value(reply.get()), count * 4);
    return true;
}

// The child of the root that holds `window`: the frame of a reparenting window manager, or the
// window itself.
std::optional<xcb_window_t> TopLevelOf(xcb_connection_t* c, xcb_window_t root, xcb_window_t window)
{
    // Deep nesting means a broken tree; a window manager's frame is one or two levels up.
    for (int depth = 0; depth < 32; ++depth) {
        const auto tree = Ask(xcb_query_tree_reply, c, xcb_query_tree(c, window));
        if (tree == nullptr)
            return std::nullopt;
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
    return std::nullopt;
}

// A window's outer rectangle (its border included) in root coordinates.
std::optional<ScreenRect> RootRect(xcb_connection_t* c, xcb_window_t root, xcb_window_t window)
{
    const auto geometry = Ask(xcb_get_geometry_reply, c, xcb_get_geometry(c, window));
    if (geometry == nullptr)
        return std::nullopt;
    const auto origin = Ask(xcb_translate_coordinates_reply, c, xcb_translate_coordinates(c, window, root, 0, 0));
    if (origin == nullptr || origin->same_screen == 0)
        return std::nullopt;
    const int border = geometry->border_width;
    return ScreenRect{origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                      geometry->height + 2 * border};
}

} // namespace

std::optional<ScreenRect> ActiveX11WindowFrame(std::uintptr_t ownWindow)
{
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui != nullptr ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return std::nullopt;
    xcb_connection_t* c = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen == nullptr)
        return std::nullopt;
    const xcb_window_t root = screen->root;

    std::uint32_t active = XCB_WINDOW_NONE;
    if (!ReadCardinals(c, root, Atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, &active, 1) ||
        active == XCB_WINDOW_NONE || active == root || active == ownWindow)
        return std::nullopt;

    // The window manager's own word on its frame, else the frame window it put around the client.
    std::uint32_t extents[4] = {};  // left, right, top, bottom
    if (ReadCardinals(c, active, Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, extents, 4)) {
        if (const std::optional<ScreenRect> client = RootRect(c, root, active)) {
            // X coordinates are 16-bit: anything larger is not a frame.
            const auto side = [](std::uint32_t v) { return static_cast<int>(std::min<std::uint32_t>(v, 0xFFFF)); };
            const int left = side(extents[0]);
            const int right = side(extents[1]);
            const int top = side(extents[2]);
            const int bottom = side(extents[3]);
            return ScreenRect{client->left - left, client->top - top, client->width + left + right,
                              client->height + top + bottom};
        }
        return std::nullopt;
    }
    if (const std::optional<xcb_window_t> topLevel = TopLevelOf(c, root, active))
        return RootRect(c, root, *topLevel);
    return std::nullopt;
}

} // namespace quillet
