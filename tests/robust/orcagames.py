"""Whole games played by keys while Orca, the screen reader, listens.

Run by orca.sh inside a private session with the X server, a window manager
and the accessibility bus up. Starts Orca with its debug file line-buffered,
then the program, and plays by keys (xdotool) as a blind player does: against
the computer won, against the computer begun and won (a position is learned),
against the computer lost, and two players in a game that
first goes through every panel, meets an error box and an erased board (the
table HEARD says what must be heard there), after a start that tells of a
damaged position record. The table TOLD says, for each thing the program
tells, what Orca must say and show on a braille line in the log of the step
that tells it. What is checked is what Orca
says, read from its own log (its SPEECH OUTPUT lines), unprompted: no flat
review and no "where am I" key is pressed (at the end, "say all" reads on
from a row button, and flat review reads the window); that each announcement
reaches braille (its BRAILLE LINE), the news first; and that nothing is said
twice and no stray selection word or lone "0" is heard. Which control has the
focus is learnt from the bus: to know where the keys go, and that each step
pressed by a key leads the focus on to the next one (a chosen row to the take
box, "Брать" pressed on itself to the move button, a move to the next
player's step, a panel to its first control, a panel's closing back to its
opener), so that no Tab is needed there. Enter in the take box presses "Брать"
and leaves the focus in the box. A move is: Space on the row, the digits, Tab
to "Брать", Space, Space.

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
# nested one, in a list as it reads on or reviews.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*(\[?\{.*\}\]?)?\s*$")
BRAILLE = re.compile(r"BRAILLE LINE:\s+'(.*)'\s*$")
# What the braille display shows of a line: Orca 43's lines within the board
# run over several lines of the log.
VISIBLE = re.compile(r"VISIBLE:\s+'(.*)'(, cursor=\d+)?\s*$")
# What a BackSpace must never make heard: a number for an emptied box.
# (Orca's words for the number a Tab selects in an edit box, "selected" as the
# focus comes and "Text unselected" as a digit replaces it, are Orca's own
# reading of that selection, which the program shows to everyone.)
STRAY_AT_BACKSPACE = re.compile(r"^\d+\.?$")
# What Orca says as it echoes a key, which the check for doubles leaves out.
KEY_ECHO = re.compile(r"^(tab|space|return|left shift|shift|backspace|\d|down|up) ?$", re.I)
# Role words that Orca adds to a name.
ROLE_WORDS = re.compile(r"\s*\b(push button|button|panel|filler|tool bar|radio button|text|"
                        r"spin button|canvas|image|frame|not selected)\b\.?", re.I)


# Roles by their number: AT-SPI's names for them differ between releases
# ("push button" in 2.46, "button" in 2.56).
ROLES = {
    pyatspi.ROLE_PUSH_BUTTON: "push button",
    pyatspi.ROLE_RADIO_BUTTON: "radio button",
    pyatspi.ROLE_SPIN_BUTTON: "spin button",
    pyatspi.ROLE_TEXT: "text",
    pyatspi.ROLE_FRAME: "frame",
    pyatspi.ROLE_CANVAS: "canvas",
    # The board with Qt 6.4: Orca 43 brailles a canvas by its whole text
    # before each line within it, an image by its name.
    pyatspi.ROLE_IMAGE: "image",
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

    def braille_since(self, mark):
        self._load()
        return [m.group(1) for m in map(BRAILLE.search, self.lines[mark:]) if m]


def plain(utterance):
    """An utterance without the role words and the full stop."""
    return ROLE_WORDS.sub("", utterance).strip(" .")


# A container Orca names as the context of the focus.
CONTEXT = re.compile(r"\b(canvas|image|panel|frame|tool bar)\.?$")


def check_said_once(what, lines):
    """Nothing said twice in a row. (Orca 48 names the board twice as the
    context of the take box when the focus comes back to it from a box: its
    own way with a spin button's ancestors, which the check leaves alone.)"""
    spoken = [line for line in lines if not KEY_ECHO.match(line.strip())]
    for first, second in zip(spoken, spoken[1:]):
        if CONTEXT.search(first.strip()):
            continue
        if plain(first) and plain(first) == plain(second):
            raise Failure("%s: said twice: %r, %r" % (what, first, second))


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



def named(found, name):
    """The name, or, with Qt 6.4, a row button's name with its count after it,
    which Orca 43 needs there to say and braille the count."""
    return found == name or (found or "").startswith(name + ", ")

def find(root, role, name):
    for node in descendants(root):
        if ROLES.get(node.getRole()) == role and named(node.name, name):
            return node
    raise Failure("no %s %r on the bus" % (role, name))


def find_board(frame):
    for node in descendants(frame):
        if ROLES.get(node.getRole()) in ("canvas", "image") and node.name == "игровое поле":
            return node
    raise Failure("no board on the bus")


class Player:
    """Keys as a blind player presses them, and what Orca said after each."""

    def __init__(self, bus, speech, app, board):
        self.bus = bus
        self.speech = speech
        self.app = app
        self.board = board
        self.heard = []  # (what was done, what the program announced)
        self.spans = {}  # what was done: the lines of Orca's log it took, from, to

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
        self.tab_to(role, lambda found: named(found, name))

    def focus_on(self, what, role, accept):
        """A step pressed by a key has led the focus on, with no Tab: it must
        be on a control of role whose name passes."""
        def there():
            return (self.bus.focused is not None and self.bus.focused[0] == role
                    and accept(self.bus.focused[1]))
        if not self.bus.pump(3.0, until=there):
            raise Failure("%s: the focus is on %r, not on a %s" % (what, self.bus.focused, role))

    def focus_on_name(self, what, role, name):
        self.focus_on(what, role, lambda found: named(found, name))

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
        # Braille shows the announcement from its start: the first words are
        # the news.
        if not any(line.startswith(found.strip()[:32]) and all(text in line for text in expect)
                   for line in self.speech.braille_since(mark)):
            raise Failure("%s: no braille line holds %r; braille: %r" % (
                what, found, self.speech.braille_since(mark)))
        lines = self.speech.since(mark)
        check_said_once(what, lines)
        # What the announcement says, Orca says nowhere else meanwhile.
        for sentence in found.split(". "):
            words = sentence.replace("кнопка ", "").replace("Фокус: ", "").strip(" .")
            if words and any(words in plain(line) for line in lines if line != found
                             and not KEY_ECHO.match(line.strip())):
                raise Failure("%s: %r said twice in %r" % (what, words, lines))
        self.heard.append((what, found))
        self.spans[what] = (mark, self.speech.mark())
        return found

    def hear(self, what, tab, keys, announced=None, heard=(), box=False):
        """Tabs to tab, if given, then presses keys (Return answers a box
        they open when box is set); Orca must make one announcement holding
        every text of announced, if given, and say every text of heard
        somewhere, all unprompted."""
        mark = self.speech.mark()
        if tab:
            self.tab_to_name(*tab)
        if box:
            boxes_before = self.boxes()
            for name in keys:
                self.key(name)
            if not self.bus.pump(TIMEOUT, until=lambda: self.boxes() > boxes_before):
                raise Failure("%s: no box showed" % what)
            self.bus.pump(3.0, until=lambda: any(t in line for t in heard
                                                 for line in self.speech.since(mark)))
            keys = ["Return"]
        if announced:
            self.act(what, keys, announced)
        else:
            for name in keys:
                self.key(name)
        if not self.bus.pump(TIMEOUT, until=lambda: all(
                any(text in line for line in self.speech.since(mark)) for text in heard)):
            raise Failure("%s: Orca never said %r; it said %r" % (what, heard,
                                                                   self.speech.since(mark)))
        self.bus.pump(0.3)
        self.spans[what] = (mark, self.speech.mark())
        lines = self.speech.since(mark)
        check_said_once(what, lines)
        if "BackSpace" in keys:
            stray = [line for line in lines if STRAY_AT_BACKSPACE.match(line.strip())]
            if stray:
                raise Failure("%s: %r heard in %r" % (what, stray, lines))

    def boxes(self):
        """The dialogs and alerts that show."""
        try:
            return sum(1 for i in range(self.app.childCount)
                       if (node := self.app.getChildAtIndex(i)) is not None
                       and node.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)
                       and node.getState().contains(pyatspi.STATE_SHOWING))
        except Exception:
            return 0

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

    def type_take(self, number, expect=None, enter=False):
        """The digits replace what the take box selected; then Enter, which
        presses "Брать" and keeps the focus in the box, or Tab and Space on
        "Брать" itself, which leads on to the move button: Orca names it, and
        nothing is announced."""
        keys = list(str(number)) + (["Return"] if enter else ["Tab", "space"])
        if enter:
            said = self.act("take %d" % number, keys, expect)
            self.focus_on_name("take %d by Enter" % number, "spin button", "Сколько берешь?")
            return said
        mark = self.speech.mark()
        # One key at a time, each once Orca has echoed it: sent in one burst,
        # a loaded machine let the Space come before the Tab was handled.
        def echoes():
            return sum(1 for line in self.speech.since(mark) if KEY_ECHO.match(line.strip()))
        for name in keys:
            heard = echoes()
            self.key(name)
            self.bus.pump(TIMEOUT, until=lambda: echoes() > heard)
        self.focus_on("take %d" % number, "push button", lambda name: name.startswith("БЕРЕТ"))
        caption = self.bus.focused[1]
        if not self.bus.pump(TIMEOUT, until=lambda: any(caption in line
                                                        for line in self.speech.since(mark))):
            raise Failure("take %d: the move button not heard: %r" % (number,
                                                                       self.speech.since(mark)))
        self.bus.pump(0.6)
        if self.speech.announcements_since(mark):
            raise Failure("take %d: announced %r" % (number, self.speech.announcements_since(mark)))
        said = self.speech.since(mark)
        check_said_once("take %d" % number, said)
        # The focus goes from "Брать" straight to the move button.
        stray = [line for line in after_keys(said) if line.strip().startswith("Брать")]
        if stray:
            raise Failure("take %d: %r said on the way to the move button" % (number, stray))
        return None

    def braille_settles(self, what, mark, texts, seconds=8.0):
        """Once an announcement has flashed on the braille line, the line
        shows the focused control again, as it is now: the last braille line
        holds every text."""
        def shown():
            lines = self.speech.braille_since(mark)
            return bool(lines) and all(text in lines[-1] for text in texts)
        if not self.bus.pump(seconds, until=shown):
            raise Failure("%s: the braille line stays %r" % (what,
                                                            self.speech.braille_since(mark)[-1:]))
        self.spans[what] = (mark, self.speech.mark())

    def confirm(self, expect):
        # The move button has the focus when "Брать" led there; after Enter
        # it is the next Tab stop.
        self.tab_to("push button", lambda name: name.startswith("БЕРЕТ"))
        return self.act("move confirmed", ["space"], expect)

    def counts(self, values):
        """The chip-count panel by keys."""
        self.tab_to_name("push button", "количество фишек")
        self.key("space")
        self.focus_on_name("counts asked", "text", "фишек в 1 ряду")
        for row, value in zip((1, 2, 3), values):
            self.tab_to_name("text", "фишек в %d ряду" % row)
            for digit in str(value):
                self.key(digit)
        self.tab_to_name("push button", "ОК")
        self.act("counts given", ["space"], ["Панель количество фишек закрыта"])
        self.focus_on_name("counts given", "push button", "количество фишек")


