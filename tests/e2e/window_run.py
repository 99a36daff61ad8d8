#!/usr/bin/env python3
"""The game in a real window: a private X server (Xvfb), the velorak program in it, keys and the
mouse through xdotool, and a screenshot of the window at each step, checked by its pixels.

  window_run.py VELORAK SERVER OUTDIR            the checks (exit 0 when all hold, 77 to skip)
  window_run.py VELORAK SERVER OUTDIR --measure  start-up figures instead (printed, not checked)
  window_run.py VELORAK SERVER OUTDIR --measure --against OTHER_VELORAK
                                                 two builds' first frames, run in turn

Steps: a race (level 1-13) ridden with Up held, paused with Escape, resumed with Escape, its
window hidden and shown again (the background and foreground path); then the game from its first
screen against a reference server on a free loopback port: the login, the lobby, stage 1, level
1-1's leaderboard, the garage, the race with its controls hint, ridden with the mouse held to the
finish, the result's three stars, the next level's leaderboard, garage and race, paused, and back
to the lobby; then the first screen offline and against a server that forces an update. Screenshots go to OUTDIR as PNG. Every process started here is stopped before the end.
"""

import ctypes
import os
import shutil
import select
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

WIDTH, HEIGHT = 960, 640
SKIP = 77


class Screen:
    """The root window of an X display, read through Xlib (libX11 comes with SDL's X11 driver)."""

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                    ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                    ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                    ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                    ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(Screen.XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + display)
        self.root = self.x.XDefaultRootWindow(self.display)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def drawn(self):
        """True once anything but black is on the screen (cheaper than grab())."""
        raw, _ = self._raw()
        return max(raw[::997]) >= 8

    def grab(self):
        """The whole screen as a Shot."""
        raw, stride = self._raw()
        rgb = bytearray(WIDTH * HEIGHT * 3)
        packed = b"".join(raw[y * stride:y * stride + WIDTH * 4] for y in range(HEIGHT))
        rgb[0::3], rgb[1::3], rgb[2::3] = packed[2::4], packed[1::4], packed[0::4]
        return Shot(bytes(rgb))

    def _raw(self):
        all_planes, z_pixmap = 0xFFFFFFFF, 2
        image = self.x.XGetImage(self.display, self.root, 0, 0, WIDTH, HEIGHT, all_planes,
                                 z_pixmap)
        if not image:
            raise RuntimeError("XGetImage failed")
        info = image.contents
        if info.bits_per_pixel != 32:
            raise RuntimeError("expected 32 bits per pixel, got %d" % info.bits_per_pixel)
        raw = ctypes.string_at(info.data, info.bytes_per_line * HEIGHT)
        stride = info.bytes_per_line
        self.x.XFree(info.data)
        self.x.XFree(image)
        return raw, stride


class Shot:
    """One screenshot: RGB rows, top to bottom."""

    def __init__(self, rgb):
        self.rgb = rgb

    def mean(self, x0, y0, x1, y1):
        """Mean (r, g, b) of the rectangle [x0, x1) × [y0, y1), in window pixels from the top left."""
        sums = [0, 0, 0]
        for y in range(y0, y1):
            row = self.rgb[(y * WIDTH + x0) * 3:(y * WIDTH + x1) * 3]
            for c in range(3):
                sums[c] += sum(row[c::3])
        n = (x1 - x0) * (y1 - y0)
        return tuple(s / n for s in sums)

    def difference(self, other):
        """Share of sampled pixels (every 4th of every 4th row) that differ noticeably."""
        changed = total = 0
        for y in range(0, HEIGHT, 4):
            a = self.rgb[y * WIDTH * 3:(y + 1) * WIDTH * 3]
            b = other.rgb[y * WIDTH * 3:(y + 1) * WIDTH * 3]
            for i in range(0, WIDTH * 3, 12):
                total += 1
                if abs(a[i] - b[i]) + abs(a[i + 1] - b[i + 1]) + abs(a[i + 2] - b[i + 2]) > 24:
                    changed += 1
        return changed / total

    def blank(self):
        """True while nothing is drawn yet (a black screen)."""
        return max(self.rgb[::997]) < 8

    def save(self, path):
        rows = b"".join(b"\0" + self.rgb[y * WIDTH * 3:(y + 1) * WIDTH * 3] for y in range(HEIGHT))

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" +
                      chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)) +
                      chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


