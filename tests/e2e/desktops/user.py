"""What a scenario may do: the words of a user at a desktop, with the bar on it. Each desktop
driver (x11.py, wine.py) implements these classes; a scenario that speaks only these runs on both.

Where the two faces differ in what a user sees, the driver answers in one place (the attributes
of Desktop below), so a scenario states the difference once instead of being written twice."""

import abc

from .common import wait_until


class OtherProgram(abc.ABC):
    """A window of another program, which had the focus before the bar was summoned."""

    @abc.abstractmethod
    def activate(self):
        """Gives it the focus, as a click on it would."""


class HotkeyHolder(abc.ABC):
    """Another program holding a global hotkey."""

    @abc.abstractmethod
    def presses(self):
        """How often its hotkey has reached it."""


class Dialog(abc.ABC):
    """A top-level window the bar opened (Options, About, a confirmation)."""

    @abc.abstractmethod
    def at(self, position):
        """Whether its top-left corner (of the frame, or of the window where nobody draws one) is
        at the screen `position`."""

    @abc.abstractmethod
    def client_size(self):
        """(width, height) of its client area."""

    @abc.abstractmethod
    def sync(self):
        """Returns once it has handled the keys sent to it before."""

    @abc.abstractmethod
    def wait_label(self, text):
        """Waits until one of its labels reads `text` (needs Desktop.start_screen_reader())."""

    @abc.abstractmethod
    def wait_closed(self):
        """Waits until it is gone from the screen."""


class Desktop(abc.ABC):
    """One test's private desktop: the screen, the keyboard, the clipboard, the browser and the
    file manager (stand-ins that record what they were asked), a home of its own."""

    #: "x11" or "wine".
    KIND = None
    #: Text the shell's browser receives for an address the bar opens as typed (Shift+Enter):
    #: Wine's shell puts a final "/" after a bare host.
    SLASH_AFTER_BARE_HOST = False
    #: The dialogs are drawn in the fonts they were designed for (exact sizes); Wine's font is
    #: wider and grows them.
    DESIGN_FONTS = True
    #: The window manager draws a close button on the bar whatever the bar asks for (the bar
    #: then has close_with_window_manager()).
    WM_CLOSE_BUTTON = False
    #: A screen reader hears the roles of the standard controls (combo box, spin box) from the
    #: toolkit; Wine's accessibility library answers "client" for every standard control, so there
    #: only their names are heard.
    STANDARD_ROLES = True
    #: The combination the bar listens on with the settings of a first start, as pressed, as its
    #: caption names it, and the welcome step that tells it.
    HOTKEY = "super+s"
    HOTKEY_NAME = "Win + S"
    HOTKEY_STEP = "Your hotkey is: (Win + S)"

    @abc.abstractmethod
    def path(self, *parts):
        """A path inside the desktop's private folder (home, logs, ...)."""

    @abc.abstractmethod
    def open_window(self, title="Notes"):
        """Starts another program's window titled `title` and gives it the focus."""

    @abc.abstractmethod
    def set_clipboard(self, text):
        """Puts `text` on the clipboard, owned by another program; None empties it."""

    @abc.abstractmethod
    def key(self, *keys):
        """Presses keys (xdotool names: "Return", "shift+Home", "super+s") on the focused window."""

    @abc.abstractmethod
    def hold_keys(self, keys):
        """Presses the combination `keys` ("alt+shift+s") and keeps it down, repeating as a held
        key does, until release_keys."""

    @abc.abstractmethod
    def release_keys(self, keys):
        """Lets go of what hold_keys pressed, the last key first."""

    @abc.abstractmethod
    def type(self, text):
        """Types ASCII text on the focused window, as a user does on the keyboard."""

    @abc.abstractmethod
    def clipboard(self):
        """The clipboard's text, as another program pastes it (None when nobody offers text)."""

    @abc.abstractmethod
    def opened(self):
        """Every target the browser was asked to open so far, as lists of arguments."""

    @abc.abstractmethod
    def user_path(self, path):
        """The path of a file of the desktop's folder as a user of this desktop types it."""

    @abc.abstractmethod
    def start_screen_reader(self):
        """What a screen reader needs to read the programs started from now on."""

    @abc.abstractmethod
    def wait_spoken(self, window, role, name):
        """Waits until a screen reader hears a control named `name` in the top-level window
        captioned `window`, in the role `role` (any role when None). Needs start_screen_reader()."""

    @abc.abstractmethod
    def hold_hotkey(self, letter):
        """Another program takes Win+`letter` as its global hotkey; returns a HotkeyHolder (fails
        when the hotkey is taken)."""

    @abc.abstractmethod
    def hold_first_hotkey(self):
        """Another program takes HOTKEY, which the bar has let go; returns a HotkeyHolder."""

    @abc.abstractmethod
    def logon_entry(self):
        """The command line the desktop runs at logon under the bar's name, or None."""

    @abc.abstractmethod
    def add_logon_entry(self):
        """An entry under the bar's name left by an earlier copy of the program, elsewhere."""

    @abc.abstractmethod
    def make_read_only(self, path):
        """Makes the file read-only for the programs of the desktop (skips the test where the
        desktop cannot)."""

    @abc.abstractmethod
    def set_user_registry_value(self, key, name, text):
        """A text value under HKEY_CURRENT_USER\\`key`, where this desktop keeps the user's registry
        (Windows' own; a file in the Linux face's configuration folder)."""

    @abc.abstractmethod
    def wait_dialog(self, caption, what):
        """Waits for a visible window captioned exactly `caption` to have the focus; returns it."""

    @abc.abstractmethod
    def dialogs(self, caption):
        """Every visible window captioned exactly `caption`."""

    @abc.abstractmethod
    def screenshot(self, dest):
        """A picture of the whole screen, for a failing test's artefacts."""

    @abc.abstractmethod
    def close(self):
        """Ends every process the desktop started."""