# What must be heard as a game of two players is set up by keys through every
# panel, meets an error and an erased board. Each step: what it is, the
# control Tab goes to first (none: the focus is there), the keys, the texts of
# the one announcement it makes (none: no announcement is asked for), what
# Orca must say besides, whether a box opens (Return answers it), and where
# the focus must be after it.
HEARD = [
    ("mode panel opened", ("push button", "режим игры"), ["space"],
     ["Выберите режим игры и право первого хода"], ["режим игры"], False,
     ("radio button", "Два игрока")),
    ("two players", None, ["space"], None, [], False, None),
    ("first mover with its name", ("radio button", "1 Игрок"), [], None, ["Тоу"], False, None),
    ("first mover chosen", None, ["space"], None, [], False, None),
    ("mode panel's OK", ("push button", "OK"), ["space"], ["Право первого хода: 1 Игрок, Тоу"],
     [], False, None),
    ("mode panel closed", ("push button", "Закрыть"), ["space"], ["Панель режим игры закрыта"],
     [], False, ("push button", "режим игры")),
    # The name box by its prompt; Orca 43 reads the selected default name
    # short by its last letter ("То selected").
    ("first name", ("push button", "регистрация"), ["space"], None, ["1 игрок введите имя"],
     False, ("text", "1 игрок введите имя")),
    ("second name", None, ["Return"], None, ["2 игрок введите имя"], False,
     ("text", "2 игрок введите имя")),
    ("names given", None, ["Return"], None, [], False, ("push button", "регистрация")),
    ("counts panel opened", ("push button", "количество фишек"), ["space"],
     ["Введите число фишек в каждом ряду"], ["количество фишек"], False,
     ("text", "фишек в 1 ряду")),
    ("row 1 counted", None, ["3"], None, [], False, None),
    ("row 2 counted", ("text", "фишек в 2 ряду"), ["5"], None, [], False, None),
    ("row 3 counted too few", ("text", "фишек в 3 ряду"), ["2"], None, [], False, None),
    ("counts refused", ("push button", "ОК"), ["space"],
     ["Очищено поле фишек в 3 ряду, фокус в нем"], ["введите числа так"], True,
     ("text", "фишек в 3 ряду")),
    # What the player typed after the box is erased again, and told so.
    ("row 3 counted zero", None, ["0"], None, [], False, None),
    ("counts refused again", ("push button", "ОК"), ["space"],
     ["Очищено поле фишек в 3 ряду, фокус в нем"], ["надо ввести число больше чем 0"], True,
     ("text", "фишек в 3 ряду")),
    ("row 3 counted", None, ["7"], None, [], False, None),
    ("counts accepted", ("push button", "ОК"), ["space"], ["Панель количество фишек закрыта"],
     [], False, ("push button", "количество фишек")),
    ("hint panel opened", ("push button", "подсказка"), ["space"],
     ["Таблица проигрышных позиций и отчет"], ["подсказка"], False,
     ("push button", "Закрыть")),
    ("restore asked", ("push button", "восстановить начальные параметры"), ["space"],
     ["Если хотите оставить только 8 проигрышных позиций", "нажмите на кнопку НЕТ"],
     ["Вы на самом деле хотите вернуть"], True, ("push button", "НЕТ")),
    ("restore declined", None, ["space"], ["Списки не изменены", "Вопрос о восстановлении закрыт"],
     [], False, ("push button", "восстановить начальные параметры")),
    ("restore asked again", ("push button", "восстановить начальные параметры"), ["space"],
     ["Если хотите оставить только 8 проигрышных позиций"], ["Вы на самом деле хотите вернуть"],
     True, ("push button", "НЕТ")),
    ("restore accepted", ("push button", "ДА"), ["space"],
     ["Восстановлены начальные списки: 8 проигрышных позиций", "Вопрос о восстановлении закрыт"],
     [], False, None),
    ("hint panel closed", ("push button", "Закрыть"), ["space"], ["Панель подсказка закрыта"],
     [], False, ("push button", "подсказка")),
    ("game started", ("push button", "игра"), ["space"],
     ["1 ряд: 3 фишки", "Думает 1 игрок", "! Из какого ряда берешь?"], [], False,
     ("push button", "1 ряд")),
    ("row chosen", None, ["space"], ["выбран 1 ряд"], [], False,
     ("spin button", "Сколько берешь?")),
    # The take box has selected its 1: the first BackSpace empties it, the
    # second finds nothing to take away.
    ("take box emptied", None, ["BackSpace", "BackSpace"], None, [], False, None),
    ("empty take", None, ["Return"], ["кнопка БЕРЕТ ПЕРВЫЙ ИГРОК"],
     ["is not a valid integer value"], True, ("spin button", "Сколько берешь?")),
    ("rows erased", ("push button", "БЕРЕТ ПЕРВЫЙ ИГРОК"), ["space"], ["Ряды стерты"],
     ["is not a valid integer value"], True, ("push button", "БЕРЕТ ПЕРВЫЙ ИГРОК")),
]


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