class Session:
    """Xvfb, the programs started in it, and their clean-up."""

    def __init__(self, outdir):
        self.outdir = outdir
        self.processes = []
        self.temp = tempfile.mkdtemp(prefix="velorak-window-")
        self.display = None
        self.screen = None
        self.failures = []

    def start_x(self):
        # Xvfb picks a free display itself and names it on the pipe.
        read_end, write_end = os.pipe()
        xvfb = self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                           "%dx%dx24" % (WIDTH, HEIGHT), "-nolisten", "tcp", "-noreset"],
                          pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as named:
            number = named.readline().strip()
        if not number or xvfb.poll() is not None:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.screen = Screen(self.display)

    def env(self):
        env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy")
        # An ASan build of the game: what the system's session-bus library keeps is not ours.
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "window.lsan.supp")
        env["LSAN_OPTIONS"] = ":".join(
            filter(None, [os.environ.get("LSAN_OPTIONS", ""), "suppressions=" + suppressions]))
        env.pop("SDL_VIDEODRIVER", None)
        return env

    def spawn(self, argv, **kwargs):
        process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, **kwargs)
        self.processes.append(process)
        return process

    def stop(self, process):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if process in self.processes:
            self.processes.remove(process)

    def close(self):
        if self.screen:
            self.screen.close()
            self.screen = None
        for process in reversed(list(self.processes)):
            self.stop(process)
        shutil.rmtree(self.temp, ignore_errors=True)

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.env(), check=True,
                       stdout=subprocess.PIPE)

    def window_of(self, process, timeout=20):
        """The X window id of the game, once it shows."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if process.poll() is not None:
                raise RuntimeError("the game quit with status %d" % process.returncode)
            found = subprocess.run(["xdotool", "search", "--pid", str(process.pid)],
                                   env=self.env(), stdout=subprocess.PIPE, text=True)
            ids = found.stdout.split()
            if ids:
                return ids[-1]
            time.sleep(0.05)
        raise RuntimeError("the game's window did not show")

    def wait_drawn(self, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            shot = self.screen.grab()
            if not shot.blank():
                return shot
            time.sleep(0.02)
        raise RuntimeError("nothing was drawn")

    def shoot(self, name):
        shot = self.screen.grab()
        path = os.path.join(self.outdir, name + ".png")
        shot.save(path)
        print("screenshot", path)
        return shot

    def check(self, condition, text):
        print(("ok   " if condition else "FAIL ") + text)
        if not condition:
            self.failures.append(text)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def start_server(session, program, extra=()):
    """A reference server on a free loopback port; its base URL."""
    server = session.spawn([program, "--db", "sqlite:" + os.path.join(session.temp, "server.db"),
                            "--listen", "127.0.0.1:0", "--access-log", "off"] + list(extra),
                           stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    if not line.startswith("listening on "):
        raise RuntimeError("the reference server did not start")
    return server, "http://" + line[len("listening on "):].strip()


def game(session, velorak, *args):
    data = tempfile.mkdtemp(prefix="data-", dir=session.temp)
    return session.spawn([velorak, "--size", "%dx%d" % (WIDTH, HEIGHT), "--data", data] +
                         list(args), env=session.env())


# The pause panel's dark blue face, left of its buttons.
PANEL_FACE = (262, 200, 288, 240)


def is_panel(colour):
    r, g, b = colour
    return r < 110 and b > r + 30


def rounded(colour):
    return str(tuple(int(c) for c in colour))


def race_steps(session, velorak):
    race = game(session, velorak, "--race", "0", "12")
    window = session.window_of(race)
    session.wait_drawn()
    time.sleep(0.5)  # the first frames: textures in, the camera settled
    start = session.shoot("1-race-start")

    # Keys go where the pointer is (no window manager: the focus follows the pointer).
    session.xdotool("mousemove", str(WIDTH // 2), str(HEIGHT // 2))
    session.xdotool("keydown", "Up")
    time.sleep(1.5)
    riding = session.shoot("2-race-riding")
    session.xdotool("keyup", "Up")
    session.check(start.difference(riding) > 0.2,
                  "Up held: the ride moves on (%.0f%% of the screen changed)" %
                  (100 * start.difference(riding)))

    session.xdotool("key", "Escape")
    wait_for(session, lambda shot: is_panel(shot.mean(*PANEL_FACE)), timeout=10)  # grown in
    paused = session.shoot("3-race-paused")
    session.check(is_panel(paused.mean(*PANEL_FACE)) and not is_panel(riding.mean(*PANEL_FACE)),
                  "Escape: the pause panel shows (its face %s)" %
                  rounded(paused.mean(*PANEL_FACE)))
    time.sleep(0.5)
    still = session.screen.grab()
    session.check(paused.difference(still) < 0.01, "paused: the race stands still")

    session.xdotool("key", "Escape")
    # The pop-up's closing: the shade fades for a while on a loaded machine.
    wait_for(session, lambda shot: not is_panel(shot.mean(*PANEL_FACE)) and
             shot.difference(riding) < 0.5, timeout=10)
    resumed = session.shoot("4-race-resumed")
    session.check(not is_panel(resumed.mean(*PANEL_FACE)) and
                  resumed.difference(riding) < 0.5,
                  "Escape again: the pop-up is gone, the race is back (there %s)" %
                  rounded(resumed.mean(*PANEL_FACE)))

    # Background and foreground: a hidden window runs no frames; shown again, the race goes on.
    session.xdotool("keydown", "Up")
    time.sleep(0.5)
    before_hide = session.screen.grab()
    busy = cpu_seconds(race.pid)
    time.sleep(1.0)
    busy = cpu_seconds(race.pid) - busy
    session.xdotool("windowunmap", window)
    time.sleep(0.3)
    idle = cpu_seconds(race.pid)
    time.sleep(1.0)
    idle = cpu_seconds(race.pid) - idle
    session.xdotool("windowmap", window)
    session.xdotool("keyup", "Up")
    time.sleep(0.5)
    shown = session.shoot("5-race-shown-again")
    session.check(idle < busy / 3,
                  "hidden: the game rests (%.2f s of CPU in 1 s, %.2f s while shown)" %
                  (idle, busy))
    session.check(race.poll() is None and not shown.blank() and
                  shown.difference(before_hide) > 0.02,
                  "shown again: the race draws and goes on")
    session.stop(race)


def changed_from(session, before, share, timeout=15):
    """The screen once more than `share` of it differs from `before`, and it has settled."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        now = session.screen.grab()
        if now.difference(before) > share:
            time.sleep(0.8)  # pop-ups grow in, scenes fade
            return True
        time.sleep(0.1)
    return False


