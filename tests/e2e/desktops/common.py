"""What every desktop driver and scenario shares: waiting, the child processes the suite owns, and
the forms the program writes (engine addresses, profile files)."""

import contextlib
import ctypes
import json
import os
import signal
import subprocess
import threading
import time

# Set by the runner from the command line: where failing tests leave their traces.
ARTEFACTS = None

# How long to wait for something the program is expected to do. Generous: the machine is shared and
# the program may run under sanitizers or Wine. A wait that ends early costs nothing.
WAIT = float(os.environ.get("QUILLET_E2E_WAIT", "30"))

BAR_TITLE_RE = r"^ Quillet "


def wait_until(predicate, what, timeout=None, interval=0.05):
    """Polls `predicate` until it returns something true, and returns that."""
    deadline = time.monotonic() + (WAIT if timeout is None else timeout)
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up waiting for {what}")
        time.sleep(interval)


def _die_with_parent():
    # PR_SET_PDEATHSIG: if the suite itself is killed (ctest time-out), nothing it started lingers.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)


class Process:
    """A child process the suite owns; ended and reaped at teardown."""

    def __init__(self, args, env, name, log_path=None, stdin=subprocess.DEVNULL, stdout=None,
                 cwd=None, pass_fds=()):
        self.name = name
        self.args = args
        self.log_path = log_path
        self._log = open(log_path, "ab") if log_path else None
        if self._log:
            self._log.write(f"--- start {' '.join(args)}\n".encode(errors="surrogateescape"))
            self._log.flush()
        self.popen = subprocess.Popen(
            args, env=env, cwd=cwd, stdin=stdin,
            stdout=stdout if stdout is not None else (self._log or subprocess.DEVNULL),
            stderr=self._log or subprocess.DEVNULL,
            pass_fds=pass_fds, preexec_fn=_die_with_parent)

    @property
    def pid(self):
        return self.popen.pid

    def alive(self):
        return self.popen.poll() is None

    def wait(self, timeout=None):
        return self.popen.wait(timeout=WAIT if timeout is None else timeout)

    def stop(self, sig=signal.SIGTERM, grace=10.0):
        """Sends `sig`, then SIGKILL after `grace` seconds; returns the exit status."""
        if self.alive():
            with contextlib.suppress(ProcessLookupError):
                self.popen.send_signal(sig)
            try:
                self.popen.wait(timeout=grace)
            except subprocess.TimeoutExpired:
                self.popen.kill()
                self.popen.wait()
        if self._log and not self._log.closed:
            self._log.write(f"--- exit {self.popen.returncode}\n".encode())
            self._log.close()
        return self.popen.returncode


class LineReader:
    """Collects the output lines of a child on a thread, for waiting on them."""

    def __init__(self, stream):
        self.lines = []
        self._cond = threading.Condition()
        self._thread = threading.Thread(target=self._run, args=(stream,), daemon=True)
        self._thread.start()

    def _run(self, stream):
        for raw in stream:
            with self._cond:
                self.lines.append(raw.decode(errors="replace").rstrip("\n"))
                self._cond.notify_all()

    def wait_for(self, predicate, what, timeout=None):
        deadline = time.monotonic() + (WAIT if timeout is None else timeout)
        with self._cond:
            while True:
                for line in self.lines:
                    result = predicate(line)
                    if result:
                        return result
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"gave up waiting for {what}; got {self.lines!r}")
                self._cond.wait(left)

    def snapshot(self):
        with self._cond:
            return list(self.lines)


def read_jsonl(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        return [json.loads(line) for line in f if line.strip()]


def google(query):
    """The Google address for an already encoded query."""
    return f"https://www.google.com/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q={query}&btnG=Google+Search"


def encode_query(text):
    """A query as it is put into an engine's address: bytes other than letters, digits and
    -._~/:@!$'()*,; become %XX."""
    kept = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/:@!$'()*,;")
    return "".join(chr(b) if b in kept else f"%{b:02X}" for b in text.encode())


def parse_profile(data):
    """[(section, key, value)] in file order, as the program's profile files are read."""
    entries, section = [], None
    for line in data.decode("utf-8", errors="surrogateescape").splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
        elif "=" in line and section is not None:
            key, value = line.split("=", 1)
            entries.append((section, key.strip(), value.strip()))
    return entries


