// The toolkit's floor: a bare Qt window of the bar's size and kind, nothing in it. Started plain,
// it shows itself at once, centred. Started with --text it holds one line edit with a line of
// text, the floor of any window that shows text (fonts, shaping, the edit box). Started with --hotkey LETTER it stays hidden, grabs
// Super+LETTER on the root window through Qt's own X connection, and shows and activates itself
// on that key the way the bar does; Esc hides it again.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <cstring>

namespace quillet {
namespace {

class BareWindow : public QWidget {
public:
    BareWindow()
        : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint)
    {
        setWindowTitle(QStringLiteral("Bare Qt window"));
        setFixedSize(322, 28);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
    }

    void Summon()
    {
        show();
        raise();
        activateWindow();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            hide();
        else
            QWidget::keyPressEvent(event);
    }
};

class HotkeyFilter : public QAbstractNativeEventFilter {
public:
    HotkeyFilter(xcb_window_t root, xcb_keycode_t keycode, BareWindow& window)
        : root_(root), keycode_(keycode), window_(window)
    {
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        if ((ev->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        if (key->event != root_ || key->detail != keycode_)
            return false;
        window_.Summon();
        return true;
    }

private:
    xcb_window_t root_;
    xcb_keycode_t keycode_;
    BareWindow& window_;
};

} // namespace
} // namespace quillet

int main(int argc, char** argv)
{
    using namespace quillet;
    QApplication app(argc, argv);
    BareWindow window;
    if (argc == 2 && std::strcmp(argv[1], "--text") == 0) {
        auto* edit = new QLineEdit(QStringLiteral("A line of text in an edit box"), &window);
        edit->setGeometry(42, 3, 277, 21);
        window.Summon();
        return QApplication::exec();
    }
    if (argc < 3 || std::strcmp(argv[1], "--hotkey") != 0) {
        window.Summon();
        return QApplication::exec();
    }

    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr)
        return 2;
    xcb_connection_t* conn = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(conn);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, static_cast<xcb_keysym_t>(argv[2][0] | 0x20));
    if (codes == nullptr || codes[0] == XCB_NO_SYMBOL)
        return 2;
    const xcb_keycode_t keycode = codes[0];
    std::free(codes);
    xcb_key_symbols_free(symbols);
    xcb_generic_error_t* error = xcb_request_check(
        conn, xcb_grab_key_checked(conn, 1, root, XCB_MOD_MASK_4, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (error != nullptr) {
        std::free(error);
        return 3;
    }
    HotkeyFilter filter(root, keycode, window);
    app.installNativeEventFilter(&filter);
    return QApplication::exec();
}