def first_screen_steps(session, velorak, server_program):
    server, url = start_server(session, server_program)
    first = game(session, velorak, "--server", url)
    session.window_of(first)
    session.wait_drawn()
    time.sleep(0.3)
    loading = session.shoot("6-first-screen-loading")
    r, g, b = loading.mean(185, 314, 215, 328)  # the start of the bar
    session.check(g > r + 40 and g > b + 40,
                  "first screen: the loading bar runs (%s)" % rounded((r, g, b)))

    # The bar fills for at least 100 frames, then the first screen hands over to the lobby.
    # Level 1-1 is one a player finishes holding the throttle alone (velorak-ride
    # --constant-riders: about 8 s); its result offers the next level, 1-2, whose pre-race
    # dialogs lead into its race, and the pause pop-up's Lobby goes back to the lobby.
    previous = loading
    steps = (
        ("7-lobby", None, 0.5, "login answered: the lobby opens"),
        ("8-level-list", ("click", 180, 400), 0.3, "stage 1: its level list"),
        ("9-leaderboard", ("click", 190, 292), 0.3, "level 1-1: its friend leaderboard"),
        ("10-garage", ("click", 820, 595), 0.3, "Start: the garage"),
        ("11-race-hint", ("click", 820, 595), 0.3, "Start again: the race with its controls hint"),
        ("12-hint-tapped-away", ("click", 480, 320), 0.2, "a click takes the hint away"),
        ("13-mouse-riding", ("press", 720, 320), 0.2, "the right half held with the mouse rides"),
        ("14-result", ("hold-to-result",), 0.3, "held on to the finish: the result"),
        ("15-next-leaderboard", ("click", 700, 520), 0.3, "Next: level 1-2's leaderboard"),
        ("16-next-garage", ("click", 820, 595), 0.3, "Start: the garage"),
        ("17-next-race", ("click", 820, 595), 0.3, "Start again: race 1-2, \"Touch To Start!\""),
        ("18-next-started", ("click", 480, 320), 0.015, "a click starts it"),
        ("19-paused", ("key", "Escape"), 0.2, "Escape: the pause pop-up"),
        ("20-back-in-lobby", ("click", 480, 475), 0.3, "Lobby: back in the lobby"),
    )
    shots = {}
    for name, action, share, text in steps:
        if action and action[0] == "click":
            session.xdotool("mousemove", str(action[1]), str(action[2]), "click", "1")
        elif action and action[0] == "press":
            session.xdotool("mousemove", str(action[1]), str(action[2]), "mousedown", "1")
            time.sleep(1.5)
        elif action and action[0] == "hold-to-result":
            finished = wait_for(session, lambda shot: stars_lit(shot) == 3, timeout=60)
            session.xdotool("mouseup", "1")
            session.check(finished, "the finish: three stars on the result")
        elif action:
            session.xdotool("key", action[1])
        moved = changed_from(session, previous, share)
        previous = session.shoot(name)
        shots[name] = previous
        session.check(moved, text)
        if not moved:
            break
    if "15-next-leaderboard" in shots:
        board, next_board = shots["9-leaderboard"], shots["15-next-leaderboard"]
        session.check(is_panel(next_board.mean(*BOARD_FACE)) and
                      abs(sum(board.mean(*BOARD_FACE)) - sum(next_board.mean(*BOARD_FACE))) < 30,
                      "the next level's leaderboard is the same dialog (its face %s)" %
                      rounded(next_board.mean(*BOARD_FACE)))
    if "20-back-in-lobby" in shots:
        session.check(shots["20-back-in-lobby"].difference(shots["7-lobby"]) < 0.1,
                      "the lobby as it was left")
    session.check(first.poll() is None, "the game runs on")
    session.stop(first)
    session.stop(server)


