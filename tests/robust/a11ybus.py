"""Plays the real program through the accessibility bus alone.

What a screen reader gets is all this client uses: the tree of names and
roles, the board's text, and the events. Keys go in through the X server;
which control they reach is learnt from the focus events on the bus.

Checks:
  1. the board's accessible text holds the counts after a game start;
  2. a refused move's row message and the game's result arrive as
     text-changed events on the board, without the focus moving there;
  3. a whole game against the computer is played by keys alone.
Prints the tree of names and roles as the bus shows it.
"""

import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

PROGRAM = os.path.abspath(sys.argv[1])
TIMEOUT = 10.0


class Failure(Exception):
    pass


def role_of(node):
    """The role in words, made from AT-SPI's role number: the names AT-SPI
    gives change between releases (at-spi2-core 2.56 on Debian 13 says
    "button" where 2.46 on Debian 12 says "push button")."""
    return str(pyatspi.Role(int(node.getRole())))[len("ROLE_"):].lower().replace("_", " ")


class Bus:
    """The events of the program's objects, as they arrive."""

    def __init__(self):
        self._focus = None  # the control with the focus
        self.inserted = []  # texts inserted into the board, in order
        self.names = []  # (role, name) after a name change
        for kind in ("object:state-changed:focused", "object:text-changed:insert",
                     "object:property-change:accessible-name"):
            pyatspi.Registry.registerEventListener(self._event, kind)

    def _event(self, event):
        source = event.source
        if source is None:
            return
        try:
            role, name = role_of(source), source.name
        except Exception:  # the object went away meanwhile
            return
        if event.type == "object:state-changed:focused" and event.detail1 == 1:
            self._focus = source
        elif event.type.startswith("object:text-changed:insert") and role == "canvas":
            self.inserted.append(str(event.any_data))
        elif event.type == "object:property-change:accessible-name":
            self.names.append((role, name))

    @property
    def focused(self):
        """(role, name) of the control with the focus, read now: a name may
        change while the focus stays (the move button's)."""
        if self._focus is None:
            return None
        try:
            return (role_of(self._focus), self._focus.name)
        except Exception:
            return None

    def pump(self, seconds=0.0, until=None):
        context = GLib.MainContext.default()
        end = time.monotonic() + seconds
        while True:
            while context.iteration(False):
                pass
            if until is not None and until():
                return True
            if time.monotonic() >= end:
                return until is None
            time.sleep(0.01)


def find_application(name):
    end = time.monotonic() + TIMEOUT
    while time.monotonic() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name and app.childCount > 0:
                return app
        time.sleep(0.1)
    raise Failure("the program did not appear on the accessibility bus")


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(root, role, name):
    for node in descendants(root):
        if role_of(node) == role and node.name == name:
            return node
    raise Failure("no %s %r on the bus" % (role, name))


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def tree(node, depth=0, lines=None):
    """Names and roles of every object that shows, as the bus gives them."""
    lines = [] if lines is None else lines
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None or not showing(child):
            continue
        role, name = role_of(child), child.name
        if role in ("filler", "scroll bar") and not name:
            continue  # the memos' hidden scroll bars and their fillers
        line = "  " * depth + "%s %r" % (role, name)
        if child.description:
            line += " (%s)" % child.description
        lines.append(line)
        tree(child, depth + 1, lines)
    return lines


def board_text(board):
    text = board.queryText()
    return text.getText(0, text.characterCount)


def key(bus, name):
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
    bus.pump(0.05)


def tab_to(bus, role, accept, limit=40):
    """Tab until the bus says the focus is on a control of role whose name
    accept takes."""
    for _ in range(limit):
        if bus.focused and bus.focused[0] == role and accept(bus.focused[1]):
            return
        before = bus.focused
        key(bus, "Tab")
        bus.pump(2.0, until=lambda: bus.focused != before)
    raise Failure("Tab never reached a %s (last: %r)" % (role, bus.focused))


def tab_to_name(bus, role, name):
    tab_to(bus, role, lambda found: found == name)


def wait_inserted(bus, text):
    if not bus.pump(TIMEOUT, until=lambda: any(text in t for t in bus.inserted)):
        raise Failure("no text-changed event with %r; the board told %r" % (text, bus.inserted))