class Bar(abc.ABC):
    """The program, run from its own AppDir on a desktop."""

    @abc.abstractmethod
    def start(self, wait_shown=True):
        """Starts the program; waits for the bar to show unless told not to. Returns itself."""

    @abc.abstractmethod
    def start_another(self):
        """A further start of the same program; returns its process (wait() gives its status)."""

    @abc.abstractmethod
    def alive(self):
        """Whether the program is still running."""

    @abc.abstractmethod
    def wait_exit(self):
        """Waits for the program to end; returns its exit status."""

    @abc.abstractmethod
    def sync(self):
        """Returns once the program has handled the events sent to it before."""

    @abc.abstractmethod
    def starts_at_logon(self):
        """Whether the desktop's logon entry starts this copy of the program."""

    @abc.abstractmethod
    def end_session(self):
        """The desktop's session ends under the running program (X11: SIGTERM, as a session
        without a session manager ends it; Windows: the end-session messages to every window).
        Returns the program's exit status."""

    @abc.abstractmethod
    def revealed(self):
        """Every file the program asked the file manager to show (the FileManager1 service on X11,
        Explorer started with /select on Windows), as user_path() gives it; a request of another
        form is given as its text, so that it shows in a failing comparison."""

    @abc.abstractmethod
    def title(self):
        """The bar's caption."""

    @abc.abstractmethod
    def shown(self):
        """Whether the bar is on the screen."""

    @abc.abstractmethod
    def windows(self):
        """How many windows of the bar the desktop holds."""

    @abc.abstractmethod
    def wait_shown(self):
        """Waits until the bar is on the screen."""

    @abc.abstractmethod
    def wait_hidden(self):
        """Waits until the bar has left the screen."""

    @abc.abstractmethod
    def wait_focused(self):
        """Waits until the bar has the keyboard."""

    @abc.abstractmethod
    def click_caption(self):
        """A click on the bar's caption: gives it the keyboard back (after a dialog closed)."""

    @abc.abstractmethod
    def text(self):
        """The search box's text, as the user sees it (the bar has the keyboard)."""

    @abc.abstractmethod
    def client_size(self):
        """(width, height) of the bar's client area."""

    @abc.abstractmethod
    def centred(self):
        """Whether the bar sits in the middle of the screen."""

    @abc.abstractmethod
    def watch_text(self):
        """Reads the box, without a key that types anything, until the bar hides by itself; returns
        the texts seen, in order, each once. Fails if the bar loses the keyboard while shown."""

    def wait_text(self, expected, what=None):
        """Waits until the search box shows `expected` (keys reach the program in their own time)."""
        seen = []

        def matches():
            seen[:] = [self.text()]
            return seen[0] == expected

        try:
            wait_until(matches, what or f"the box to show {expected!r}", interval=0.2)
        except AssertionError as failure:
            raise AssertionError(f"{failure}; it shows {seen[0] if seen else None!r}") from None

    @abc.abstractmethod
    def type(self, text):
        """Enters `text` into the focused search box, in any script (a user types, or an input
        method commits, the letters no key of the keyboard makes)."""

    @abc.abstractmethod
    def wait_summoned(self):
        """Waits for the bar to show and to have the keyboard, after whatever brought it up (the
        hotkey, a further start)."""

    @abc.abstractmethod
    def summon(self, hotkey=None):
        """Presses the hotkey (the desktop's HOTKEY when none is named; another program has the
        focus); waits for the bar, focused."""

    def search(self, text, shift=False):
        """Types `text` and presses Enter (Shift+Enter); returns the browser's new calls once the
        bar has hidden."""
        before = len(self.desktop.opened())
        self.wait_focused()
        if text:
            self.type(text)
        self.desktop.key("shift+Return" if shift else "Return")
        opened = wait_until(lambda: self.desktop.opened()[before:] or None, "the browser to be asked")
        self.wait_hidden()
        return opened

    @abc.abstractmethod
    def drop_menu(self):
        """F1 (the bar has the keyboard); waits until the engine menu is down."""

    @abc.abstractmethod
    def wait_menu_closed(self):
        """Waits until the engine menu is gone."""

    def open_menu_item(self, mnemonic):
        """F1 drops the engine menu down; the item's accelerator letter picks it."""
        self.drop_menu()
        self.desktop.key(mnemonic)

    def choose_menu_entry(self, downs):
        """F1, then Down `downs` times and Enter: the keyboard way through the engine menu."""
        self.drop_menu()
        self.desktop.key(*(["Down"] * downs), "Return")
        self.wait_menu_closed()

    @abc.abstractmethod
    def exit(self, confirm=True):
        """The menu's Exit, answered OK (Enter) or Cancel (Esc). Confirmed: waits for the program
        to end and returns its exit status; cancelled: waits for the confirmation to close."""

    @abc.abstractmethod
    def file(self, name):
        """The path of the file `name` beside the program."""

    def read(self, name):
        """The bytes of the file `name` beside the program."""
        with open(self.file(name), "rb") as f:
            return f.read()
