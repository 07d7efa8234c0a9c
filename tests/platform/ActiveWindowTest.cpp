// The window that had the keyboard, as X11 tells it: the root's _NET_ACTIVE_WINDOW and the frame
// the window manager drew round it, on an Xvfb of our own where this test plays the window manager.
#include <QGuiApplication>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/DesktopFocus.h"
#include "tests/platform/TestSupport.h"

using namespace quillet;
using namespace quillet::test;

namespace quillet {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScreenRect; elsewhere a failed comparison would not use it.
void PrintTo(const ScreenRect& r, std::ostream* os)
{
    *os << r.width << " x " << r.height << " at " << r.left << ", " << r.top;
}
} // namespace quillet

namespace {

// Another client of the same server: the programs and the window manager of the desktop.
class Desk {
public:
    explicit Desk(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr))
    {
        // The first screen's root is the parent of top-level windows and carries the active-window
        // property.
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    // Disconnecting makes the server destroy the windows this client created, so a Desk has to
    // live until the frame has been compared.
    ~Desk() { xcb_disconnect(c_); }
    bool ok() const { return xcb_connection_has_error(c_) == 0; }

    // A parent of 0 means the root. The position is relative to the parent and marks the outer
    // corner of the border, while w and h leave the border out. The window is never mapped, but
    // its geometry can be queried all the same.
    xcb_window_t Window(xcb_window_t parent, int x, int y, int w, int h, int border = 0)
    {
        const xcb_window_t id = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, id, parent == 0 ? root_ : parent, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
                          static_cast<std::uint16_t>(border), XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
                          nullptr);
        return id;
    }
    void Destroy(xcb_window_t window) { xcb_destroy_window(c_, window); }
    void SetActive(std::uint32_t window) { Set(root_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, {window}); }
    void SetExtents(xcb_window_t window, std::vector<std::uint32_t> extents)
    {
        Set(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, std::move(extents));
    }
    // Every request handled by the server before the program asks.
    void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

private:
    // Interning with 0 for only-if-exists creates the atom on a fresh server, where no window
    // manager has done so. Waiting for that reply does not confirm the property change sent after
    // it; Sync does that.
    void Set(xcb_window_t window, const char* name, xcb_atom_t type, std::vector<std::uint32_t> values)
    {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        // The length counts 32-bit items, not bytes, and replace mode discards the earlier value.
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atom->atom, type, 32,
                            static_cast<std::uint32_t>(values.size()), values.data());
        std::free(atom);
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

struct Case {
    const char* what;
    // Builds the desktop; returns the window the program calls its own.
    std::function<std::uint32_t(Desk&)> arrange;
    // No value means that no frame may be reported.
    std::optional<ScreenRect> expected;
};

} // namespace

TEST(ActiveX11Window, FrameOfTheWindowWithTheKeyboard)
{
    Xvfb server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    ScopedEnv display("DISPLAY", server.display());
    // QGuiApplication keeps a reference to argc and uses argv throughout its life, so both are
    // declared before it. DISPLAY is set earlier still, because the forced xcb platform connects
    // during construction. Destruction runs in reverse, closing the application before the server
    // goes.
    int argc = 3;
    char name[] = "active_window_tests", platform[] = "-platform", xcb[] = "xcb";
    char* argv[] = {name, platform, xcb, nullptr};
    QGuiApplication app(argc, argv);

    const std::vector<Case> cases = {
        {"no window has the keyboard", [](Desk&) { return 0u; }, std::nullopt},
        {"the root's property says none",
         [](Desk& d) {
             d.SetActive(0);
             return 0u;
         },
         std::nullopt},
        {"a window of no reparenting manager: its own place, border included",
         [](Desk& d) {
             // The border counts on both sides: 200 + 2 * 2 = 204 wide and 80 + 2 * 2 = 84 high,
             // with the corner still at 100, 50.
             d.SetActive(d.Window(0, 100, 50, 200, 80, 2));
             return 0u;
         },
         ScreenRect{100, 50, 204, 84}},
        {"the manager says how wide its frame is",
         [](Desk& d) {
             // Its frame window is larger still (room for a shadow): the extents tell the frame.
             const xcb_window_t frame = d.Window(0, 290, 190, 230, 130);
             const xcb_window_t client = d.Window(frame, 14, 30, 200, 80);
             // The order is left, right, top, bottom. The client sits at 290 + 14 = 304, 190 + 30
             // = 220 on the root, so the frame starts at 304 - 4 = 300, 220 - 20 = 200 and
             // measures 200 + 4 + 6 = 210 by 80 + 20 + 2 = 102.
             d.SetExtents(client, {4, 6, 20, 2});
             d.SetActive(client);
             return 0u;
         },
         ScreenRect{300, 200, 210, 102}},
        {"a frame the manager does not describe: the window holding the client",
         [](Desk& d) {
             const xcb_window_t frame = d.Window(0, 640 - 150, 400, 150, 120);
             // Two levels of nesting show that the search must climb to the child of the root:
             // stopping at this window would give 150 x 102 at 490, 418.
             const xcb_window_t inner = d.Window(frame, 0, 18, 150, 102);
             d.SetActive(d.Window(inner, 3, 3, 144, 96));
             return 0u;
         },
         ScreenRect{490, 400, 150, 120}},
        {"frame extents of another type or length are not believed",
         [](Desk& d) {
             const xcb_window_t client = d.Window(0, 10, 10, 50, 40);
             // Two values instead of four: they must be ignored, leaving the window's own
             // geometry.
             d.SetExtents(client, {4, 6});
             d.SetActive(client);
             return 0u;
         },
         ScreenRect{10, 10, 50, 40}},
        {"the program's own window has it",
         [](Desk& d) {
             const xcb_window_t own = d.Window(0, 10, 10, 50, 40);
             d.SetActive(own);
             // Passed on as the program's own window, this turns what would be 50 x 40 at 10, 10
             // into no answer.
             return own;
         },
         std::nullopt},
        {"a window gone since",
         [](Desk& d) {
             const xcb_window_t gone = d.Window(0, 10, 10, 50, 40);
             d.SetActive(gone);
             // The server does not clear the property when the window goes, so it still names a
             // dead id, and the lookup has to cope with that.
             d.Destroy(gone);
             return 0u;
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk desk(server.display());
        ASSERT_TRUE(desk.ok()) << "cannot connect to " << server.display();
        // The root outlives each Desk, so its property would otherwise still name a window from
        // the case before.
        desk.SetActive(0);
        const std::uint32_t own = c.arrange(desk);
        // xcb buffers requests, and the lookup is not given this connection. Without the round
        // trip it could run before the windows and properties exist.
        desk.Sync();
        EXPECT_EQ(ActiveX11WindowFrame(own), c.expected);
    }
}
