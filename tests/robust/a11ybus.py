"""Plays the real program through the accessibility bus alone.

What a screen reader gets is all this client uses: the tree of names and
roles, the board's text, and the events. Keys go in through the X server;
which control they reach is learnt from the focus events on the bus.

Checks:
  1. the tree of what shows, with every panel open, is the window's own:
     each visible control and label in the window's order, with its role
     and caption, and the object at the centre of each is that object;
     no object is named by its object name, and the program prints no
     accessibility warning;
  2. the board's accessible text holds the counts after a game start;
  3. a refused move's row message and the game's result arrive as
     text-changed events on the board, without the focus moving there;
  4. a whole game against the computer is played by keys alone;
  5. the hint panel's table reads as an editable text: its rows, the
     caret, and what is typed there as a text-changed event.
Prints the tree of names and roles as the bus shows it.
"""

import os
import re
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


# The board's role: a canvas, or, with Qt 6.4, an image, which Orca 43 names
# in braille without reading out the board's whole text before each line.
BOARD_ROLES = ("canvas", "image")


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
        self.typed = []  # (offset, text) inserted into the text boxes
        self.carets = []  # the text boxes' caret offsets, in order
        self.names = []  # (role, name) after a name change
        for kind in ("object:state-changed:focused", "object:text-changed:insert",
                     "object:property-change:accessible-name", "object:text-caret-moved"):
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
        elif event.type.startswith("object:text-changed:insert") and role in BOARD_ROLES:
            self.inserted.append(str(event.any_data))
        elif event.type.startswith("object:text-changed:insert") and role == "text":
            self.typed.append((event.detail1, str(event.any_data)))
        elif event.type == "object:text-caret-moved" and role == "text":
            self.carets.append(event.detail1)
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



def shown_name(node):
    """The name as the tree below gives it: a row button's count, which its
    name carries with Qt 6.4, stands in its description alone."""
    name = node.name
    if node.description and name.endswith(", " + node.description):
        return name[:-len(", " + node.description)]
    return name


def named(found, name):
    """The name, or, with Qt 6.4, a row button's name with its count after it,
    which Orca 43 needs there to say and braille the count."""
    return found == name or (found or "").startswith(name + ", ")

def find(root, role, name):
    for node in descendants(root):
        if role_of(node) == role and named(node.name, name):
            return node
    raise Failure("no %s %r on the bus" % (role, name))


def find_board(frame):
    for role in BOARD_ROLES:
        try:
            return find(frame, role, "игровое поле")
        except Failure:
            pass
    raise Failure("no board on the bus")


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def tree(node, depth=0, lines=None):
    """Names and roles of every object that shows, as the bus gives them."""
    lines = [] if lines is None else lines
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None or not showing(child):
            continue
        role, name = role_of(child), shown_name(child)
        if role in ("filler", "scroll bar") and not name:
            continue  # the memos' hidden scroll bars and their fillers
        line = "  " * depth + "%s %r" % (role, name)
        if child.description:
            line += " (%s)" % child.description
        lines.append(line)
        tree(child, depth + 1, lines)
    return lines


# What shows with the take box open in a game of two players, after "Два
# игрока" in the mode panel, with the chip-count panel and the hint panel open
# and the restore question asked: the controls in the window's order (its
# order of creation, the toolbar's band first as it stands at the top), each
# with its caption; a row button with its row's count.
EVERYTHING_OPEN = """\
frame ' Зуфра'
  menu bar ''
    menu item 'справка'
  panel 'панель инструментов'
    tool bar 'кнопки'
      push button 'игра'
      push button 'режим игры'
      push button 'количество фишек'
      push button 'регистрация'
      push button 'подсказка'
  canvas 'игровое поле'
    label 'Играют два игрока'
    label 'Думает 1 игрок'
    filler 'Сколько берешь?'
      spin button 'Сколько берешь?'
      push button 'Брать'
    panel 'режим игры'
      filler 'Режим игры'
        radio button 'Два игрока'
        radio button 'Игрок-компьютер'
      filler 'Право первого хода'
        label 'Тоу'
        label 'Шэм'
        radio button '1 Игрок' (Тоу)
        radio button '2 Игрок' (Шэм)
      push button 'OK'
      push button 'Закрыть'
    push button '1 ряд' (4 фишки, выбран)
    push button '2 ряд' (5 фишек)
    push button '3 ряд' (6 фишек)
    panel 'количество фишек'
      label 'Количество фишек'
      label '1 ряд'
      label '2 ряд'
      label '3 ряд'
      push button 'ОК'
      text 'фишек в 1 ряду'
      text 'фишек в 2 ряду'
      text 'фишек в 3 ряду'
    panel 'подсказка'
      text 'таблица'
    text 'отчет'
    push button 'ДА'
    push button 'НЕТ'
    text 'вопрос о восстановлении'"""

