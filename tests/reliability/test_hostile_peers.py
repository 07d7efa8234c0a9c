"""The activation socket under attack while the bar is in use: a thousand connections of garbage,
half packets, slow writers, wrong check values and silence. The bar stays responsive to its hotkey
and to typing, only a genuine packet wakes it, and nobody but its user can reach the socket."""

import concurrent.futures
import glob
import os
import random
import shutil
import socket
import stat
import struct
import subprocess
import tempfile
import threading
import time
import unittest

import bar_figures
from bar_figures import figure
from desktops.x11 import E2ETestCase, wait_until

# The packet a second copy sends: message 0x303A, word check (padded to four bytes), long check.
GENUINE = struct.pack("<IHHI", 0x303A, 0x5142, 0, 0x51756C6C)
CONNECTIONS = 1000
# Each bad kind, and how often it comes.
KINDS = ["garbage"] * 4 + ["half"] * 3 + ["wrong"] * 3 + ["long"] * 2 + ["slow", "silent"]


def bad_packet(rng, kind):
    if kind == "garbage":
        return rng.randbytes(rng.randint(1, 300))
    if kind == "half":
        return GENUINE[:rng.randint(1, len(GENUINE) - 1)]
    if kind == "long":
        return GENUINE + rng.randbytes(rng.randint(1, 64))
    # One of the three values wrong (or the padding set), the rest genuine.
    wrong = bytearray(GENUINE)
    wrong[rng.randrange(len(GENUINE))] ^= 1 << rng.randrange(8)
    return bytes(wrong)


def attack(path, kind, seed):
    """One hostile connection; returns how it ended."""
    rng = random.Random(seed)
    started = time.monotonic()
    peer = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    peer.settimeout(30)
    try:
        try:
            peer.connect(path)
        except OSError:
            return "refused at connect"
        if kind == "silent":
            pass  # says nothing and keeps the connection open: the bar must give up on it
        elif kind == "slow":
            # A wrong packet a byte at a time, without ever closing: the bar must drop it.
            for byte in bad_packet(rng, "wrong"):
                peer.sendall(bytes([byte]))
                time.sleep(0.25)
        else:
            peer.sendall(bad_packet(rng, kind))
            peer.shutdown(socket.SHUT_WR)
        # The bar closes its end once it has judged (or given up on) what came.
        while peer.recv(4096):
            pass
    except (BrokenPipeError, ConnectionResetError):
        pass
    except socket.timeout:
        return "left open"
    finally:
        peer.close()
    # Silent and slow peers that were let in are cut off by the bar's time-out.
    held = time.monotonic() - started >= 1.0
    return "closed by the bar after waiting" if held else "closed by the bar"


class Storm:
    """CONNECTIONS hostile connections from a pool of threads, counted by outcome."""

    def __init__(self, path, seed, workers):
        self.outcomes = {}
        self._lock = threading.Lock()
        self._pool = concurrent.futures.ThreadPoolExecutor(max_workers=workers)
        rng = random.Random(seed)
        self.kinds = [rng.choice(KINDS) for _ in range(CONNECTIONS)]
        self.started = time.monotonic()
        self.futures = [self._pool.submit(self._one, path, kind, seed * 100000 + i)
                        for i, kind in enumerate(self.kinds)]

    def _one(self, path, kind, seed):
        outcome = attack(path, kind, seed)
        with self._lock:
            self.outcomes[outcome] = self.outcomes.get(outcome, 0) + 1

    def running(self):
        return not all(f.done() for f in self.futures)

    def finish(self):
        for f in self.futures:
            f.result(timeout=300)
        self._pool.shutdown()
        self.seconds = time.monotonic() - self.started
        return self.outcomes


def send_genuine(path):
    peer = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    peer.settimeout(30)
    try:
        peer.connect(path)
        peer.sendall(GENUINE)
        peer.shutdown(socket.SHUT_WR)
        while peer.recv(4096):
            pass
    finally:
        peer.close()