def counts(board):
    rows = {}
    for line in board_text(board).split("\n"):
        for row in (1, 2, 3):
            caption = "%d ряд: " % row
            if line.startswith(caption):
                rows[row] = int(line[len(caption):])
    return rows


def good_move(rows):
    total = rows[1] ^ rows[2] ^ rows[3]
    for row in (1, 2, 3):
        if total and (rows[row] ^ total) < rows[row]:
            return row, rows[row] - (rows[row] ^ total)
    for row in (1, 2, 3):
        if rows[row] > 0:
            return row, 1
    raise Failure("no chips on the board: %r" % (rows,))


def take(bus, row, number):
    tab_to_name(bus, "push button", "%d ряд" % row)
    key(bus, "space")
    tab_to_name(bus, "spin button", "Сколько берешь?")
    for digit in str(number):
        key(bus, digit)  # Tab selected what the box held
    key(bus, "Return")


def main():
    folder = tempfile.mkdtemp()
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    env.pop("DBUS_SESSION_BUS_ADDRESS_DISABLED", None)
    process = subprocess.Popen([PROGRAM], cwd=folder, env=env)
    try:
        bus = Bus()
        app = find_application("zufra")
        frame = find(app, "frame", " Зуфра")
        board = find(frame, "canvas", "игровое поле")
        print("The tree at start (showing objects):")
        print("\n".join(tree(app)))

        # Without a window manager the window takes the keyboard when told.
        subprocess.run(["xdotool", "search", "--sync", "--pid", str(process.pid), "--name",
                        "Зуфра", "windowfocus", "--sync"], check=True,
                       stdout=subprocess.DEVNULL)
        bus.pump(0.5)
        if board_text(board) != "":
            raise Failure("the board reads %r before a game" % board_text(board))

        # 1. A game starts by keys; the board reads the counts.
        tab_to_name(bus, "push button", "игра")
        key(bus, "space")
        wait_inserted(bus, "1 ряд: 4\n2 ряд: 5\n3 ряд: 6")
        if not board_text(board).startswith("1 ряд: 4\n2 ряд: 5\n3 ряд: 6\n"):
            raise Failure("the board reads %r" % board_text(board))
        if counts(board) != {1: 4, 2: 5, 3: 6}:
            raise Failure("counts read %r" % counts(board))

        # 2. A refused number: the row message arrives while the focus stays
        # in the take box.
        take(bus, 1, 9)
        wait_inserted(bus, "В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ")
        if bus.focused != ("spin button", "Сколько берешь?"):
            raise Failure("the focus moved to %r" % (bus.focused,))
        row1 = find(frame, "push button", "1 ряд")
        if not row1.getState().contains(pyatspi.STATE_CHECKED) or "выбран" not in row1.description:
            raise Failure("the chosen row is not marked: %r" % row1.description)
        print("\nThe tree during a game (showing objects):")
        print("\n".join(tree(app)))

        # 3. The whole game by keys, the focus followed through the bus.
        for _ in range(30):
            if any("ВЫИГРАЛИ" in t or "ПРОИГРАЛИ" in t for t in bus.inserted):
                break
            if bus.focused == ("push button", "БЕРЕТ КОМПЬЮТЕР"):
                key(bus, "space")
                bus.pump(TIMEOUT, until=lambda: bus.focused != ("push button", "БЕРЕТ КОМПЬЮТЕР"))
                continue
            row, number = good_move(counts(board))
            take(bus, row, number)
            tab_to(bus, "push button", lambda name: "БЕРЕТ" in name)
            key(bus, "space")
            bus.pump(1.0, until=lambda: bus.focused == ("push button", "БЕРЕТ КОМПЬЮТЕР") or
                     any("ВЫИГРАЛИ" in t for t in bus.inserted))
        wait_inserted(bus, "ВЫ ВЫИГРАЛИ!!!")
        if counts(board) != {1: 0, 2: 0, 3: 0}:
            raise Failure("the board reads %r after the win" % board_text(board))
        print("\nThe board at the end:\n" + board_text(board))
        print("\nInserted into the board, in order:")
        for text in bus.inserted:
            print("  %r" % text)
        print("\nall checks passed")
        return 0
    except Failure as failure:
        print("FAIL: %s" % failure)
        return 1
    finally:
        process.terminate()
        process.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(main())
