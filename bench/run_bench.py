#!/usr/bin/env python3
"""Quillet's performance harness: start-up, summon, typing, dispatch, memory and idle cost of the
bar, beside its peers, on a private Xvfb, timed from outside the programs with X events.

Every time is taken by the clock helper (quillet_bench_clock) when the X event reaches it, or by
this driver just before it starts a process, both on CLOCK_MONOTONIC. No program's own output is
read, except the URL-opener stand-in's note of when it started. Figures are medians of repeated
rounds with their min and max; comparisons are the median of per-round ratios, the programs taking
turns within each round (A B A B ...), since the machine is shared and noisy. Nothing here
asserts a time: a run fails only when a measurement could not be made at all.

    run_bench.py --build build/release             the full run (a few minutes)
    run_bench.py --build build/dev --quick          one short round: does the harness work?
"""

import argparse
import contextlib
import ctypes
import datetime
import json
import os
import platform
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

SCREEN = (1280, 1024)
BAR_SIZE = (322, 28)
# The search box's inside, relative to the bar: where the welcome text and typed text appear.
BOX_INSIDE = (46, 6, 269, 15)
# The toolkit's floor for any window that shows text: the bare window with one line edit.
TEXT_PEER = "Qt window with a line of text"
# More pixels off the box's main colour than a caret makes: there is text in the box.
TEXT_INK = 40
WAIT = 10.0

KEYSYM = {"Super_L": 0xFFEB, "Escape": 0xFF1B, "Return": 0xFF0D}
BAR_HOTKEY = "s"      # the bar's default, Win + S
QT_HOTKEY = "q"       # the resident peers' hotkeys: Super + these letters
XLIB_HOTKEY = "x"
SANITIZER_REPORT = re.compile(r"ERROR: (Address|Leak)Sanitizer|runtime error:")


class HarnessError(Exception):
    pass


def keysym(name):
    return KEYSYM.get(name, ord(name) if len(name) == 1 else None)


def _die_with_parent():
    # If the harness is killed, the servers it started go with it (and their clients with them).
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


# --- processes ---------------------------------------------------------------------------------

class Processes:
    """Every process the harness started; all of them are ended at close()."""

    def __init__(self, logs):
        self.logs = logs
        self.running = []

    def start(self, args, env, name, stdin=subprocess.DEVNULL, stdout=None, server=False,
              pass_fds=()):
        log = open(os.path.join(self.logs, name + ".log"), "ab")
        # Measured programs are started without a pre-exec hook, so Python can use vfork and the
        # start costs every program the same; servers die with the harness.
        popen = subprocess.Popen(args, env=env, stdin=stdin,
                                 stdout=stdout if stdout is not None else log, stderr=log,
                                 preexec_fn=_die_with_parent if server else None,
                                 pass_fds=pass_fds)
        log.close()
        self.running.append(popen)
        return popen

    def stop(self, popen, sig=signal.SIGTERM, grace=10.0):
        if popen.poll() is None:
            with contextlib.suppress(ProcessLookupError):
                popen.send_signal(sig)
            try:
                popen.wait(timeout=grace)
            except subprocess.TimeoutExpired:
                popen.kill()
                popen.wait()
        if popen in self.running:
            self.running.remove(popen)
        return popen.returncode

    def close(self):
        for popen in reversed(list(self.running)):
            self.stop(popen, grace=5.0)


# --- the X-event clock -------------------------------------------------------------------------

class Event:
    __slots__ = ("kind", "wid", "t", "values")

    def __init__(self, kind, wid, t, values):
        self.kind, self.wid, self.t, self.values = kind, wid, t, values

    def __repr__(self):
        return f"{self.kind} {self.wid} {self.t} {self.values}"


class Clock:
    """The clock helper: X events as they reach it, and keys sent through XTest."""

    def __init__(self, processes, exe, env):
        self.events = []
        self.errors = []
        self._cond = threading.Condition()
        self.proc = processes.start([exe], env, "clock", stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, server=True)
        threading.Thread(target=self._read, daemon=True).start()
        self.wait(lambda e: e.kind == "ready", 0, "the clock helper to start")

    def _read(self):
        for raw in self.proc.stdout:
            parts = raw.decode(errors="replace").split()
            if not parts:
                continue
            kind = parts[0]
            if kind == "error":
                event = Event(kind, 0, 0, [" ".join(parts[1:])])
            elif kind in ("ready", "synced"):
                event = Event(kind, 0, int(parts[1]), [int(v) for v in parts[2:]])
            elif kind == "sent":
                event = Event(kind, 0, int(parts[2]), [int(parts[1])])
            elif kind == "ink":
                event = Event(kind, int(parts[1]), 0, [int(parts[2])])
            else:
                event = Event(kind, int(parts[1]), int(parts[2]), [int(v) for v in parts[3:]])
            with self._cond:
                self.events.append(event)
                if kind == "error":
                    self.errors.append(event.values[0])
                self._cond.notify_all()
        with self._cond:
            self.events.append(Event("eof", 0, 0, []))
            self._cond.notify_all()

    def mark(self):
        with self._cond:
            return len(self.events)

    def wait(self, predicate, since, what, timeout=WAIT):
        deadline = time.monotonic() + timeout
        with self._cond:
            index = since
            while True:
                while index < len(self.events):
                    event = self.events[index]
                    index += 1
                    if event.kind == "eof":
                        raise HarnessError(f"the clock helper ended while waiting for {what}")
                    if predicate(event):
                        return event
                left = deadline - time.monotonic()
                if left <= 0:
                    raise HarnessError(f"gave up waiting for {what}")
                self._cond.wait(left)

    def find(self, predicate, since):
        with self._cond:
            return [e for e in self.events[since:] if predicate(e)]

    def command(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def key(self, key, *modifiers):
        """Presses and releases `key` with `modifiers` held; returns when it was sent."""
        since = self.mark()
        self.command("key " + " ".join(hex(keysym(k)) for k in (key,) + modifiers))
        return self.wait(lambda e: e.kind in ("sent", "error"), since, "a key to be sent").t

    def sync(self):
        since = self.mark()
        self.command("sync")
        return self.wait(lambda e: e.kind == "synced", since, "a round trip")

    def ink_rect(self, rect):
        self.command("inkrect " + (" ".join(map(str, rect)) if rect else "off"))
        self.sync()

    def ink_of(self, wid, rect):
        since = self.mark()
        self.command(f"inkof {wid} " + " ".join(map(str, rect)))
        return self.wait(lambda e: e.kind == "ink" and e.wid == wid, since, "a pixel count").values[0]

    def close(self):
        with contextlib.suppress(BrokenPipeError, OSError):
            self.command("quit")


# --- /proc -----------------------------------------------------------------------------------

def memory(pid):
    """(RSS, PSS, anonymous) in KiB, from smaps_rollup. PSS divides each page among the processes
    that map it, so it moves whenever other programs on the machine load or drop the same
    libraries; RSS and the anonymous memory (heap and stacks: what the program allocated itself)
    do not."""
    fields = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0] in ("Rss:", "Pss:", "Anonymous:"):
                fields[parts[0][:-1]] = int(parts[1])
    return fields["Rss"], fields["Pss"], fields["Anonymous"]


