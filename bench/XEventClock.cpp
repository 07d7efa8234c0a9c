// The harness's clock: a client of the private X server that watches every top-level window from
// outside and stamps what happens to it with CLOCK_MONOTONIC at the moment the event reaches us.
// Programs under measurement are not touched: no logging of theirs is read.
//
// Events printed on stdout, one per line (t = nanoseconds of CLOCK_MONOTONIC):
//   ready t
//   create WID t X Y W H OVERRIDE      a child of the root window was created
//   map WID t X Y W H                  ... was mapped (shown)
//   unmap WID t / destroy WID t
//   focus WID t MODE DETAIL            FocusIn on a top-level window
//   damage WID t X Y W H INK COUNT     drawing reached the screen inside the window (Damage on
//                                      the root); one line per window per batch of events,
//                                      COUNT damage events in it; INK: see `inkrect`
// Commands read on stdin, one per line:
//   key KEYSYM [MODKEYSYM...]          press the modifiers, press and release the key, release the
//                                      modifiers, all through XTest in one flush -> "sent ID t"
//   inkrect X Y W H | inkrect off      count, after each damage, the pixels of that part of the
//                                      window that differ from its most common colour (-1 when off)
//   inkof WID X Y W H                  -> "ink WID N" now
//   sync                               a round trip, every event before it printed -> "synced t"
//   quit
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillet {
namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

std::int64_t Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Intersects(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

struct Window {
    Rect geometry;
    bool mapped = false;
    std::uint64_t mapOrder = 0; // the later a window was mapped, the higher it stands
};

class Clock {
public:
    bool Start()
    {
        int screenNumber = 0;
        conn_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(conn_)) {
            std::fprintf(stderr, "xeventclock: cannot connect to the X server\n");
            return false;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn_));
        for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
        root_ = it.data->root;

        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(conn_, &xcb_damage_id);
        const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(conn_, &xcb_test_id);
        if (!damage || !damage->present || !xtest || !xtest->present) {
            std::fprintf(stderr, "xeventclock: the server lacks DAMAGE or XTEST\n");
            return false;
        }
        damageEvent_ = damage->first_event;
        XcbPtr<xcb_damage_query_version_reply_t> dv(
            xcb_damage_query_version_reply(conn_, xcb_damage_query_version(conn_, 1, 1), nullptr));
        XcbPtr<xcb_test_get_version_reply_t> tv(xcb_test_get_version_reply(conn_, xcb_test_get_version(conn_, 2, 2), nullptr));
        if (!dv || !tv) return false;

        // Structure events of every top-level window; then the windows that exist already.
        const std::uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &rootMask);
        XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn_, xcb_query_tree(conn_, root_), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) Adopt(children[i]);
        }
        // Drawing in any window shows up as damage of the root: no race with a window that paints
        // right after it was created.
        rootDamage_ = xcb_generate_id(conn_);
        xcb_damage_create(conn_, rootDamage_, root_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        symbols_ = xcb_key_symbols_alloc(conn_);
        XcbPtr<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
        if (xcb_connection_has_error(conn_) || !symbols_) return false;
        std::printf("ready %lld\n", static_cast<long long>(Now()));
        std::fflush(stdout);
        return true;
    }

    int Run()
    {
        std::string input;
        for (;;) {
            HandleEvents(Now());
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {xcb_get_file_descriptor(conn_), POLLIN, 0}};
            const int ready = ::poll(fds, 2, -1);
            const std::int64_t woke = Now();
            if (ready < 0) {
                if (errno == EINTR) continue;
                return 1;
            }
            if (fds[1].revents != 0) {
                HandleEvents(woke);
                if (xcb_connection_has_error(conn_)) {
                    std::fprintf(stderr, "xeventclock: the X server went away\n");
                    return 1;
                }
            }
            if (fds[0].revents != 0) {
                char buffer[4096];
                const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
                if (n <= 0) return 0;
                input.append(buffer, static_cast<std::size_t>(n));
                std::size_t end;
                while ((end = input.find('\n')) != std::string::npos) {
                    const std::string line = input.substr(0, end);
                    input.erase(0, end + 1);
                    if (!Command(line)) return 0;
                }
            }
        }
    }