# The names the window's design gives its controls, never meant to be heard.
OBJECT_NAME = re.compile(r"^(Form1|Canvas|Notice|MainMenu1|N\d|ControlBar1|ToolBar1|ToolButton\d|"
                         r"ImageList1|Panel\d|P\d|Label\d|GroupBox\d|RadioButton\d|BitBtn\d|"
                         r"Button\d|SvButton\d|SpinEdit\d|Editncol\d|Memo\d)$")


def walk(node, depth=0, out=None):
    """(depth, node) of every object that shows, in the order of the tree."""
    out = [] if out is None else out
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None or not showing(child):
            continue
        role = role_of(child)
        if role in ("filler", "scroll bar") and not child.name:
            continue  # the memos' hidden scroll bars and their fillers
        # Qt 6.4's stand-in for an announcement: of no size, never seen.
        if role == "notification":
            continue
        out.append((depth, child))
        walk(child, depth + 1, out)
    return out


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


def same(a, b):
    return (role_of(a), a.name, extents(a)) == (role_of(b), b.name, extents(b))


def check_tree(app, frame):
    """The walk as written above; hit-testing; no object by its object name."""
    nodes = [(0, frame)] + [(depth + 1, node) for depth, node in walk(frame)]
    lines = []
    for depth, node in nodes:
        line = "  " * depth + "%s %r" % (role_of(node), shown_name(node))
        if node.description:
            line += " (%s)" % node.description
        lines.append(line)
    print("The tree with everything open (showing objects):\n" + "\n".join(lines))
    expected = EVERYTHING_OPEN.replace("  canvas 'игровое поле'",
                                       "  %s 'игровое поле'" % role_of(find_board(frame)))
    if "\n".join(lines) != expected:
        raise Failure("the tree differs from the window's:\n" + "\n".join(
            "%-60s | %s" % pair for pair in zip(lines + [""] * 60, expected.split("\n"))
            if pair[0] != pair[1]))
    # The object at a control's centre: the deepest that holds the point,
    # the one that lies above (made later) where two of one depth overlap.
    boxes = [(depth, node, extents(node)) for depth, node in nodes]
    component = frame.queryComponent()
    for depth, node, (x, y, w, h) in boxes:
        if w <= 0 or h <= 0 or role_of(node) in ("frame", "menu item"):
            continue
        cx, cy = x + w // 2, y + h // 2
        holding = [(d, n) for d, n, (bx, by, bw, bh) in boxes
                   if bx <= cx < bx + bw and by <= cy < by + bh]
        expected = max(enumerate(holding), key=lambda item: (item[1][0], item[0]))[1][1]
        found = component.getAccessibleAtPoint(cx, cy, pyatspi.DESKTOP_COORDS)
        # A memo's viewport, which the walk passes by as readers do.
        while found is not None and role_of(found) == "filler" and not found.name:
            found = found.parent
        if found is None or not same(found, expected):
            raise Failure("at the centre of %s %r the bus finds %r, not %s %r" % (
                role_of(node), node.name, found and (role_of(found), found.name),
                role_of(expected), expected.name))
    for node in [frame] + list(descendants(frame)):
        if OBJECT_NAME.match(node.name or ""):
            raise Failure("a %s is named by its object name %r" % (role_of(node), node.name))