def activity(pid):
    """Per thread: (context switches, CPU nanoseconds); plus the process's utime + stime ticks."""
    threads = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                status = dict(line.split(":", 1) for line in f if ":" in line)
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                cpu = int(f.read().split()[0])
        except FileNotFoundError:
            continue
        switches = int(status["voluntary_ctxt_switches"]) + int(status["nonvoluntary_ctxt_switches"])
        threads[tid] = (switches, cpu)
    with open(f"/proc/{pid}/stat") as f:
        stat = f.read().rsplit(")", 1)[1].split()
    ticks = int(stat[11]) + int(stat[12])  # utime, stime
    return threads, ticks


def idle_cost(before, after):
    """Wake-ups (context switches) and CPU time between two activity() readings; a thread that
    came or went counts with what it did inside the window."""
    threads_b, ticks_b = before
    threads_a, ticks_a = after
    wakeups = cpu = 0
    for tid, (switches, ns) in threads_a.items():
        sb, nb = threads_b.get(tid, (0, 0))
        wakeups += switches - sb
        cpu += ns - nb
    return wakeups, cpu, ticks_a - ticks_b


# --- statistics and the table ------------------------------------------------------------------

def ms(ns):
    return ns / 1e6


def summary(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return statistics.median(values), min(values), max(values)


def paired_ratios(a, b):
    return [x / y for x, y in zip(a, b) if x is not None and y]


def fmt(value, unit):
    if value is None:
        return "n/a"
    if unit == "ms":
        return f"{value:.3f}" if value < 10 else f"{value:.1f}"
    if unit == "x":
        return f"{value:.2f}x"
    if unit == "MiB":
        return f"{value:.1f}"
    if unit == "KiB":
        return f"{value:+.0f}"
    return f"{value:g}"


class Table:
    def __init__(self):
        self.rows = []

    def add(self, measure, program, values, unit, target=""):
        stats = summary(values) if isinstance(values, list) else (
            (values, None, None) if values is not None else None)
        self.rows.append((measure, program, stats, unit, target))

    def markdown(self):
        header = ("measure", "program", "median", "min", "max", "unit", "target")
        lines = []
        body = []
        last = None
        for measure, program, stats, unit, target in self.rows:
            cells = [measure if measure != last else "", program]
            if stats is None:
                cells += ["n/a", "", ""]
            else:
                cells += [fmt(stats[0], unit), fmt(stats[1], unit) if stats[1] is not None else "",
                          fmt(stats[2], unit) if stats[2] is not None else ""]
            cells += ["" if unit == "x" else unit, target]
            body.append(cells)
            last = measure
        widths = [max(len(header[i]), *(len(r[i]) for r in body)) for i in range(len(header))]
        right = {2, 3, 4}

        def line(cells):
            return "| " + " | ".join(c.rjust(widths[i]) if i in right else c.ljust(widths[i])
                                     for i, c in enumerate(cells)) + " |"

        lines.append(line(header))
        lines.append("|" + "|".join(("-" * (w + 1) + ":") if i in right else "-" * (w + 2)
                                    for i, w in enumerate(widths)) + "|")
        lines += [line(r) for r in body]
        return "\n".join(lines)


def verdict(value, limit):
    if value is None:
        return "not measured"
    return "met" if value <= limit else "MISSED"


# --- the desktop -------------------------------------------------------------------------------

class Desktop:
    """A private Xvfb (no window manager, no TCP), a private session bus, a home of its own, the
    clock helper, and the URL-opener stand-in first on the PATH."""

    def __init__(self, root, tools):
        self.root = root
        self.tools = tools
        for sub in ("home/.config", "home/.cache", "home/.local/share", "runtime", "bin", "logs"):
            os.makedirs(self.path(sub), exist_ok=True)
        os.chmod(self.path("runtime"), 0o700)
        self.processes = Processes(self.path("logs"))
        self.opener_log = self.path("logs", "opener.txt")
        os.symlink(tools["opener"], self.path("bin", "xdg-open"))
        self.env = {
            "PATH": self.path("bin") + os.pathsep + "/usr/local/bin:/usr/bin:/bin",
            "HOME": self.path("home"),
            "XDG_CONFIG_HOME": self.path("home/.config"),
            "XDG_CACHE_HOME": self.path("home/.cache"),
            "XDG_DATA_HOME": self.path("home/.local/share"),
            "XDG_RUNTIME_DIR": self.path("runtime"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "QUILLET_BENCH_OPENER_LOG": self.opener_log,
        }
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        self._start_x()
        self._start_bus()
        self.clock = Clock(self.processes, tools["clock"], self.env)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def _start_x(self):
        read_fd, write_fd = os.pipe()
        try:
            self.processes.start(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                                  f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp", "-noreset"],
                                 self.env, "xvfb", server=True, pass_fds=(write_fd,))
            os.close(write_fd)
            write_fd = None
            number = b""
            while not number.endswith(b"\n"):
                chunk = os.read(read_fd, 16)
                if not chunk:
                    raise HarnessError("Xvfb ended before it named its display; see xvfb.log")
                number += chunk
        finally:
            os.close(read_fd)
            if write_fd is not None:
                os.close(write_fd)
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def _start_bus(self):
        # Every Qt program here finds a session bus, as on a desktop; nothing is activated on it.
        config = self.path("bus.conf")
        with open(config, "w") as f:
            f.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"'
                    ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                    "<busconfig><type>session</type>"
                    f"<listen>unix:path={self.path('runtime', 'bus')}</listen>"
                    '<policy context="default"><allow send_destination="*" eavesdrop="true"/>'
                    '<allow eavesdrop="true"/><allow own="*"/>'
                    "</policy></busconfig>\n")
        bus = self.processes.start(["dbus-daemon", f"--config-file={config}", "--nofork",
                                    "--print-address=1"], self.env, "dbus", stdout=subprocess.PIPE,
                                   server=True)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise HarnessError("dbus-daemon gave no address; see dbus.log")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def close(self):
        self.clock.close()
        self.processes.close()

    def openings(self):
        try:
            with open(self.opener_log) as f:
                return [line.rstrip("\n").split(" ", 1) for line in f if line.endswith("\n")]
        except FileNotFoundError:
            return []


# --- what is measured --------------------------------------------------------------------------

class Program:
    """One program to cold-start: how to start it, and which of its windows to time."""

    def __init__(self, name, args, stdin=None, paint=False, ink=None, any_exit=False):
        self.name = name
        self.args = args
        self.stdin = stdin
        self.paint = paint       # time the first paint after the map
        self.ink = ink           # ... and only one that shows text in this part of the window
        self.any_exit = any_exit  # its status after SIGTERM says nothing (Wine's programs)


def make_appdir(desktop, build, name, engines=None, exe=None):
    """A folder of its own holding the bar (`exe`, else the build's), its readme, an engines.ini
    and a full history."""
    appdir = desktop.path(name)
    os.makedirs(appdir)
    shutil.copy2(exe or os.path.join(build, "bin", "quillet"), os.path.join(appdir, "quillet"))
    shutil.copy2(os.path.join(build, "bin", "readme.txt"), appdir)
    if engines is None:
        shutil.copy2(os.path.join(build, "bin", "engines.ini"), appdir)
    else:
        with open(os.path.join(appdir, "engines.ini"), "w") as f:
            f.write("[SearchEngines]\n")
            for n in range(engines):
                f.write(f"Engine_{n}=https://search{n}.example.com/find?q=*\n")
    with open(os.path.join(appdir, "history.dat"), "w", newline="") as f:
        f.write("".join(f"earlier query {n}\r\n" for n in range(20)))
    return os.path.join(appdir, "quillet")


def wait_exit(desktop, popen, name, grace=10.0):
    code = desktop.processes.stop(popen, grace=grace)
    if code not in (0, -signal.SIGTERM):
        raise HarnessError(f"{name} ended with status {code}; see {name}.log")


class Runner:
    def __init__(self, args, tools):
        self.args = args
        self.quick = args.quick
        self.tools = tools
        self.build = args.build
        self.table = Table()
        self.raw = {}
        self.bar_logs = []

    def log(self, text):
        print(text, file=sys.stderr, flush=True)

    # ---- cold start ---------------------------------------------------------------------------

    def cold_start(self, desktop, program, rounds, env=None):
        clock = desktop.clock
        clock.ink_rect(program.ink)
        since = clock.mark()
        stdin = open(program.stdin) if program.stdin else subprocess.DEVNULL
        started = time.monotonic_ns()
        popen = desktop.processes.start(program.args, env or desktop.env, program.name.replace(" ", "-"),
                                        stdin=stdin)
        if program.stdin:
            stdin.close()
        mapped = clock.wait(lambda e: e.kind == "map", since, f"{program.name} to map")
        result = {"map": mapped.t - started}
        if program.paint:
            wid = mapped.wid
            if program.ink:
                painted = clock.wait(lambda e: e.kind == "damage" and e.wid == wid and e.values[4] >= TEXT_INK,
                                     since, f"{program.name} to paint its text")
            else:
                painted = clock.wait(lambda e: e.kind == "damage" and e.wid == wid, since,
                                     f"{program.name} to paint")
            result["paint"] = painted.t - started
        time.sleep(0.2 if self.quick else 0.5)
        result["rss"], result["pss"], result["anon"] = memory(popen.pid)
        if program.any_exit:
            desktop.processes.stop(popen)
        else:
            wait_exit(desktop, popen, program.name.replace(" ", "-"))
        clock.ink_rect(None)
        return result

    def cold_starts(self, desktop):
        bar = make_appdir(desktop, self.build, "appdir-cold")
        bar20 = make_appdir(desktop, self.build, "appdir-20", engines=20)
        bar1000 = make_appdir(desktop, self.build, "appdir-1000", engines=1000)
        lines = desktop.path("menu.txt")
        with open(lines, "w") as f:
            f.write("".join(f"item {n}\n" for n in range(20)))
        programs = [
            Program("quillet", [bar], paint=True, ink=BOX_INSIDE),
            Program("bare Qt 6 window", [self.tools["qt"]], paint=True),
            Program(TEXT_PEER, [self.tools["qt"], "--text"], paint=True, ink=BOX_INSIDE),
            Program("rofi -dmenu", ["rofi", "-dmenu"], stdin=lines),
            Program("dmenu", ["dmenu"], stdin=lines),
            Program("bare Xlib window", [self.tools["xlib"]], paint=True),
            Program("quillet, 20 engines", [bar20], paint=True, ink=BOX_INSIDE),
            Program("quillet, 1,000 engines", [bar1000], paint=True, ink=BOX_INSIDE),
        ]
        if self.args.compare:
            other = make_appdir(desktop, self.build, "appdir-compare", exe=self.args.compare)
            programs.append(Program("quillet, other build", [other], paint=True, ink=BOX_INSIDE))
        rounds = 1 if self.quick else self.args.rounds
        samples = {p.name: [] for p in programs}
        # A first round that is not counted: caches and the bar's own files in place.
        warmups = 0 if self.quick else 1
        for r in range(warmups + rounds):
            order = programs[r % len(programs):] + programs[:r % len(programs)]
            for program in order:
                result = self.cold_start(desktop, program, r)
                if r >= warmups:
                    samples[program.name].append(result)
            self.log(f"cold start round {r + 1 - warmups}/{rounds}")
        self.raw["cold"] = samples

        def series(name, key):
            return [ms(s[key]) if key in s else None for s in samples[name]]

        def kib_to_mib(name, key):
            return [s[key] / 1024 for s in samples[name]]

        t = self.table
        for name in ("quillet", "bare Qt 6 window", TEXT_PEER, "rofi -dmenu", "dmenu", "bare Xlib window",
                     "quillet, 20 engines", "quillet, 1,000 engines"):
            t.add("cold start: launch -> mapped", name, series(name, "map"), "ms")
        ratio = paired_ratios(series("quillet", "map"), series("bare Qt 6 window", "map"))
        t.add("cold start: launch -> mapped", "quillet / bare Qt", ratio, "x",
              "<= 1.15x: " + verdict(summary(ratio) and summary(ratio)[0], 1.15))
        t.add("cold start: launch -> mapped", "quillet / Qt window with text",
              paired_ratios(series("quillet", "map"), series(TEXT_PEER, "map")), "x")
        t.add("cold start: launch -> first paint", "quillet (welcome text shown)", series("quillet", "paint"), "ms")
        t.add("cold start: launch -> first paint", "bare Qt 6 window", series("bare Qt 6 window", "paint"), "ms")
        t.add("cold start: launch -> first paint", TEXT_PEER, series(TEXT_PEER, "paint"), "ms")
        t.add("cold start: launch -> first paint", "bare Xlib window", series("bare Xlib window", "paint"), "ms")
        t.add("cold start: launch -> first paint", "quillet, 1,000 engines",
              series("quillet, 1,000 engines", "paint"), "ms")
        ratio = paired_ratios(series("quillet", "paint"), series("bare Qt 6 window", "paint"))
        t.add("cold start: launch -> first paint", "quillet / bare Qt", ratio, "x")
        t.add("cold start: launch -> first paint", "quillet / Qt window with text",
              paired_ratios(series("quillet", "paint"), series(TEXT_PEER, "paint")), "x")
        for key, label in (("rss", "memory idle after start: RSS"), ("pss", "memory idle after start: PSS"),
                           ("anon", "memory idle after start: anonymous")):
            for name in ("quillet", "bare Qt 6 window", TEXT_PEER, "rofi -dmenu", "dmenu", "bare Xlib window",
                         "quillet, 20 engines", "quillet, 1,000 engines"):
                t.add(label, name, kib_to_mib(name, key), "MiB")
            ratio = paired_ratios(kib_to_mib("quillet", key), kib_to_mib("bare Qt 6 window", key))
            t.add(label, "quillet / bare Qt", ratio, "x",
                  ("<= 1.15x: " + verdict(summary(ratio) and summary(ratio)[0], 1.15)) if key == "pss" else "")
            t.add(label, "quillet / Qt window with text",
                  paired_ratios(kib_to_mib("quillet", key), kib_to_mib(TEXT_PEER, key)), "x")
        if self.args.compare:
            label = "the other build (--compare), same rounds"
            for key, what in (("map", "launch -> mapped"), ("paint", "launch -> first paint")):
                t.add(label, f"{what}: other build", series("quillet, other build", key), "ms")
                t.add(label, f"{what}: quillet / other build",
                      paired_ratios(series("quillet", key), series("quillet, other build", key)), "x")
            for key, what in (("rss", "RSS"), ("anon", "anonymous")):
                t.add(label, f"memory {what}: other build", kib_to_mib("quillet, other build", key), "MiB")

    # ---- the Windows program under Wine ----------------------------------------------------

    def windows(self, desktop):
        """quillet.exe and a bare Win32 window (a tool window of the bar's size with one edit
        control) cold-started in turns under Wine, on the same display, in a prefix of their own
        whose server stays up between the starts."""
        win_build = self.args.win_build
        wine = next((p for p in ("/usr/lib/wine/wine64", shutil.which("wine64"), shutil.which("wine"))
                     if p and os.access(p, os.X_OK)), None)
        wineserver = next((p for p in ("/usr/lib/wine/wineserver64", shutil.which("wineserver"))
                           if p and os.access(p, os.X_OK)), None)
        exe = os.path.join(win_build, "bin", "quillet.exe")
        bare = os.path.join(win_build, "bench", "quillet_bench_win32_window.exe")
        missing = [p for p in (exe, bare) if not os.path.exists(p)] + [n for n, p in (("wine", wine), ("wineserver", wineserver)) if not p]
        if missing:
            raise HarnessError("the Windows row needs " + ", ".join(missing) +
                               " (make windows, and the win-cross target quillet_bench_win32_window)")
        env = dict(desktop.env, WINEPREFIX=desktop.path("wine"), WINEARCH="win64", WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=")
        self.log("making a Wine prefix for the Windows row (about a minute)")
        quiet = {"env": env, "stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        subprocess.run([wine, "wineboot", "-i"], timeout=600, **quiet)
        fonts = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "wine-fonts.sh")
        if subprocess.run(["bash", fonts, wine], timeout=300, **quiet).returncode != 0:
            raise HarnessError("the Windows fonts could not be set up in the bench's Wine prefix")
        subprocess.run([wineserver, "-w"], timeout=300, **quiet)
        # One server for every start, as on a running Windows: no start pays for Wine's own.
        desktop.processes.start([wineserver, "-f", "-p"], env, "wineserver", server=True)
        subprocess.run([wine, "cmd", "/c", "exit"], timeout=300, **quiet)

        appdir = desktop.path("appdir-windows")
        os.makedirs(appdir)
        for name in ("readme.txt", "engines.ini"):
            shutil.copy2(os.path.join(win_build, "bin", name), appdir)
        # As the zip and the installer ship it: stripped. Debug sections left in would be loaded too.
        strip = win_cache_value(win_build, "CMAKE_STRIP") or shutil.which("x86_64-w64-mingw32-strip")
        if not strip or subprocess.run([strip, "-o", os.path.join(appdir, "quillet.exe"), exe]).returncode != 0:
            raise HarnessError("quillet.exe could not be stripped as the download is (x86_64-w64-mingw32-strip)")
        with open(os.path.join(appdir, "history.dat"), "w", newline="") as f:
            f.write("".join(f"earlier query {n}\r\n" for n in range(20)))
        programs = [
            Program("quillet.exe", [wine, os.path.join(appdir, "quillet.exe")], any_exit=True),
            Program("bare Win32 window", [wine, bare], any_exit=True),
        ]
        rounds = 1 if self.quick else self.args.rounds
        samples = {p.name: [] for p in programs}
        warmups = 0 if self.quick else 1
        for r in range(warmups + rounds):
            for program in programs[r % 2:] + programs[:r % 2]:
                result = self.cold_start(desktop, program, r, env=env)
                if r >= warmups:
                    samples[program.name].append(result)
            self.log(f"Windows round {r + 1 - warmups}/{rounds}")
        self.raw["windows"] = samples

        def series(name, key, scale):
            return [scale(s[key]) for s in samples[name]]

        def mib(kib):
            return kib / 1024

        t = self.table
        label = "Windows program under Wine: launch -> mapped"
        for name in ("quillet.exe", "bare Win32 window"):
            t.add(label, name, series(name, "map", ms), "ms")
        t.add(label, "quillet.exe / bare Win32", paired_ratios(series("quillet.exe", "map", ms),
                                                               series("bare Win32 window", "map", ms)), "x")
        for key, what in (("rss", "RSS"), ("pss", "PSS"), ("anon", "anonymous")):
            label = f"Windows program under Wine: memory after start, {what}"
            for name in ("quillet.exe", "bare Win32 window"):
                t.add(label, name, series(name, key, mib), "MiB")
            t.add(label, "quillet.exe / bare Win32", paired_ratios(series("quillet.exe", key, mib),
                                                                   series("bare Win32 window", key, mib)), "x")

    # ---- the resident bar and its peers -------------------------------------------------------

    def summon(self, desktop, letter, hide_key="Escape"):
        """Hotkey -> mapped, focused, painted; then the key that hides -> unmapped."""
        clock = desktop.clock
        since = clock.mark()
        sent = clock.key(letter, "Super_L")
        mapped = clock.wait(lambda e: e.kind == "map", since, f"the window of Super+{letter} to map")
        wid = mapped.wid
        focused = clock.wait(lambda e: e.kind == "focus" and e.wid == wid and e.values[1] < 5, since,
                             f"the window of Super+{letter} to take the focus")
        painted = clock.wait(lambda e: e.kind == "damage" and e.wid == wid, since,
                             f"the window of Super+{letter} to paint")
        time.sleep(0.03)
        since = clock.mark()
        pressed = clock.key(hide_key)
        hidden = clock.wait(lambda e: e.kind == "unmap" and e.wid == wid, since,
                            f"the window of Super+{letter} to hide")
        time.sleep(0.03)
        return {"wid": wid, "map": mapped.t - sent, "focus": focused.t - sent, "paint": painted.t - sent,
                "hide": hidden.t - pressed}

    def show_bar(self, desktop):
        clock = desktop.clock
        since = clock.mark()
        sent = clock.key(BAR_HOTKEY, "Super_L")
        mapped = clock.wait(lambda e: e.kind == "map", since, "the bar to map")
        clock.wait(lambda e: e.kind == "focus" and e.wid == mapped.wid and e.values[1] < 5, since,
                   "the bar to take the focus")
        clock.wait(lambda e: e.kind == "damage" and e.wid == mapped.wid, since, "the bar to paint")
        return mapped.wid, sent

    def type_and_search(self, desktop, word):
        """Types `word` into the shown bar (key -> repaint of the box each), then Enter (-> the
        URL opener started, and -> the bar hidden)."""
        clock = desktop.clock
        wid, _ = self.show_bar(desktop)
        time.sleep(0.03)
        clock.ink_rect(BOX_INSIDE)
        typing = []
        for letter in word:
            since = clock.mark()
            sent = clock.key(letter)
            # Wider than the caret: a blink of the caret is no answer to the key.
            painted = clock.wait(lambda e: e.kind == "damage" and e.wid == wid and e.values[2] > 20,
                                 since, f"the box to show '{letter}'")
            typing.append(painted.t - sent)
            time.sleep(0.02)
        clock.ink_rect(None)
        opened_before = len(desktop.openings())
        since = clock.mark()
        sent = clock.key("Return")
        hidden = clock.wait(lambda e: e.kind == "unmap" and e.wid == wid, since, "the bar to hide after Enter")
        deadline = time.monotonic() + WAIT
        while len(desktop.openings()) <= opened_before:
            if time.monotonic() > deadline:
                raise HarnessError("the URL opener was not started after Enter")
            time.sleep(0.002)
        started, target = desktop.openings()[opened_before]
        if word not in target:
            raise HarnessError(f"the URL opener got {target!r}, not a search for {word!r}")
        time.sleep(0.03)
        return {"typing": typing, "dispatch": int(started) - sent, "hide": hidden.t - sent}

    def hide_new_bar(self, desktop, since):
        """Esc on a bar that has just started and shown itself; returns its window."""
        clock = desktop.clock
        wid = clock.wait(lambda e: e.kind == "map", since, "the bar to show").wid
        clock.wait(lambda e: e.kind == "focus" and e.wid == wid, since, "the bar to take the focus")
        since = clock.mark()
        clock.key("Escape")
        clock.wait(lambda e: e.kind == "unmap" and e.wid == wid, since, "the bar to hide")
        return wid

    def second_start(self, desktop, exe, bar_wid):
        clock = desktop.clock
        since = clock.mark()
        started = time.monotonic_ns()
        popen = desktop.processes.start([exe], desktop.env, "quillet-second")
        mapped = clock.wait(lambda e: e.kind == "map" and e.wid == bar_wid, since,
                            "the running bar to come up on a second start")
        focused = clock.wait(lambda e: e.kind == "focus" and e.wid == bar_wid and e.values[1] < 5, since,
                             "the running bar to take the focus on a second start")
        code = popen.wait(timeout=WAIT)
        ended = time.monotonic_ns()
        desktop.processes.stop(popen)
        if code != 0:
            raise HarnessError(f"the second start ended with status {code}")
        time.sleep(0.03)
        since = clock.mark()
        clock.key("Escape")
        clock.wait(lambda e: e.kind == "unmap" and e.wid == bar_wid, since, "the bar to hide")
        time.sleep(0.03)
        return {"map": mapped.t - started, "focus": focused.t - started, "exit": ended - started}

    def resident(self, desktop):
        clock = desktop.clock
        exe = make_appdir(desktop, self.build, "appdir-resident")
        since = clock.mark()
        bar = desktop.processes.start([exe], desktop.env, "quillet-resident")
        self.bar_logs.append("quillet-resident")
        bar_wid = self.hide_new_bar(desktop, since)
        qt = desktop.processes.start([self.tools["qt"], "--hotkey", QT_HOTKEY], desktop.env, "qt-resident")
        xlib = desktop.processes.start([self.tools["xlib"], "--hotkey", XLIB_HOTKEY], desktop.env, "xlib-resident")
        time.sleep(1.0)
        for popen, name in ((qt, "the resident Qt window"), (xlib, "the resident Xlib window")):
            if popen.poll() is not None:
                raise HarnessError(f"{name} ended at once (status {popen.returncode}): no hotkey grab?")

        peers = [("quillet", BAR_HOTKEY), ("bare Qt 6 window", QT_HOTKEY), ("bare Xlib window", XLIB_HOTKEY)]
        # The first summons are not counted (the bar's ticker stops at the first one).
        for _, letter in peers * (1 if self.quick else 3):
            self.summon(desktop, letter)

        rounds = 3 if self.quick else self.args.summons
        summons = {name: [] for name, _ in peers}
        searches, seconds = [], []
        for r in range(rounds):
            order = peers[r % 3:] + peers[:r % 3]
            for name, letter in order:
                result = self.summon(desktop, letter)
                if name == "quillet" and result["wid"] != bar_wid:
                    raise HarnessError("the hotkey brought up another window than the bar")
                summons[name].append(result)
            searches.append(self.type_and_search(desktop, "quillet"))
            seconds.append(self.second_start(desktop, exe, bar_wid))
        self.raw["summon"] = summons
        self.raw["search"] = searches
        self.raw["second_start"] = seconds

        t = self.table

        def series(name, key):
            return [ms(s[key]) for s in summons[name]]

        for key, label in (("map", "summon: hotkey -> mapped"), ("focus", "summon: hotkey -> focus in the box"),
                           ("paint", "summon: hotkey -> first paint")):
            for name, _ in peers:
                t.add(label, name, series(name, key), "ms")
        xlib_paint = series("bare Xlib window", "paint")
        ratio = paired_ratios(series("quillet", "paint"), xlib_paint)
        t.add("summon: hotkey -> first paint", "quillet / bare Xlib", ratio, "x",
              "<= 3x: " + verdict(summary(ratio) and summary(ratio)[0], 3.0))
        ratio = paired_ratios(series("quillet", "paint"), series("bare Qt 6 window", "paint"))
        t.add("summon: hotkey -> first paint", "quillet / bare Qt", ratio, "x")
        if "cold" in self.raw:
            # What a user would bind to the hotkey instead: rofi started cold, in this same run.
            rofi = statistics.median(s["map"] for s in self.raw["cold"]["rofi -dmenu"])
            ratio = statistics.median(s["paint"] for s in summons["quillet"]) / rofi
            t.add("summon: hotkey -> first paint", "quillet / rofi -dmenu cold start (medians)", ratio, "x",
                  "<= 0.05x: " + verdict(ratio, 0.05))
        for name, _ in peers:
            t.add("hide: Esc -> unmapped", name, series(name, "hide"), "ms")
        t.add("second start: launch -> bar up", "quillet (mapped)", [ms(s["map"]) for s in seconds], "ms")
        t.add("second start: launch -> bar up", "quillet (focus in the box)", [ms(s["focus"]) for s in seconds], "ms")
        t.add("second start: launch -> bar up", "second copy ends", [ms(s["exit"]) for s in seconds], "ms")
        t.add("typing: key -> repaint", "quillet", [ms(v) for s in searches for v in s["typing"]], "ms")
        t.add("dispatch: Enter -> URL opener started", "quillet", [ms(s["dispatch"]) for s in searches], "ms")
        t.add("dispatch: Enter -> bar hidden", "quillet", [ms(s["hide"]) for s in searches], "ms")

        self.cycles(desktop, bar)
        return bar, qt, xlib, bar_wid

    def cycles(self, desktop, bar):
        """Summon, type, Enter, over and over: the memory must not grow."""
        count = 5 if self.quick else 100
        warm = 2 if self.quick else 10
        for _ in range(warm):
            self.type_and_search(desktop, "q")
        time.sleep(0.3)
        before = memory(bar.pid)
        for n in range(count):
            self.type_and_search(desktop, "q")
        time.sleep(0.3)
        after = memory(bar.pid)
        self.raw["cycles"] = {"count": count, "before": before, "after": after}
        label = f"memory growth over {count} summon/search cycles"
        # The history keeps every search of the run in memory: some bytes a search, not growth.
        for i, name in enumerate(("RSS", "PSS", "anonymous")):
            growth = after[i] - before[i]
            target = "" if name == "PSS" else "no growth (< 100 KiB): " + ("met" if growth < 100 else "MISSED")
            self.table.add(label, f"quillet: {name}", growth, "KiB", target)

    # ---- idle cost ----------------------------------------------------------------------------

    def idle(self, desktop, peers):
        """A fresh bar left alone until its welcome ticker has hidden it, then watched hidden for
        the window; then shown (with the caret blinking) for the window. The resident peers are
        watched hidden over the same window."""
        clock = desktop.clock
        window = 1.0 if self.quick else 10.0
        exe = make_appdir(desktop, self.build, "appdir-idle")
        since = clock.mark()
        bar = desktop.processes.start([exe], desktop.env, "quillet-idle")
        self.bar_logs.append("quillet-idle")
        if self.quick:
            # Stop the ticker the quick way: Esc, the hotkey, Esc.
            wid = self.hide_new_bar(desktop, since)
            self.summon(desktop, BAR_HOTKEY)
        else:
            wid = clock.wait(lambda e: e.kind == "map", since, "the bar to show").wid
            clock.wait(lambda e: e.kind == "unmap" and e.wid == wid, since,
                       "the welcome ticker to hide the bar", timeout=40)
        time.sleep(1.0)
        watched = [("quillet (hidden, ticker over)", bar)] + [(f"{name} (hidden)", p) for name, p in peers]
        before = [activity(p.pid) for _, p in watched]
        time.sleep(window)
        after = [activity(p.pid) for _, p in watched]
        results = {}
        for (name, _), b, a in zip(watched, before, after):
            results[name] = idle_cost(b, a)
        self.show_bar(desktop)
        time.sleep(0.5)
        before = activity(bar.pid)
        time.sleep(window)
        results["quillet (shown, caret blinking)"] = idle_cost(before, activity(bar.pid))
        since = clock.mark()
        clock.key("Escape")
        clock.wait(lambda e: e.kind == "unmap" and e.wid == wid, since, "the bar to hide")
        wait_exit(desktop, bar, "quillet-idle")
        self.raw["idle"] = results
        label_w = f"idle over {window:g} s: wake-ups"
        label_c = f"idle over {window:g} s: CPU time"
        for name, (wakeups, cpu, _) in results.items():
            self.table.add(label_w, name, wakeups, "count",
                           ("0: " + ("met" if wakeups == 0 else "MISSED")) if name.startswith("quillet (hidden") else "")
        for name, (_, cpu, _) in results.items():
            self.table.add(label_c, name, ms(cpu), "ms",
                           ("0: " + ("met" if cpu == 0 else "MISSED")) if name.startswith("quillet (hidden") else "")

    # ---- the core -----------------------------------------------------------------------------

    def core(self, scratch):
        out = os.path.join(scratch, "core.json")
        args = [self.tools["core"], "--benchmark_format=json", f"--benchmark_out={out}",
                "--benchmark_out_format=json", "--benchmark_enable_random_interleaving=true"]
        if self.quick:
            args += ["--benchmark_min_time=0.01", "--benchmark_repetitions=1"]
        else:
            args += ["--benchmark_min_time=0.2", f"--benchmark_repetitions={self.args.core_repetitions}"]
        done = subprocess.run(args, capture_output=True, timeout=900, env=dict(os.environ, TMPDIR=scratch))
        if done.returncode != 0:
            raise HarnessError("the core benchmarks failed: " + done.stderr.decode(errors="replace")[-2000:])
        with open(out) as f:
            report = json.load(f)
        times = {}
        for b in report["benchmarks"]:
            if b.get("run_type") != "iteration":
                continue
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            times.setdefault(b["run_name"], []).append(b["real_time"] * scale)
        self.raw["core"] = times
        labels = {
            "BM_LoadSettings": ("core: load settings.ini", "MiB", "{} MiB"),
            "BM_LoadEngines": ("core: load engines.ini (menu entries)", "MiB", "{} MiB"),
            "BM_LoadHistory": ("core: load history.dat", "lines", "{:,} lines"),
            "BM_BuildTarget": ("core: build a target", "bytes", "{:,}-byte query"),
        }
        for family, (label, argname, text) in labels.items():
            runs = sorted(((int(name.split(f"{argname}:")[1]), values) for name, values in times.items()
                           if name.startswith(family + "/")), key=lambda r: r[0])
            for size, values in runs:
                target = ""
                if family == "BM_LoadHistory" and size == 100_000:
                    target = "well under 100 ms: " + verdict(statistics.median(values), 50.0)
                self.table.add(label, text.format(size), values, "ms", target)
            if len(runs) == 2:
                small, large = runs
                ratio = statistics.median(large[1]) / statistics.median(small[1])
                factor = large[0] / small[0]
                self.table.add(label, f"{factor:g}x the size: time ratio", ratio, "x",
                               f"linear ({factor:g}x): " + ("met" if ratio <= factor * 1.5 else "MISSED"))

    # ---- all of it ----------------------------------------------------------------------------

    def run(self):
        scratch = tempfile.mkdtemp(prefix="quillet-bench-")
        desktop = None
        try:
            desktop = Desktop(scratch, self.tools)
            self.log(f"private display {desktop.env['DISPLAY']}, work folder {scratch}")
            phases = self.args.phases
            if "cold" in phases:
                self.cold_starts(desktop)
            if "resident" in phases or "idle" in phases:
                bar, qt, xlib, _ = self.resident(desktop)
                wait_exit(desktop, bar, "quillet-resident")
                if "idle" in phases:
                    self.idle(desktop, [("bare Qt 6 window", qt), ("bare Xlib window", xlib)])
                desktop.processes.stop(qt)
                desktop.processes.stop(xlib)
            if desktop.clock.errors:
                raise HarnessError("the clock helper reported: " + "; ".join(desktop.clock.errors))
            if "windows" in phases and self.args.win_build:
                self.windows(desktop)
            if "core" in phases:
                self.core(scratch)
            self.check_bar_logs(desktop)
        finally:
            if desktop:
                desktop.close()
                with open(desktop.path("logs", "events.txt"), "w") as f:
                    f.write("".join(f"{e}\n" for e in desktop.clock.events))
            if self.args.keep:
                self.log(f"kept {scratch}")
            else:
                shutil.rmtree(scratch, ignore_errors=True)

    def check_bar_logs(self, desktop):
        for name in ["quillet", "quillet-second", "quillet,-20-engines", "quillet,-1,000-engines"] + self.bar_logs:
            path = desktop.path("logs", name + ".log")
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    text = f.read()
                if SANITIZER_REPORT.search(text):
                    raise HarnessError(f"a sanitizer reported on the bar; see {name}.log:\n{text[-3000:]}")


def win_cache_value(build, name):
    """A value of the build's CMake cache, or None."""
    with contextlib.suppress(OSError):
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            match = re.search(rf"^{name}:\w+=(.*)$", f.read(), re.M)
            return match.group(1) if match and match.group(1) else None
    return None


def describe(build, rounds, quick):
    cache = os.path.join(build, "CMakeCache.txt")
    build_type = "?"
    if os.path.exists(cache):
        with open(cache) as f:
            match = re.search(r"^CMAKE_BUILD_TYPE:\w+=(.*)$", f.read(), re.M)
            build_type = match.group(1) if match and match.group(1) else "?"
    cpu = platform.processor() or platform.machine()
    with contextlib.suppress(OSError):
        with open("/proc/cpuinfo") as f:
            match = re.search(r"^model name\s*:\s*(.*)$", f.read(), re.M)
            cpu = match.group(1) if match else cpu
    qt = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libqt6core6"], capture_output=True,
                        text=True).stdout.strip() or "?"
    return (f"{datetime.date.today().isoformat()}, {build_type} build, Qt {qt}, Linux {platform.release()}, "
            f"{os.cpu_count()} CPUs ({cpu}); Xvfb {SCREEN[0]}x{SCREEN[1]}x24, no window manager; "
            + ("one short round" if quick else f"{rounds} rounds"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(here, "..", "build", "release"),
                        help="the build folder (bin/quillet and bench/)")
    parser.add_argument("--quick", action="store_true", help="one short round: checks that the harness runs")
    parser.add_argument("--rounds", type=int, default=12, help="cold-start rounds")
    parser.add_argument("--summons", type=int, default=30, help="summon rounds")
    parser.add_argument("--core-repetitions", type=int, default=5)
    parser.add_argument("--markdown", help="also write the table here")
    parser.add_argument("--json", help="write every sample here")
    parser.add_argument("--keep", action="store_true", help="keep the work folder and its logs")
    parser.add_argument("--compare", help="another build's quillet, cold-started in the same rounds (before/after)")
    parser.add_argument("--phases", default="cold,resident,idle,windows,core",
                        help="which parts to run (comma-separated): cold, resident, idle, windows, core")
    parser.add_argument("--win-build", help="the win-cross build folder: quillet.exe beside a bare Win32 window "
                        "under Wine (phase windows; left out without it)")
    args = parser.parse_args()
    args.phases = set(args.phases.split(","))
    args.build = os.path.abspath(args.build)
    if args.win_build:
        args.win_build = os.path.abspath(args.win_build)

    bench = os.path.join(args.build, "bench")
    tools = {"clock": "quillet_bench_clock", "qt": "quillet_bench_qt_window", "xlib": "quillet_bench_xlib_window",
             "opener": "quillet_bench_opener", "core": "quillet_bench_core"}
    tools = {k: os.path.join(bench, v) for k, v in tools.items()}
    missing = [p for p in list(tools.values()) + [os.path.join(args.build, "bin", "quillet")] if not os.access(p, os.X_OK)]
    missing += [p for p in ("Xvfb", "dbus-daemon", "rofi", "dmenu") if shutil.which(p) is None]
    if missing:
        print("missing: " + ", ".join(missing) + " (make deps, then build the bench targets)", file=sys.stderr)
        return 2

    runner = Runner(args, tools)
    try:
        runner.run()
    except HarnessError as error:
        print(f"bench: {error}", file=sys.stderr)
        return 1
    header = "Quillet performance: " + describe(args.build, args.rounds, args.quick)
    notes = ("Times in ms from the X events seen by the clock helper (launch: the moment the harness "
             "started the process; summon: the moment the key went out through XTest). Ratios: median "
             "of the per-round ratios, the programs taking turns in each round. Memory: RSS; PSS, which "
             "divides each shared page among the processes mapping it and so depends on what else runs "
             "on the machine; anonymous memory (heap and stacks), what the program allocated itself.")
    text = f"{header}\n\n{notes}\n\n{runner.table.markdown()}\n"
    print(text)
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(text)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(runner.raw, f, indent=1, default=str)
    return 0


if __name__ == "__main__":
    sys.exit(main())