private:
    void Adopt(xcb_window_t wid)
    {
        // Focus is reported to the window itself only.
        const std::uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_change_window_attributes(conn_, wid, XCB_CW_EVENT_MASK, &mask);
        Window& w = windows_[wid];
        XcbPtr<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, wid), nullptr));
        if (g) w.geometry = Rect{g->x, g->y, g->width, g->height};
        XcbPtr<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, wid), nullptr));
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE) {
            w.mapped = true;
            w.mapOrder = ++mapCounter_;
        }
    }

    // The window a drawn rectangle belongs to: the last mapped one it touches.
    xcb_window_t Owner(const Rect& r) const
    {
        xcb_window_t best = XCB_NONE;
        std::uint64_t order = 0;
        for (const auto& [wid, w] : windows_) {
            if (w.mapped && w.geometry.Intersects(r) && w.mapOrder >= order) {
                best = wid;
                order = w.mapOrder;
            }
        }
        return best;
    }

    long Ink(xcb_window_t wid, Rect part)
    {
        const auto it = windows_.find(wid);
        if (it == windows_.end()) return -1;
        const Rect& g = it->second.geometry;
        part.w = std::min(part.w, g.w - part.x);
        part.h = std::min(part.h, g.h - part.y);
        if (part.w <= 0 || part.h <= 0) return -1;
        // Read from the root: what is on the screen, whatever the window's depth or backing.
        XcbPtr<xcb_get_image_reply_t> image(xcb_get_image_reply(
            conn_,
            xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(g.x + part.x),
                          static_cast<std::int16_t>(g.y + part.y), static_cast<std::uint16_t>(part.w),
                          static_cast<std::uint16_t>(part.h), ~0u),
            nullptr));
        if (!image) return -1;
        const int length = xcb_get_image_data_length(image.get());
        const std::uint8_t* data = xcb_get_image_data(image.get());
        const int bytesPerPixel = length / (part.w * part.h);
        if (bytesPerPixel != 4) return -1;
        std::unordered_map<std::uint32_t, long> counts;
        const long pixels = static_cast<long>(part.w) * part.h;
        for (long i = 0; i < pixels; ++i) {
            std::uint32_t v;
            std::memcpy(&v, data + i * 4, 4);
            ++counts[v & 0x00ffffffu];
        }
        long most = 0;
        for (const auto& [v, n] : counts) most = std::max(most, n);
        return pixels - most;
    }

    void HandleEvents(std::int64_t stamp)
    {
        struct Damaged {
            std::int64_t t;
            Rect area;
            int count;
        };
        std::map<xcb_window_t, Damaged> damaged;
        std::vector<xcb_window_t> damageOrder;
        for (;;) {
            XcbPtr<xcb_generic_event_t> ev(xcb_poll_for_event(conn_));
            if (!ev) break;
            const std::uint8_t type = ev->response_type & 0x7f;
            // Sent by a client (a withdrawn window's extra UnmapNotify, say), not by the server.
            if ((ev->response_type & 0x80) != 0) continue;
            if (type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
                const auto* e = reinterpret_cast<const xcb_damage_notify_event_t*>(ev.get());
                const Rect area{e->area.x, e->area.y, e->area.width, e->area.height};
                const xcb_window_t wid = Owner(area);
                if (wid == XCB_NONE) continue;
                auto [it, fresh] = damaged.try_emplace(wid, Damaged{stamp, area, 0});
                if (fresh) damageOrder.push_back(wid);
                ++it->second.count;
                continue;
            }
            switch (type) {
            case XCB_CREATE_NOTIFY: {
                const auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(ev.get());
                if (e->parent != root_) break;
                const std::uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE;
                xcb_change_window_attributes(conn_, e->window, XCB_CW_EVENT_MASK, &mask);
                windows_[e->window] = Window{Rect{e->x, e->y, e->width, e->height}, false, 0};
                std::printf("create %u %lld %d %d %d %d %d\n", e->window, static_cast<long long>(stamp), e->x, e->y,
                            e->width, e->height, e->override_redirect);
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(ev.get());
                const auto it = windows_.find(e->window);
                if (e->event == root_ && it != windows_.end()) it->second.geometry = Rect{e->x, e->y, e->width, e->height};
                break;
            }
            case XCB_MAP_NOTIFY: {
                const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(ev.get());
                const auto it = windows_.find(e->window);
                if (e->event != root_ || it == windows_.end()) break;
                it->second.mapped = true;
                it->second.mapOrder = ++mapCounter_;
                const Rect& g = it->second.geometry;
                std::printf("map %u %lld %d %d %d %d\n", e->window, static_cast<long long>(stamp), g.x, g.y, g.w, g.h);
                break;
            }
            case XCB_UNMAP_NOTIFY: {
                const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(ev.get());
                const auto it = windows_.find(e->window);
                if (e->event != root_ || it == windows_.end()) break;
                it->second.mapped = false;
                std::printf("unmap %u %lld\n", e->window, static_cast<long long>(stamp));
                break;
            }
            case XCB_DESTROY_NOTIFY: {
                const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(ev.get());
                if (e->event != root_ || windows_.erase(e->window) == 0) break;
                std::printf("destroy %u %lld\n", e->window, static_cast<long long>(stamp));
                break;
            }
            case XCB_FOCUS_IN: {
                const auto* e = reinterpret_cast<const xcb_focus_in_event_t*>(ev.get());
                if (windows_.count(e->event) == 0) break;
                std::printf("focus %u %lld %d %d\n", e->event, static_cast<long long>(stamp), e->mode, e->detail);
                break;
            }
            case XCB_MAPPING_NOTIFY:
                xcb_refresh_keyboard_mapping(symbols_, reinterpret_cast<xcb_mapping_notify_event_t*>(ev.get()));
                break;
            default:
                break;
            }
        }
        // Reading the pixels is a round trip: only once the batch is out, so that no other event
        // of the batch is stamped late.
        for (xcb_window_t wid : damageOrder) {
            const Damaged& d = damaged[wid];
            const long ink = inkRect_ ? Ink(wid, *inkRect_) : -1;
            std::printf("damage %u %lld %d %d %d %d %ld %d\n", wid, static_cast<long long>(d.t), d.area.x, d.area.y,
                        d.area.w, d.area.h, ink, d.count);
        }
        std::fflush(stdout);
        // The event masks chosen for new windows must reach the server before those windows do
        // anything more.
        xcb_flush(conn_);
    }

    std::optional<xcb_keycode_t> Keycode(const std::string& name)
    {
        const xcb_keysym_t sym = static_cast<xcb_keysym_t>(std::strtoul(name.c_str(), nullptr, 0));
        XcbPtr<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols_, sym));
        if (!codes || codes.get()[0] == XCB_NO_SYMBOL) return std::nullopt;
        return codes.get()[0];
    }

    bool Command(const std::string& line)
    {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (verb == "quit") return false;
        if (verb == "key") {
            std::vector<std::string> names;
            for (std::string n; in >> n;) names.push_back(n);
            std::vector<xcb_keycode_t> codes;
            for (const std::string& n : names) {
                const auto code = Keycode(n);
                if (!code) {
                    std::printf("error no keycode for %s\n", n.c_str());
                    std::fflush(stdout);
                    return true;
                }
                codes.push_back(*code);
            }
            if (codes.empty()) return true;
            for (std::size_t i = 1; i < codes.size(); ++i)
                xcb_test_fake_input(conn_, XCB_KEY_PRESS, codes[i], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(conn_, XCB_KEY_PRESS, codes[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(conn_, XCB_KEY_RELEASE, codes[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            for (std::size_t i = codes.size(); i-- > 1;)
                xcb_test_fake_input(conn_, XCB_KEY_RELEASE, codes[i], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            const std::int64_t t = Now();
            xcb_flush(conn_);
            std::printf("sent %d %lld\n", ++sent_, static_cast<long long>(t));
        } else if (verb == "inkrect") {
            Rect r;
            if (in >> r.x >> r.y >> r.w >> r.h)
                inkRect_ = r;
            else
                inkRect_.reset();
        } else if (verb == "inkof") {
            unsigned wid = 0;
            Rect r;
            in >> wid >> r.x >> r.y >> r.w >> r.h;
            std::printf("ink %u %ld\n", wid, Ink(wid, r));
        } else if (verb == "sync") {
            XcbPtr<xcb_get_input_focus_reply_t> reply(
                xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
            HandleEvents(Now());
            std::printf("synced %lld %u\n", static_cast<long long>(Now()), reply ? reply->focus : 0u);
        } else if (!verb.empty()) {
            std::printf("error unknown command %s\n", verb.c_str());
        }
        std::fflush(stdout);
        return true;
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_damage_damage_t rootDamage_ = 0;
    std::uint8_t damageEvent_ = 0;
    xcb_key_symbols_t* symbols_ = nullptr;
    std::unordered_map<xcb_window_t, Window> windows_;
    std::uint64_t mapCounter_ = 0;
    std::optional<Rect> inkRect_;
    int sent_ = 0;
};

} // namespace
} // namespace quillet

int main()
{
    quillet::Clock clock;
    if (!clock.Start()) return 2;
    return clock.Run();
}
