// The X server's floor: a window of the bar's size made and painted with plain Xlib. Started
// plain, it maps itself at once, centred. Started with --hotkey LETTER it stays unmapped, grabs
// Super+LETTER on the root window, and maps itself and takes the focus on that key; Esc unmaps it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstring>

namespace {

constexpr int Width = 322;
constexpr int Height = 28;

void Paint(Display* display, Window window, GC gc)
{
    // The bar's look in outline: a grey face and a white box with a dark frame.
    XSetForeground(display, gc, 0xefefef);
    XFillRectangle(display, window, gc, 0, 0, Width, Height);
    XSetForeground(display, gc, 0xffffff);
    XFillRectangle(display, window, gc, 42, 3, 277, 21);
    XSetForeground(display, gc, 0x7a7a7a);
    XDrawRectangle(display, window, gc, 42, 3, 276, 20);
    XFlush(display);
}

} // namespace

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 2;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const bool resident = argc >= 3 && std::strcmp(argv[1], "--hotkey") == 0;

    // No background: every pixel on screen is one this program drew, as with a Qt window.
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask | KeyPressMask | StructureNotifyMask;
    const Window window = XCreateWindow(
        display, root, (DisplayWidth(display, screen) - Width) / 2, (DisplayHeight(display, screen) - Height) / 2,
        Width, Height, 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    XStoreName(display, window, "Bare Xlib window");
    GC gc = XCreateGC(display, window, 0, nullptr);

    KeyCode hotkey = 0;
    if (resident) {
        hotkey = XKeysymToKeycode(display, XStringToKeysym(argv[2]));
        if (hotkey == 0)
            return 2;
        XGrabKey(display, hotkey, Mod4Mask, root, False, GrabModeAsync, GrabModeAsync);
        XSync(display, False);
    } else {
        XMapWindow(display, window);
        XFlush(display);
    }

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0)
                Paint(display, window, gc);
            break;
        case KeyPress:
            if (event.xkey.window == root && event.xkey.keycode == hotkey) {
                XMapRaised(display, window);
                XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
                XFlush(display);
            } else if (event.xkey.window == window && XLookupKeysym(&event.xkey, 0) == XK_Escape) {
                XUnmapWindow(display, window);
                XFlush(display);
            }
            break;
        default:
            break;
        }
    }
}