def human_move(player, choose, turn_after, caption_after, result, learned=None):
    """One move by keys; Orca must say the row with its new count, and the
    next turn with the move button's new caption, or the result, and the
    position learned, if any."""
    rows = player.board_rows()
    row, number = choose(rows)
    player.choose_row(row)
    player.type_take(number)
    left = rows[row] - number
    heard_row = "%d ряд: %s" % (row, counted(left))
    if sum(rows.values()) == number:
        return player.confirm([heard_row, result] + ([learned] if learned else []))
    mark = player.speech.mark()
    line = player.confirm([heard_row, turn_after])
    # The button's new caption, on the braille line once the news has
    # flashed there (the first time).
    if caption_after and "caption refreshed" not in player.spans:
        player.braille_settles("caption refreshed", mark, [caption_after, "button"])
    # The button keeps the focus: Orca 48 says its new caption itself, after
    # Orca 43 the announcement does.
    if caption_after and not any(caption_after in said for said in player.speech.since(mark)):
        raise Failure("the move button's caption %r not heard" % caption_after)
    return line


def play_against_computer(player, choose, result, computer_first=False, learned=None):
    for _ in range(40):
        if not computer_first:
            line = human_move(player, choose, "Нажми за компьютера", "БЕРЕТ КОМПЬЮТЕР",
                              "ВЫ ВЫИГРАЛИ", learned)
            if "ВЫ ВЫИГРАЛИ" in line:
                player.spans["game won"] = player.spans["move confirmed"]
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