class HostilePeersTest(E2ETestCase):

    def activation_socket(self):
        found = wait_until(lambda: glob.glob(self.desktop.path("runtime", "quillet-*.sock")),
                           "the activation socket in XDG_RUNTIME_DIR")
        self.assertEqual(1, len(found), found)
        return found[0]

    def test_storm_while_the_bar_is_used(self):
        bar = self.start_bar()
        path = self.activation_socket()
        other = self.desktop.open_window()
        bar.summon()
        self.desktop.key("Escape")
        bar.wait_hidden()

        # A storm on the hidden bar: nothing in it may wake the bar.
        # Fewer peers at once than the bar takes in: each is read and judged.
        storm = Storm(path, seed=1, workers=14)
        woken = 0
        while storm.running():
            woken += bool(bar.shown())
            time.sleep(0.1)
        outcomes = storm.finish()
        figure(f"hostile connections on the hidden bar: {CONNECTIONS} in {storm.seconds:.1f} s, "
               f"none activating it: {sorted(outcomes.items())}")
        self.assertEqual(0, woken, "a hostile connection showed the bar")
        self.assertNotIn("left open", outcomes, "the bar kept a hostile connection open")
        self.assertTrue(bar.alive())

        # A second storm, as many peers at once as the bar takes in (and now and then more), while
        # the user summons the bar and types.
        storm = Storm(path, seed=2, workers=16)
        rounds, slowest = 0, 0.0
        while storm.running() or rounds < 5:
            other.activate()
            started = time.monotonic()
            bar.summon()
            slowest = max(slowest, time.monotonic() - started)
            self.desktop.type(f"round {rounds}")
            self.assertEqual(f"round {rounds}", bar.text())
            self.desktop.key("Escape")
            bar.wait_hidden()
            rounds += 1
        outcomes = storm.finish()
        figure(f"hostile connections while the bar is used: {CONNECTIONS} in {storm.seconds:.1f} s, "
               f"{rounds} summons typed into, slowest summon {slowest:.2f} s: {sorted(outcomes.items())}")
        self.assertNotIn("left open", outcomes)

        # The one genuine packet still wakes it.
        other.activate()
        send_genuine(path)
        bar.wait_shown()
        bar.wait_focused()
        self.assertTrue(bar.alive())
        self.assertEqual(0, bar.exit())

    def test_socket_is_reachable_by_its_user_only(self):
        bar = self.start_bar()
        path = self.activation_socket()
        for what, where, kind in [("socket", path, stat.S_ISSOCK),
                                  ("its folder", os.path.dirname(path), stat.S_ISDIR)]:
            with self.subTest(what):
                info = os.lstat(where)
                self.assertTrue(kind(info.st_mode), f"{where} is of the wrong kind")
                self.assertEqual(os.geteuid(), info.st_uid, f"{what} belongs to someone else")
                self.assertEqual(0, info.st_mode & 0o077, f"{what} mode {oct(info.st_mode & 0o777)}")
        figure(f"socket mode {oct(os.lstat(path).st_mode & 0o777)}, folder mode "
               f"{oct(os.lstat(os.path.dirname(path)).st_mode & 0o777)}")

        other = self.desktop.open_window()
        bar.summon()
        self.desktop.key("Escape")
        bar.wait_hidden()

        if os.geteuid() != 0:
            self.skipTest("connecting as another user needs root (setpriv)")
        if shutil.which("setpriv") is None:
            self.skipTest("setpriv (util-linux) is missing")
        # The peer runs as nobody from a folder nobody can read.
        folder = tempfile.mkdtemp(prefix="quillet-peer-")
        self.addCleanup(shutil.rmtree, folder, True)
        os.chmod(folder, 0o755)
        peer = shutil.copy(bar_figures.PEER, folder)
        os.chmod(peer, 0o755)
        done = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", peer, path],
                              capture_output=True, timeout=60, cwd=folder, env={"PATH": "/usr/bin:/bin"})
        answer = done.stdout.decode().strip()
        figure(f"genuine packet from another user (uid 65534): {answer or done.stderr.decode().strip()}")
        self.assertEqual(3, done.returncode, f"another user's peer: {answer!r} {done.stderr!r}")
        self.assertTrue(answer.startswith("refused"), answer)
        time.sleep(1)
        self.assertFalse(bar.shown(), "another user woke the bar")

        # The same genuine packet from its own user wakes it: the refusal was the user's, not the packet's.
        other.activate()
        done = subprocess.run([peer, path], capture_output=True, timeout=60)
        self.assertEqual(0, done.returncode, done.stdout)
        bar.wait_shown()


if __name__ == "__main__":
    unittest.main()
