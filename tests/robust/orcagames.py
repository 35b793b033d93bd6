"""Whole games played by keys while Orca, the screen reader, listens.

Run by orca.sh inside a private session with the X server, a window manager
and the accessibility bus up. Starts Orca with its debug file line-buffered,
then the program, and plays by keys (xdotool) as a blind player does: against
the computer won, against the computer lost, and two players. What is checked
is what Orca says, read from its own log (its SPEECH OUTPUT lines), unprompted:
no flat review and no "where am I" key is ever pressed. Which control has the
focus is learnt from the bus: to know where the keys go, and that each step
pressed by a key leads the focus on to the next one (a chosen row to the take
box, "Брать" pressed on itself to the move button, a move to the next
player's step, a panel's closing back to its opener), so that no Tab is needed
there. Enter in the take box presses "Брать" and leaves the focus in the box.
A move is: Space on the row, the digits, Tab to "Брать", Space, Space.

Usage: orcagames.py PROGRAM HOME [TRANSCRIPT_FOLDER]
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

PROGRAM = os.path.abspath(sys.argv[1])
HOME = sys.argv[2]
TRANSCRIPTS = sys.argv[3] if len(sys.argv) > 3 else ""
TIMEOUT = 15.0

# Orca writes its debug file block-buffered; opened through this it is
# written line by line, so the test can follow it. And Orca refuses to start
# while any other Orca of the same user runs, on any display: this one looks
# only for Orcas in its own session, which the test gives it.
LINE_BUFFERED_ORCA = r'''
import builtins, runpy, subprocess, sys
sys.path = [p for p in sys.path if p not in ("", ".")]
target = sys.argv[1]
real_open = builtins.open
def line_open(file, mode="r", buffering=-1, *args, **kwargs):
    if file == target and "w" in mode:
        buffering = 1
    return real_open(file, mode, buffering, *args, **kwargs)
builtins.open = line_open
class SessionPopen(subprocess.Popen):
    def __init__(self, args, *rest, **kwargs):
        if isinstance(args, str) and args.startswith("pgrep ") and "-x orca" in args:
            args += " -s 0"
        super().__init__(args, *rest, **kwargs)
subprocess.Popen = SessionPopen
sys.argv = ["/usr/bin/orca", "--debug-file=" + target, "-u", sys.argv[2]]
runpy.run_path("/usr/bin/orca", run_name="__main__")
'''

# The text, then the voice: Orca 43 writes a flat dictionary, Orca 48 a
# nested one.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*(\{.*\})?\s*$")
# What Orca says as it echoes a key.
KEY_ECHO = re.compile(r"^(tab|space|return|left shift|shift|\d|down|up) ?$", re.I)


# Roles by their number: AT-SPI's names for them differ between releases
# ("push button" in 2.46, "button" in 2.56).
ROLES = {
    pyatspi.ROLE_PUSH_BUTTON: "push button",
    pyatspi.ROLE_RADIO_BUTTON: "radio button",
    pyatspi.ROLE_SPIN_BUTTON: "spin button",
    pyatspi.ROLE_TEXT: "text",
    pyatspi.ROLE_FRAME: "frame",
    pyatspi.ROLE_CANVAS: "canvas",
}


class Failure(Exception):
    pass


# The events by which the program announces, as Orca takes them up: an
# announcement (Qt 6.8, Orca 48), or a notification that becomes showing
# (Qt 6.4, Orca 43).
ANNOUNCING = re.compile(r"EVENT MANAGER: Dequeued object:announcement|"
                        r"OBJECT EVENT: object:state-changed:showing \(1, 0, \[notification")


class Speech:
    """Orca's utterances, read from its debug file as it writes them."""

    def __init__(self, path):
        self.path = path
        self.lines = []  # of the debug file
        self.said = []  # every SPEECH OUTPUT, in order

    def _load(self):
        with open(self.path, encoding="utf-8", errors="replace") as log:
            self.lines = log.readlines()

    def read(self):
        self._load()
        self.said = [m.group(1) for m in map(SPEECH.search, self.lines) if m]
        return self.said

    def mark(self):
        self._load()
        return len(self.lines)

    def since(self, mark):
        self._load()
        return [m.group(1) for m in map(SPEECH.search, self.lines[mark:]) if m]

    def announcements_since(self, mark):
        self._load()
        return [line.strip() for line in self.lines[mark:] if ANNOUNCING.search(line)]