# What each item must make Orca say in one utterance and show on one braille
# line (a BRAILLE LINE or the VISIBLE part of one), in the log of the step
# named: the step, the texts of the utterance, the texts of the braille line.
TOLD = [
    ("damaged record told", ["pozicia.txt испорчен: в строке 4 стоит «x»", "№9"],
     ["pozicia.txt испорчен"]),
    ("first Tab", ["игра"], ["игра"]),
    # The row button the game's start leads to, with its count.
    ("row button focused", ["1 ряд"], ["1 ряд", "4 фишки"]),
    # The take box the choice leads to, by its name.
    ("row 1 chosen", ["выбран 1 ряд"], ["Сколько берешь?"]),
    ("game started again", ["1 ряд: 4 фишки", "2 ряд: 5 фишек", "3 ряд: 6 фишек",
                            "Нажми за компьютера"],
     ["1 ряд: 4 фишки", "2 ряд: 5 фишек", "3 ряд: 6 фишек", "Нажми за компьютера"]),
    ("game won", ["ВЫ ВЫИГРАЛИ", "Записана проигрышная позиция №9: 0, 6, 6."],
     ["ВЫ ВЫИГРАЛИ", "Записана проигрышная позиция №9: 0, 6, 6."]),
    # The move button's new caption, said and, after the news, brailled.
    ("caption refreshed", ["БЕРЕТ КОМПЬЮТЕР"], ["БЕРЕТ КОМПЬЮТЕР", "button"]),
    ("counts refused", ["введите числа так"], ["введите числа так"]),
    ("counts refused again", ["Очищено поле фишек в 3 ряду, фокус в нем."],
     ["Очищено поле фишек в 3 ряду, фокус в нем."]),
    ("restore asked", ["Вы на самом деле хотите вернуть"], ["Вы на самом деле хотите вернуть"]),
    ("restore declined", ["Списки не изменены."], ["Списки не изменены."]),
    ("restore accepted", ["Восстановлены начальные списки: 8 проигрышных позиций."],
     ["Восстановлены начальные списки: 8 проигрышных позиций."]),
    ("empty take", ["is not a valid integer value"], ["is not a valid integer value"]),
]