def press(node):
    node.queryAction().doAction(0)


def open_everything(bus, app, frame):
    """Every panel opened through the bus alone, as a reader's own
    commands do: the mode panel with "Два игрока" and its first player, a
    game, a chosen row, the chip-count panel, the hint panel and the restore
    question with its warning box answered."""
    steps = [("push button", "режим игры"), ("radio button", "Два игрока"),
             ("radio button", "1 Игрок"), ("push button", "игра"), ("push button", "1 ряд"),
             ("push button", "количество фишек"), ("push button", "подсказка"),
             ("push button", "восстановить начальные параметры")]
    for role, name in steps:
        press(find(frame, role, name))
        bus.pump(0.4)
    end = time.monotonic() + TIMEOUT
    while time.monotonic() < end:
        boxes = [node for node in descendants(app) if role_of(node) in ("alert", "dialog")
                 and showing(node)]
        if boxes:
            press(find(boxes[0], "push button", "OK"))
            break
        bus.pump(0.1)
    else:
        raise Failure("the restore warning never showed")
    if not bus.pump(TIMEOUT, until=lambda: any(
            role_of(node) == "push button" and node.name == "НЕТ" and showing(node)
            for node in descendants(frame))):
        raise Failure("the restore question never showed")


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
    tab_to(bus, role, lambda found: named(found, name))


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
    errors = open(os.path.join(folder, "stderr"), "w+")
    process = subprocess.Popen([PROGRAM], cwd=folder, env=env, stderr=errors)
    try:
        bus = Bus()
        app = find_application("zufra")
        frame = find(app, "frame", " Зуфра")
        board = find_board(frame)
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

        # 5. The table in the hint panel, by keys: its rows as a reader moves
        # over them, and a typed letter told where it went.
        press(find(frame, "push button", "подсказка"))
        tab_to_name(bus, "text", "таблица")
        table = find(frame, "text", "таблица").queryText()
        rows = [table.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_LINE_START)]
        rows.append(table.getTextAtOffset(rows[0][2] + 1, pyatspi.TEXT_BOUNDARY_LINE_START))
        print("\nThe table's first rows: %r" % (rows,))
        if rows[0] != ("    Проигрышные позиции в игре", 0, 30):
            raise Failure("the table's first row reads %r" % (rows[0],))
        if not rows[1][0].lstrip().startswith("№№") or rows[1][1] != 31:
            raise Failure("the table's second row reads %r" % (rows[1],))
        key(bus, "End")
        if not bus.pump(TIMEOUT, until=lambda: bus.carets and bus.carets[-1] > 0):
            raise Failure("no caret move told after End: %r" % (bus.carets,))
        end = len(rows[0][0])
        if bus.carets[-1] != end or table.caretOffset != end:
            raise Failure("the caret is told at %r, the text says %d, not %d" % (
                bus.carets, table.caretOffset, end))
        key(bus, "x")
        if not bus.pump(TIMEOUT, until=lambda: (end, "x") in bus.typed):
            raise Failure("no text-changed event for the typed x: %r" % (bus.typed,))
        if table.getText(0, end + 2) != "    Проигрышные позиции в игреx\n":
            raise Failure("the table reads %r after typing" % table.getText(0, end + 2))
        # 1. Everything open, in a second run of the program, as the game
        # above has used the window.
        process.terminate()
        process.wait(timeout=10)
        process = subprocess.Popen([PROGRAM], cwd=tempfile.mkdtemp(), env=env, stderr=errors)
        time.sleep(0.5)  # the first program leaves the bus
        app = find_application("zufra")
        frame = find(app, "frame", " Зуфра")
        open_everything(bus, app, frame)
        check_tree(app, frame)
        process.terminate()
        process.wait(timeout=10)
        errors.seek(0)
        warnings = [line for line in errors if "qt.accessibility" in line]
        if warnings:
            raise Failure("%d accessibility warnings, the first %r" % (len(warnings), warnings[0]))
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