class Bus:
    """Where the focus is, as the bus tells it."""

    def __init__(self):
        self._focus = None
        pyatspi.Registry.registerEventListener(self._event, "object:state-changed:focused")

    def _event(self, event):
        if event.detail1 == 1 and event.source is not None:
            self._focus = event.source

    @property
    def focused(self):
        if self._focus is None:
            return None
        try:
            return (ROLES.get(self._focus.getRole(), ""), self._focus.name)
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
            time.sleep(0.02)


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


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


def find(root, role, name):
    for node in descendants(root):
        if ROLES.get(node.getRole()) == role and node.name == name:
            return node
    raise Failure("no %s %r on the bus" % (role, name))


class Player:
    """Keys as a blind player presses them, and what Orca said after each."""

    def __init__(self, bus, speech, board):
        self.bus = bus
        self.speech = speech
        self.board = board
        self.heard = []  # (what was done, what the program announced)

    def key(self, name):
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
        self.bus.pump(0.05)

    def tab_to(self, role, accept, limit=45):
        for _ in range(limit):
            if self.bus.focused and self.bus.focused[0] == role and accept(self.bus.focused[1]):
                return
            before = self.bus.focused
            mark = self.speech.mark()
            self.key("Tab")
            self.bus.pump(2.0, until=lambda: self.bus.focused != before)
            # Orca drops a focus it is too late for; waiting for it to speak
            # keeps the transcript what a player at this pace hears.
            focused = self.bus.focused
            if focused and focused[1]:
                self.bus.pump(3.0, until=lambda: any(focused[1] in line
                                                     for line in self.speech.since(mark)))
        raise Failure("Tab never reached a %s (last: %r)" % (role, self.bus.focused))

    def tab_to_name(self, role, name):
        self.tab_to(role, lambda found: found == name)

    def focus_on(self, what, role, accept):
        """A step pressed by a key has led the focus on, with no Tab: it must
        be on a control of role whose name passes."""
        def there():
            return (self.bus.focused is not None and self.bus.focused[0] == role
                    and accept(self.bus.focused[1]))
        if not self.bus.pump(3.0, until=there):
            raise Failure("%s: the focus is on %r, not on a %s" % (what, self.bus.focused, role))

    def focus_on_name(self, what, role, name):
        self.focus_on(what, role, lambda found: found == name)

    def act(self, what, keys, expect):
        """Presses keys and waits until Orca has said every text of expect in
        one utterance; returns it. Whatever more the program announces for the
        same change would come as a second utterance: there must be none."""
        mark = self.speech.mark()
        for name in keys:
            self.key(name)
        found = None

        def said():
            nonlocal found
            for line in self.speech.since(mark):
                if all(text in line for text in expect):
                    found = line
                    return True
            return False

        if not self.bus.pump(TIMEOUT, until=said):
            raise Failure("%s: Orca never said %r; it said %r" % (what, expect,
                                                                   self.speech.since(mark)))
        self.bus.pump(0.6)  # a burst would follow at once
        announced = self.speech.announcements_since(mark)
        if len(announced) != 1:
            raise Failure("%s: one change, %d announcements: %r" % (what, len(announced),
                                                                    announced))
        self.heard.append((what, found))
        return found

    def board_rows(self):
        text = self.board.queryText()
        rows = {}
        for line in text.getText(0, text.characterCount).split("\n"):
            for row in (1, 2, 3):
                caption = "%d ряд: " % row
                if line.startswith(caption):
                    rows[row] = int(line[len(caption):])
        return rows

    def choose_row(self, row):
        """The row's button, then the take box, where the choice leads."""
        self.tab_to_name("push button", "%d ряд" % row)
        button = find(self.board, "push button", "%d ряд" % row)
        said = None
        if button.getState().contains(pyatspi.STATE_CHECKED):
            self.key("space")  # chosen already: nothing changes, nothing is said
        else:
            said = self.act("row %d chosen" % row, ["space"], ["выбран %d ряд" % row])
        self.focus_on_name("row %d chosen" % row, "spin button", "Сколько берешь?")
        return said

    def type_take(self, number, expect, enter=False):
        """The digits replace what the take box selected; then Enter, which
        presses "Брать" and keeps the focus in the box, or Tab and Space on
        "Брать" itself, which leads on to the move button."""
        keys = list(str(number)) + (["Return"] if enter else ["Tab", "space"])
        said = self.act("take %d" % number, keys, expect)
        if enter:
            self.focus_on_name("take %d by Enter" % number, "spin button", "Сколько берешь?")
        return said

    def confirm(self, expect):
        # "Брать" has led to the move button.
        self.focus_on("taken", "push button", lambda name: name.startswith("БЕРЕТ"))
        return self.act("move confirmed", ["space"], expect)

    def counts(self, values):
        """The chip-count panel by keys."""
        self.tab_to_name("push button", "количество фишек")
        self.key("space")
        for row, value in zip((1, 2, 3), values):
            self.tab_to_name("text", "фишек в %d ряду" % row)
            for digit in str(value):
                self.key(digit)
        self.tab_to_name("push button", "ОК")
        self.key("space")
        self.focus_on_name("counts given", "push button", "количество фишек")