# The result's three stars, in window pixels (below their highlights).
RESULT_STARS = ((515, 165), (603, 165), (690, 165))
# The leaderboard dialog's face beside its table.
BOARD_FACE = (300, 380, 340, 420)


def stars_lit(shot):
    """How many of the result's stars show gold."""
    lit = 0
    for x, y in RESULT_STARS:
        r, g, b = shot.mean(x - 5, y - 5, x + 5, y + 5)
        lit += r > 200 and g > 160 and b < 120
    return lit


def wait_for(session, condition, timeout):
    """True once a screenshot meets `condition` within `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition(session.screen.grab()):
            time.sleep(0.8)  # the rest of the pop-up lands
            return True
        time.sleep(0.25)
    return False


def other_first_screens(session, velorak, server_program):
    """Offline (nobody listens where the server should be): the lobby all the same. A server
    that demands a newer version: the update dialog, and no way past it to the lobby."""
    offline = game(session, velorak, "--server", "http://127.0.0.1:9")
    session.window_of(offline)
    loading = session.wait_drawn()
    time.sleep(0.3)
    loading = session.screen.grab()
    moved = changed_from(session, loading, 0.5)
    lobby = session.shoot("21-offline-lobby")
    session.check(moved, "offline: the lobby opens all the same")
    session.stop(offline)

    server, url = start_server(session, server_program,
                               ["--minimum-version", "9.0", "--latest-version", "9.0"])
    forced = game(session, velorak, "--server", url)
    session.window_of(forced)
    session.wait_drawn()
    time.sleep(0.3)
    loading = session.screen.grab()
    moved = changed_from(session, loading, 0.1)
    asked = session.shoot("22-forced-update")
    time.sleep(1.5)  # the lobby would be there by now
    still = session.screen.grab()
    session.check(moved and asked.difference(lobby) > 0.3 and still.difference(asked) < 0.02,
                  "forced update: the update dialog asks and the lobby does not open")
    session.stop(forced)
    session.stop(server)


# Rows of the screen the measurements watch: a grab of three rows across it takes a fraction
# of a millisecond where the whole screen takes several, and a presented frame reaches the X
# server as one picture, so its first row is there when all of it is.
WATCHED_ROWS = (HEIGHT // 4, HEIGHT // 2, 3 * HEIGHT // 4)


def rows_drawn(screen):
    """True once anything but black is on one of the watched rows."""
    all_planes, z_pixmap = 0xFFFFFFFF, 2
    for y in WATCHED_ROWS:
        image = screen.x.XGetImage(screen.display, screen.root, 0, y, WIDTH, 1, all_planes,
                                   z_pixmap)
        if not image:
            raise RuntimeError("XGetImage failed")
        info = image.contents
        row = ctypes.string_at(info.data, info.bytes_per_line)
        screen.x.XFree(info.data)
        screen.x.XFree(image)
        if max(row) >= 8:
            return True
    return False


def wait_rows_drawn(session, process, started, timeout=20):
    """Seconds from `started` to the first frame on the watched rows, and the polls' mean
    interval in seconds (the figure's resolution)."""
    polls = 0
    while True:
        if process.poll() is not None:
            raise RuntimeError("the game quit")
        polls += 1
        if rows_drawn(session.screen):
            now = time.monotonic()
            return now - started, (now - started) / polls
        if time.monotonic() - started > timeout:
            raise RuntimeError("nothing was drawn")


def wait_blank(session):
    while session.screen.drawn():
        time.sleep(0.01)


def first_drawn_seconds(session, argv):
    """Seconds from exec to the first frame on the screen, and the polls' resolution."""
    started = time.monotonic()
    process = session.spawn(argv, env=session.env())
    figures = wait_rows_drawn(session, process, started)
    session.stop(process)
    # Let the screen clear before the next run.
    wait_blank(session)
    return figures


class AnswerClock:
    """A loopback relay in front of the server that notes when the login's answer has passed."""

    def __init__(self, target_url):
        host, port = target_url[len("http://"):].rsplit(":", 1)
        self.target = (host, int(port))
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.url = "http://127.0.0.1:%d" % self.listener.getsockname()[1]
        self.login_answered = None
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._relay, args=(client,), daemon=True).start()

    def _relay(self, client):
        upstream = socket.create_connection(self.target)
        login_pending = False
        sockets = [client, upstream]
        try:
            while True:
                readable, _, _ = select.select(sockets, [], [], 5.0)
                if not readable:
                    break
                for side in readable:
                    data = side.recv(65536)
                    if not data:
                        return
                    if side is client:
                        login_pending = login_pending or b"/user/login/" in data
                        upstream.sendall(data)
                    else:
                        client.sendall(data)
                        if login_pending:
                            self.login_answered = time.monotonic()
        except OSError:
            pass
        finally:
            client.close()
            upstream.close()

    def close(self):
        self.listener.close()