# What a step must never make Orca say: a control the focus only passes
# through on its way, after the step's last key (Orca echoes it), or the
# window between two boxes, anywhere in the step (Orca 48 says a window that
# has come back before the echo of the key that brought it back). The step,
# what, where, and why.
NEVER_SAID = [
    ("second name", r"Зуфра frame", "anywhere", "the window between the two name boxes"),
    ("counts refused", r"^ОК (push )?button", "after keys",
     "the panel's ОК after the box, on the way to row 3"),
    ("counts refused again", r"^ОК (push )?button", "after keys",
     "the panel's ОК after the box, on the way to row 3"),
    ("restore accepted", r"^(игра|\d ряд) (push )?button", "after keys",
     "a control after ДА, on the way to the restore button"),
]


def after_keys(lines):
    """The utterances after the last key Orca echoed."""
    echoes = [i for i, line in enumerate(lines) if KEY_ECHO.match(line.strip())]
    return lines[echoes[-1] + 1:] if echoes else lines


def check_never_said(player):
    """Each row of NEVER_SAID in its step; and no braille line broken."""
    found = []
    for what, pattern, where, why in NEVER_SAID:
        if what not in player.spans:
            found.append("%s: the step never ran" % what)
            continue
        begin, end = player.spans[what]
        lines = [m.group(1) for m in map(SPEECH.search, player.speech.lines[begin:end]) if m]
        heard = after_keys(lines) if where == "after keys" else lines
        stray = [line for line in heard if re.search(pattern, line.strip())]
        if stray:
            found.append("%s: %s said: %r in %r" % (what, why, stray, lines))
    # A braille line within the board starts with the control's own words,
    # never with the board's text, whose lines would make it several.
    broken = [line.strip() for line in player.speech.lines
              if "BRAILLE LINE:" in line and not BRAILLE.search(line)]
    if broken:
        found.append("braille lines broken by line feeds: %r" % broken[:3])
    if found:
        raise Failure("\n".join(found))