def counted(count):
    last_two, last = count % 100, count % 10
    if 11 <= last_two <= 14:
        return "%d фишек" % count
    if last == 1:
        return "%d фишка" % count
    if 2 <= last <= 4:
        return "%d фишки" % count
    return "%d фишек" % count


def good_move(rows):
    total = rows[1] ^ rows[2] ^ rows[3]
    for row in (1, 2, 3):
        if total and (rows[row] ^ total) < rows[row]:
            return row, rows[row] - (rows[row] ^ total)
    return poor_move(rows)


def poor_move(rows):
    for row in (1, 2, 3):
        if rows[row] > 0:
            return row, 1
    raise Failure("no chips on the board: %r" % (rows,))


def first_row_with_chips(rows):
    return "%d ряд" % min(row for row in (1, 2, 3) if rows[row] > 0)


def human_move(player, choose, turn_after, caption_after, result):
    """One move by keys; Orca must say the row with its new count, and the
    next turn with the move button's new caption, or the result."""
    rows = player.board_rows()
    row, number = choose(rows)
    player.choose_row(row)
    player.type_take(number, ["кнопка БЕРЕТ"])
    left = rows[row] - number
    heard_row = "%d ряд: %s" % (row, counted(left))
    if sum(rows.values()) == number:
        return player.confirm([heard_row, result])
    expect = [heard_row, turn_after]
    if caption_after:
        expect.append("кнопка " + caption_after)
    return player.confirm(expect)


def play_against_computer(player, choose, result, computer_first=False):
    for _ in range(40):
        if not computer_first:
            line = human_move(player, choose, "Нажми за компьютера", "БЕРЕТ КОМПЬЮТЕР",
                              "ВЫ ВЫИГРАЛИ")
            if "ВЫ ВЫИГРАЛИ" in line:
                break
        computer_first = False
        rows = player.board_rows()
        # The move button, now for the computer, keeps the focus, or the
        # game's start led there.
        player.focus_on_name("the computer to move", "push button", "БЕРЕТ КОМПЬЮТЕР")
        said = player.act("computer's move", ["space"], ["Компьютер взял"])
        after = player.board_rows()
        taken = [(row, rows[row] - after[row]) for row in (1, 2, 3) if after[row] != rows[row]]
        if len(taken) != 1:
            raise Failure("the computer's move changed %r" % (taken,))
        row, number = taken[0]
        words = "Компьютер взял %s из %d ряда" % (counted(number).replace("фишка", "фишку"), row)
        if words not in said:
            raise Failure("the computer took %d from row %d, Orca said %r" % (number, row, said))
        for r in (1, 2, 3):
            if "%d ряд: %s" % (r, counted(after[r])) not in said:
                raise Failure("the count of row %d missing in %r" % (r, said))
        if sum(after.values()) == 0:
            if "ВЫ ПРОИГРАЛИ" not in said:
                raise Failure("the computer won, Orca said %r" % said)
            break
        if "Думает игрок" not in said or "Из какого ряда берешь?" not in said:
            raise Failure("after the computer's move no turn or prompt: %r" % said)
        # The player's move starts from the first row with chips.
        player.focus_on_name("the computer's move", "push button", first_row_with_chips(after))
    else:
        raise Failure("no end")
    # After the result, a new game.
    player.focus_on_name(result, "push button", "игра")
    if not any(result in line for _, line in player.heard):
        raise Failure("no %r heard" % result)


def transcript(player, speech, mark, name):
    lines = speech.since(mark)
    if TRANSCRIPTS:
        os.makedirs(TRANSCRIPTS, exist_ok=True)
        with open(os.path.join(TRANSCRIPTS, name), "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")
    return lines