def lobby_seconds(session, velorak, url):
    """Seconds from exec to the first frame, to the login answer and to the first screen's
    hand-over (the next screen: the lobby)."""
    clock = AnswerClock(url)
    data = tempfile.mkdtemp(prefix="data-", dir=session.temp)
    started = time.monotonic()
    process = session.spawn([velorak, "--size", "%dx%d" % (WIDTH, HEIGHT), "--data", data,
                             "--server", clock.url], env=session.env())
    first_frame, _ = wait_rows_drawn(session, process, started)
    time.sleep(0.2)
    loading, _ = session.screen._raw()
    loading = loading[::4001]
    handed_over = None
    while time.monotonic() - started < 20:
        now, _ = session.screen._raw()
        now = now[::4001]
        if sum(1 for a, b in zip(loading, now) if abs(a - b) > 24) > len(now) // 2:
            handed_over = time.monotonic() - started
            break
    session.stop(process)
    clock.close()
    wait_blank(session)
    if handed_over is None or clock.login_answered is None:
        raise RuntimeError("no hand-over after the login answer")
    return first_frame, clock.login_answered - started, handed_over


def load_average():
    with open("/proc/loadavg") as averages:
        return " ".join(averages.read().split()[:3])


def median(values):
    return sorted(values)[len(values) // 2]


def measure(session, velorak, server_program, runs=7):
    """Prints the figures: medians of `runs` runs each, with the load average before and after."""
    server, url = start_server(session, server_program)
    size = ["--size", "%dx%d" % (WIDTH, HEIGHT)]
    print("load average before: %s; %d runs each, a fresh data directory for each run but the "
          "returning player's" % (load_average(), runs))
    figures = {}
    returning = tempfile.mkdtemp(prefix="data-", dir=session.temp)
    first_drawn_seconds(session, [velorak] + size + ["--data", returning, "--server", url])
    cases = (("race", ["--race", "0", "12"], None),
             ("first screen", ["--server", url], None),
             ("first screen, returning player", ["--server", url], returning))
    resolution = []
    for name, extra, data in cases:
        times = []
        for _ in range(runs):
            directory = data or tempfile.mkdtemp(prefix="data-", dir=session.temp)
            seconds, poll = first_drawn_seconds(session,
                                                [velorak] + size + ["--data", directory] + extra)
            times.append(seconds)
            resolution.append(poll)
        times.sort()
        figures[name] = times
        print("exec to the first frame, %-30s median %5.0f ms (min %4.0f, max %4.0f)" %
              (name, 1000 * median(times), 1000 * times[0], 1000 * times[-1]))
    print("  (the screen was looked at every %.2f ms)" % (1000 * median(resolution)))

    lobby = [lobby_seconds(session, velorak, url) for _ in range(max(3, runs // 2))]
    first, answered, handed = (median([run[i] for run in lobby]) for i in range(3))
    figures["lobby"] = sorted(run[2] for run in lobby)
    print("exec to the lobby against a loopback server: median %.0f ms (first frame %.0f ms, "
          "login answer %.0f ms; %d runs)" % (1000 * handed, 1000 * first, 1000 * answered,
                                              len(lobby)))
    print("login answer to the next screen: %.0f ms (first frame to the next screen %.0f ms: "
          "the loading bar needs at least 100 frames)" %
          (1000 * median([run[2] - run[1] for run in lobby]),
           1000 * median([run[2] - run[0] for run in lobby])))
    print("load average after: %s" % load_average())
    session.stop(server)
    return figures


def compare(session, velorak, other, server_program, runs=15):
    """Prints exec to the first frame of two builds run in turn, run by run, so that the
    machine's other work weighs on both alike: medians, minimums and the ratio of the medians."""
    server, url = start_server(session, server_program)
    size = ["--size", "%dx%d" % (WIDTH, HEIGHT)]
    print("load average before: %s; %d runs of each build, in turn" % (load_average(), runs))
    for name, extra in (("race", ["--race", "0", "12"]), ("first screen", ["--server", url])):
        times = {velorak: [], other: []}
        for _ in range(runs):
            for program in (velorak, other):
                data = tempfile.mkdtemp(prefix="data-", dir=session.temp)
                seconds, _ = first_drawn_seconds(session,
                                                 [program] + size + ["--data", data] + extra)
                times[program].append(seconds)
        mine, theirs = median(times[velorak]), median(times[other])
        print("exec to the first frame, %-12s %5.0f ms (min %4.0f) against %5.0f ms (min %4.0f): "
              "%.2f" % (name, 1000 * mine, 1000 * min(times[velorak]), 1000 * theirs,
                        1000 * min(times[other]), mine / theirs))
    print("load average after: %s" % load_average())
    session.stop(server)


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    velorak, server_program, outdir = sys.argv[1:4]
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print("skipped: %s is missing (scripts/setup.sh installs it)" % tool)
            return SKIP
    os.makedirs(outdir, exist_ok=True)
    session = Session(outdir)
    try:
        session.start_x()
        if "--measure" in sys.argv[4:]:
            options = sys.argv[4:]
            if "--against" in options and options.index("--against") + 1 < len(options):
                compare(session, velorak, options[options.index("--against") + 1],
                        server_program)
            else:
                measure(session, velorak, server_program)
            return 0
        race_steps(session, velorak)
        first_screen_steps(session, velorak, server_program)
        other_first_screens(session, velorak, server_program)
    except (RuntimeError, subprocess.CalledProcessError) as error:
        session.failures.append(str(error))
        print("FAIL", error)
    finally:
        session.close()
    return 1 if session.failures else 0


if __name__ == "__main__":
    sys.exit(main())