def check_told(player):
    """Each row of TOLD, in the log of its step."""
    missing = []
    for what, said, shown in TOLD:
        if what not in player.spans:
            missing.append("%s: the step never ran" % what)
            continue
        begin, end = player.spans[what]
        lines = player.speech.lines[begin:end]
        spoken = [m.group(1) for m in map(SPEECH.search, lines) if m]
        braille = [m.group(1) for m in map(BRAILLE.search, lines) if m]
        braille += [m.group(1) for m in map(VISIBLE.search, lines) if m]
        if not any(all(text in line for text in said) for line in spoken):
            missing.append("%s: not said %r; said %r" % (what, said, spoken))
        if not any(all(text in line for text in shown) for line in braille):
            missing.append("%s: not brailled %r; braille %r" % (what, shown, braille))
    if missing:
        raise Failure("\n".join(missing))


def transcript(player, speech, mark, name):
    """What Orca said since mark; the transcript also holds each braille line
    that changed, marked "braille:"."""
    lines = speech.since(mark)
    if TRANSCRIPTS:
        both = []
        for line in speech.lines[mark:]:
            said, shown = SPEECH.search(line), BRAILLE.search(line)
            if said:
                both.append(said.group(1))
            elif shown and shown.group(1) and (not both or both[-1] != "braille: " + shown.group(1)):
                both.append("braille: " + shown.group(1))
        os.makedirs(TRANSCRIPTS, exist_ok=True)
        with open(os.path.join(TRANSCRIPTS, name), "w", encoding="utf-8") as out:
            out.write("\n".join(both) + "\n")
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
        # A record whose last line is no number: told at start, and the
        # numbering goes on after the table's highest position, 8.
        with open(os.path.join(folder, "pozicia.txt"), "wb") as record:
            record.write(b"8\r\n2\r\n4\r\nx\r\n")
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        first = speech.mark()
        process = subprocess.Popen([PROGRAM], cwd=folder, env=env)
        app = find_application("zufra")
        player = Player(bus, speech, app, None)
        if not bus.pump(TIMEOUT, until=lambda: player.boxes() > 0 and any(
                "pozicia.txt" in line for line in speech.since(first))):
            raise Failure("the damaged record was not told: %r" % speech.since(first))
        bus.pump(1.0)
        player.spans["damaged record told"] = (first, speech.mark())
        player.key("Return")
        frame = find(app, "frame", " Зуфра")
        board = find_board(frame)
        player.board = board
        # The window comes back with the focus; Orca says so.
        if not bus.pump(TIMEOUT, until=lambda: player.boxes() == 0 and any(
                "Зуфра" in s and "frame" in s for s in speech.since(first))):
            raise Failure("Orca never presented the window: %r" % speech.since(first))
        bus.pump(1.0)

        # 1. Against the computer, the player first, on 4, 5, 6; won.
        start = speech.mark()
        player.tab_to_name("push button", "игра")
        player.spans["first Tab"] = (start, speech.mark())
        transcript(player, speech, first, "start.txt")
        player.act("game start", ["space"],
                   ["1 ряд: 4 фишки", "2 ряд: 5 фишек", "3 ряд: 6 фишек", "Думает игрок",
                    "Из какого ряда берешь?"])
        player.focus_on_name("game start", "push button", "1 ряд")
        bus.pump(1.0)
        player.spans["row button focused"] = (player.spans["game start"][0], speech.mark())
        player.choose_row(1)
        player.type_take(9, ["В ЭТОМ РЯДУ СТОЛЬКО ФИШЕК НЕТ"], enter=True)
        play_against_computer(player, good_move, "ВЫ ВЫИГРАЛИ")
        won = transcript(player, speech, start, "won-against-computer.txt")
        player.tab_to_name("push button", "2 ряд")
        player.act("empty row", ["space"], ["В ЭТОМ РЯДУ ФИШЕК НЕТ"])

        # 2. The computer, as the loser, moves first on 0, 6, 6 and loses:
        # the position is learned as 9, and told.
        player.counts((0, 6, 6))
        start = speech.mark()
        player.tab_to_name("push button", "игра")
        player.act("game start", ["space"], ["1 ряд: 0 фишек", "Нажми за компьютера"])
        player.focus_on_name("game start", "push button", "БЕРЕТ КОМПЬЮТЕР")
        play_against_computer(player, good_move, "ВЫ ВЫИГРАЛИ", computer_first=True,
                              learned="Записана проигрышная позиция №9: 0, 6, 6")
        transcript(player, speech, start, "learned-against-computer.txt")

        # 3. Against the computer again, which moves first once more; the
        # game started anew on the same counts is told whole; lost.
        player.counts((4, 5, 6))
        start = speech.mark()
        player.tab_to_name("push button", "игра")
        # The focus goes to the move button, which Orca names itself.
        player.act("game start", ["space"], ["1 ряд: 4 фишки", "Нажми за компьютера"])
        player.focus_on_name("game start", "push button", "БЕРЕТ КОМПЬЮТЕР")
        player.tab_to_name("push button", "игра")
        player.act("game started again", ["space"], ["1 ряд: 4 фишки", "2 ряд: 5 фишек",
                                                     "3 ряд: 6 фишек", "Нажми за компьютера"])
        player.focus_on_name("game started again", "push button", "БЕРЕТ КОМПЬЮТЕР")
        play_against_computer(player, poor_move, "ВЫ ПРОИГРАЛИ", computer_first=True)
        transcript(player, speech, start, "lost-against-computer.txt")

        # 3. Two players, set up through every panel, the first to move; an
        # error and an erased board on the way; the first wins.
        start = speech.mark()
        for what, tab, keys, announced, heard, box, focus in HEARD:
            player.hear(what, tab, keys, announced, heard, box)
            if focus:
                player.focus_on_name(what, *focus)
        # The move made again, with a number: the rows come back.
        player.choose_row(1)
        player.key("1")
        player.tab_to_name("push button", "БЕРЕТ ПЕРВЫЙ ИГРОК")
        player.act("move after the erased board", ["space"],
                   ["1 ряд: 2 фишки", "2 ряд: 5 фишек", "3 ряд: 7 фишек", "Думает второй игрок"])
        turns = ["Думает второй игрок", "Думает первый игрок"]
        for move in range(1, 41):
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
        two = transcript(player, speech, start, "two-players.txt")

        # Reading on ("say all", the one review key pressed, at the end) from
        # a row button reads its row: Orca 43 says the button with its count,
        # Orca 48 reads on into the board's text.
        player.counts((3, 5, 7))
        player.tab_to_name("push button", "игра")
        player.act("game started to read on", ["space"], ["1 ряд: 3 фишки"])
        player.focus_on_name("game started to read on", "push button", "1 ряд")
        player.bus.pump(1.0)
        mark = speech.mark()
        player.key("KP_Add")
        # (Orca 48 reads the board line by line, each with its line feed:
        # the utterance runs over two lines of the log. On a loaded machine
        # it may log a line of SayAll only as what it hands the synthesizer,
        # marks between the words.)
        def row_read():
            speech.mark()
            for line in speech.lines[mark:]:
                said = re.sub(r"<[^>]*>", "", line)
                if (("SPEECH OUTPUT: '" in line or "SPEECH DISPATCHER: Speaking" in line)
                        and "1 ряд" in said and "3" in said):
                    return True
            return False
        if not bus.pump(TIMEOUT, until=row_read):
            raise Failure("reading on from a row button: %r" % speech.since(mark))
        transcript(player, speech, mark, "say-all-on-row-button.txt")
        # Flat review, line by line from the top of the window down, reaches
        # the labels that tell who plays and whose move it is, and every row
        # button.
        bus.pump(2.0)
        mark = speech.mark()
        for name in ["KP_Home"] * 8 + ["KP_Page_Up"] * 14:
            player.key(name)
            bus.pump(0.4)
        reviewed = speech.since(mark)
        # A row button by its caption; its row's count on the board reads
        # "1 ряд: 3".
        wanted = [r"Играют два игрока", r"Думает"] + [r"(^|\s)%d ряд($|[,.\s])" % row
                                                     for row in (1, 2, 3)]
        unread = [text for text in wanted
                  if not any(re.search(text, line.strip()) for line in reviewed)]
        if unread:
            raise Failure("flat review never reached %r: %r" % (unread, reviewed))
        transcript(player, speech, mark, "flat-review.txt")

        check_told(player)
        check_never_said(player)
        print("Orca said, in the game won against the computer:")
        for line in won:
            print("  " + line)
        print("\nOrca said, in the game of two players through every panel:")
        for line in two:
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