def main():
    log = os.path.join(HOME, "orca-debug.out")
    prefs = os.path.join(HOME, "orca-prefs")
    os.makedirs(prefs, exist_ok=True)
    open(log, "w").close()
    orca = subprocess.Popen(["/usr/bin/python3", "-c", LINE_BUFFERED_ORCA, log, prefs],
                            start_new_session=True, cwd=HOME,
                            stdout=subprocess.DEVNULL, stderr=open(os.path.join(HOME, "orca.err"), "w"))
    process = None
    speech = Speech(log)
    try:
        bus = Bus()
        if not bus.pump(TIMEOUT * 2, until=lambda: speech.read()):
            raise Failure("Orca did not start")
        folder = tempfile.mkdtemp(dir=HOME)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        process = subprocess.Popen([PROGRAM], cwd=folder, env=env)
        app = find_application("zufra")
        frame = find(app, "frame", " Зуфра")
        board = find(frame, "canvas", "игровое поле")
        # The window manager gives the new window the focus; Orca says so.
        if not bus.pump(TIMEOUT, until=lambda: any("Зуфра" in s for s in speech.read())):
            raise Failure("Orca never presented the window: %r" % speech.said)
        player = Player(bus, speech, board)

        # 1. Against the computer, the player first, on 4, 5, 6; won.
        start = speech.mark()
        player.tab_to_name("push button", "игра")
        player.act("game start", ["space"],
                   ["1 ряд: 4 фишки", "2 ряд: 5 фишек", "3 ряд: 6 фишек", "Думает игрок",
                    "Из какого ряда берешь?"])
        player.focus_on_name("game start", "push button", "1 ряд")
        player.choose_row(1)
        player.type_take(9, ["В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ"], enter=True)
        play_against_computer(player, good_move, "ВЫ ВЫИГРАЛИ")
        won = transcript(player, speech, start, "won-against-computer.txt")
        player.tab_to_name("push button", "2 ряд")
        player.act("empty row", ["space"], ["В ЭТОМ РЯДУ ФИШЕК НЕТ"])

        # 2. Against the computer again, which moves first now, as the loser
        # of the game before; lost.
        player.counts((4, 5, 6))
        start = speech.mark()
        player.tab_to_name("push button", "игра")
        player.act("game start", ["space"], ["1 ряд: 4 фишки", "Нажми за компьютера",
                                             "кнопка БЕРЕТ КОМПЬЮТЕР"])
        play_against_computer(player, poor_move, "ВЫ ПРОИГРАЛИ", computer_first=True)
        transcript(player, speech, start, "lost-against-computer.txt")

        # 3. Two players, the first to move; the first wins.
        player.tab_to_name("push button", "режим игры")
        player.key("space")
        player.tab_to_name("radio button", "Два игрока")
        player.key("space")
        player.tab_to_name("radio button", "1 Игрок")
        player.key("space")
        player.tab_to_name("push button", "OK")
        player.key("space")
        player.tab_to_name("push button", "Закрыть")
        player.key("space")
        player.focus_on_name("mode panel closed", "push button", "режим игры")
        player.counts((3, 5, 7))
        start = speech.mark()
        player.tab_to_name("push button", "игра")
        player.act("two-player start", ["space"], ["1 ряд: 3 фишки", "Думает 1 игрок",
                                                   "! Из какого ряда берешь?"])
        turns = ["Думает второй игрок", "Думает первый игрок"]
        for move in range(40):
            # Each move, and the start, lead to the first row with chips.
            player.focus_on_name("a player to move", "push button",
                                 first_row_with_chips(player.board_rows()))
            line = human_move(player, good_move, turns[move % 2], "", "ВЫИГРАЛ")
            if "ВЫИГРАЛ" in line:
                if "ВЫИГРАЛ 1 ИГРОК" not in line:
                    raise Failure("the first player won, Orca said %r" % line)
                break
        else:
            raise Failure("the two-player game did not end")
        player.focus_on_name("the win", "push button", "игра")
        transcript(player, speech, start, "two-players.txt")

        print("Orca said, in the game won against the computer:")
        for line in won:
            print("  " + line)
        print("\nall checks passed")
        return 0
    except Failure as failure:
        print("FAIL: %s" % failure)
        print("Orca's last utterances:")
        for line in speech.read()[-30:]:
            print("  " + line)
        with open(os.path.join(HOME, "orca.err"), errors="replace") as err:
            print("Orca's errors:\n" + "".join(err.readlines()[-20:]))
        return 1
    finally:
        if process is not None:
            process.terminate()
            process.wait(timeout=10)
        orca.terminate()
        try:
            orca.wait(timeout=10)
        except subprocess.TimeoutExpired:
            orca.kill()
        if TRANSCRIPTS:
            os.makedirs(TRANSCRIPTS, exist_ok=True)
            shutil.copy(log, os.path.join(TRANSCRIPTS, "orca-debug.out"))


if __name__ == "__main__":
    sys.exit(main())
