#!/usr/bin/python3
"""Walks every screen of Plivra through AT-SPI, as a screen-reader user would, in English, Spanish and Catalan.

Usage: a11y_walk.py PLIVRA_BINARY TRANSLATIONS_DIR

The application runs on Xvfb with a private session bus and the accessibility bus (a11y_session.py). Every
control is reached and driven through AT-SPI alone (its Press, Toggle and text actions); the folder chooser is
Qt's own dialog, filled in the same way. The checks:

  names        every focusable control on screen has a role and a name, in the interface's language
  glyphs       no icon-font glyph (private-use character) is exposed as a name or a description
  tables       the file tables expose a table with rows, and each row's check state
  progress     the progress bar has a name, and its value is the count the screen shows
  titles       on each screen change the focus lands on a named control or the title, not on a filler;
               the screen's title is a heading
  chooser      the folder chooser is titled with the task (the button's own text)
  toggle-row   a file row unticked with the Toggle action is not copied
  toggle-all   a group's select-all box ticked off with Toggle unticks every row, and their files stay
  toggle-empty "Delete empty folders" ticked with Toggle deletes the emptied folders of a move
  preview      the preview's plan (the copy's walk goes through it): its options are radio buttons, its date
               folders and its files named tables with rows

Exit status: 0 when every check passed, 1 when one failed (the list says which and where), 77 when the
machine lacks Xvfb, D-Bus or AT-SPI (the message says what is missing).
"""

import os
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y_session  # noqa: E402

SKIP = 77
LANGUAGES = {"en": "en_US.UTF-8", "es": "es_ES.UTF-8", "ca": "ca_ES.UTF-8"}
CHANGE_EVENTS = ("object:property-change", "object:state-changed", "object:children-changed")
CHECKS = ["names", "glyphs", "tables", "progress", "titles", "chooser", "toggle-row", "toggle-all", "toggle-empty",
          "undo", "preview"]


def load_catalogues(folder):
    """{language: {id: text}} from the application's translation sources."""
    catalogues = {}
    for language in LANGUAGES:
        tree = ElementTree.parse(os.path.join(folder, "plivra_%s.ts" % language))
        catalogues[language] = {
            message.get("id"): (message.findtext("translation") or message.findtext("source") or "")
            for message in tree.iter("message")
        }
    return catalogues


class Results:
    def __init__(self):
        self.failures = {check: [] for check in CHECKS}
        self.checked = {check: 0 for check in CHECKS}

    def check(self, name, passed, where):
        self.checked[name] += 1
        if not passed:
            self.failures[name].append(where)

    def report(self):
        failed = False
        for name in CHECKS:
            problems = self.failures[name]
            if self.checked[name] == 0:
                print("NOT RUN %-13s (the walk did not reach it)" % name)
                failed = True
            elif problems:
                failed = True
                print("FAIL    %-13s %d of %d" % (name, len(problems), self.checked[name]))
                for problem in problems[:12]:
                    print("          - " + problem)
                if len(problems) > 12:
                    print("          - ... and %d more" % (len(problems) - 12))
            else:
                print("PASS    %-13s %d checked" % (name, self.checked[name]))
        return failed


class Walk:
    """One run of the application in one language."""

    def __init__(self, pyatspi, session, binary, language, catalogues, results, work):
        self.atspi = pyatspi
        self.language = language
        self.texts = catalogues[language]
        self.others = [catalogues[other] for other in catalogues if other != language]
        self.results = results
        self.work = work
        self.focus_events = []
        self.process = session.start(
            [binary],
            QT_QPA_PLATFORM="xcb",
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
            QT_ACCESSIBILITY="1",
            LANG=LANGUAGES[language],
            LANGUAGE=language,
            LC_ALL="",
        )
        self.app = self.wait(self.find_application, 20, "the application on the accessibility bus")
        pyatspi.Registry.registerEventListener(self.on_focus, "object:state-changed:focused")
        # Qt sends changes of names and states only while someone listens, and the client library answers
        # from what it has read before: without these a row read before a page turn keeps its old name.
        pyatspi.Registry.registerEventListener(self.on_change, *CHANGE_EVENTS)
        self.env = session.environment()
        self.focus_window()

    def focus_window(self):
        """With no window manager, nothing gives the window the keyboard focus but this."""
        import subprocess

        def windows():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                                   env=self.env, capture_output=True, text=True, timeout=10)
            return found.stdout.split()

        ids = self.wait(windows, 20, "the application's window")
        subprocess.run(["xdotool", "windowfocus", "--sync", ids[0]], env=self.env, capture_output=True, timeout=10)
        self.pump(0.2)

    def close(self):
        self.atspi.Registry.deregisterEventListener(self.on_focus, "object:state-changed:focused")
        self.atspi.Registry.deregisterEventListener(self.on_change, *CHANGE_EVENTS)
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except Exception:
                self.process.kill()

    # ---- Events and waiting

    def on_change(self, event):
        pass

    def on_focus(self, event):
        if event.detail1 == 1:
            try:
                self.focus_events.append((event.source.getRoleName(), event.source.name or ""))
            except Exception:
                pass

    def pump(self, seconds=0.0):
        from gi.repository import GLib

        context = GLib.MainContext.default()
        end = time.monotonic() + seconds
        while True:
            while context.pending():
                context.iteration(False)
            if time.monotonic() >= end:
                return
            time.sleep(0.02)

    def wait(self, probe, timeout, what):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.pump()
            try:
                found = probe()
            except Exception:
                found = None
            if found:
                return found
            if self.process.poll() is not None:
                output = self.process.stdout.read() if self.process.stdout else ""
                raise RuntimeError("the application ended (exit %s) while waiting for %s; it wrote:\n%s"
                                   % (self.process.returncode, what, output))
            time.sleep(0.05)
        raise RuntimeError("[%s] timed out waiting for %s" % (self.language, what))

    def find_application(self):
        for child in self.atspi.Registry.getDesktop(0):
            if child is not None and child.name == "Plivra":
                try:
                    if child.get_process_id() == self.process.pid:
                        return child
                except Exception:
                    return child
        return None

    # ---- The tree

    def nodes(self, root=None, showing_only=True):
        """Every node under root (the application), depth first; hidden branches are skipped."""
        stack = [root or self.app]
        while stack:
            node = stack.pop()
            if node is None:
                continue
            try:
                state = node.getState()
                if showing_only and node is not (root or self.app) and not state.contains(self.atspi.STATE_SHOWING):
                    continue
                yield node
                stack.extend(reversed([child for child in node]))
            except Exception:
                continue

    def find(self, role=None, name=None, root=None, showing_only=True):
        for node in self.nodes(root, showing_only):
            if role is not None and node.getRole() != role:
                continue
            if name is not None and node.name != name:
                continue
            return node
        return None

    def find_all(self, role=None, root=None):
        return [node for node in self.nodes(root) if role is None or node.getRole() == role]

    def do(self, node, action):
        interface = node.queryAction()
        for index in range(interface.nActions):
            if interface.getName(index) == action:
                interface.doAction(index)
                self.pump(0.1)
                return
        raise RuntimeError("%s %r offers no %s action" % (node.getRoleName(), node.name, action))

    def text(self, key):
        return self.texts[key]

    def button(self, key, timeout=10):
        name = self.text(key)
        return self.wait(lambda: self.find(self.atspi.ROLE_PUSH_BUTTON, name), timeout, "the button " + repr(name))

    def title(self):
        """The text of the title bar's title."""
        bar = self.find(name="Plivra", role=self.atspi.ROLE_FILLER)
        for node in self.nodes(bar):
            if node.getRole() in (self.atspi.ROLE_LABEL, self.atspi.ROLE_HEADING) and node is not bar:
                return node.name
        return None

    def checked(self, node):
        return node.getState().contains(self.atspi.STATE_CHECKED)

    # ---- Checks of one screen

    def check_screen(self, screen):
        where = "[%s] %s" % (self.language, screen)
        foreign = set()
        for texts in self.others:
            for key, text in texts.items():
                if text and text != self.texts.get(key):
                    foreign.add(text)
        for node in self.nodes():
            try:
                role = node.getRole()
                name = node.name or ""
                description = node.description or ""
                state = node.getState()
            except Exception:
                continue
            glyphs = [c for c in name + description if 0xE000 <= ord(c) <= 0xF8FF]
            self.results.check("glyphs", not glyphs,
                               "%s: %s exposes the glyph U+%04X" % (where, node.getRoleName(), ord(glyphs[0]))
                               if glyphs else "")
            if not state.contains(self.atspi.STATE_FOCUSABLE):
                continue
            problem = None
            if role in (self.atspi.ROLE_UNKNOWN, self.atspi.ROLE_INVALID):
                problem = "has no role"
            elif not name.strip():
                problem = "has no name"
            elif name in foreign and name not in self.texts.values():
                problem = "is named in another language"
            self.results.check("names", problem is None,
                               "%s: focusable %s %r %s" % (where, node.getRoleName(), name, problem))

    def check_title(self, screen, title_key, clear=True):
        """After a screen change: where the focus went, and the title's role. With `clear` off, the events
        stay for the next screen's check (the run may end, and its summary take the focus, meanwhile)."""
        where = "[%s] %s" % (self.language, screen)
        self.pump(0.6)
        if self.focus_events:
            role, name = self.focus_events[-1]
            landed = role not in ("filler", "panel", "unknown", "scroll pane") and name.strip() != ""
            self.results.check("titles", landed, "%s: the focus landed on %s %r" % (where, role, name))
        else:
            self.results.check("titles", False, "%s: no focus event on the screen change" % where)
        title = self.text(title_key) if title_key else None
        if title:
            heading = self.find(self.atspi.ROLE_HEADING, title)
            self.results.check("titles", heading is not None, "%s: the title %r is not a heading" % (where, title))
        if clear:
            self.focus_events.clear()

    def enter(self, screen, title_key, press):
        """Presses `press` and checks the screen that it opens."""
        self.focus_events.clear()
        self.do(press, "Press")
        if title_key:
            title = self.text(title_key)
            self.wait(lambda: self.title() == title, 15, "the screen " + repr(title))
        self.check_title(screen, title_key)
        self.check_screen(screen)

    # ---- The folder chooser

    def choose_folder(self, button_key, folder):
        task = self.text(button_key)
        self.do(self.button(button_key), "Press")
        dialog = self.wait(self.find_dialog, 15, "the folder chooser")
        self.results.check("chooser", dialog.name == task,
                           "[%s] the chooser is titled %r instead of %r" % (self.language, dialog.name, task))
        entries = [node for node in self.nodes(dialog)
                   if node.getRole() == self.atspi.ROLE_TEXT and node.getState().contains(self.atspi.STATE_EDITABLE)]
        # The file-name line is the last editable line of Qt's dialog (the first is the look-in list).
        entry = entries[-1]
        entry.queryEditableText().setTextContents(folder)
        self.pump(0.2)
        accept = None
        for node in self.nodes(dialog):
            if node.getRole() == self.atspi.ROLE_PUSH_BUTTON and node.getState().contains(self.atspi.STATE_IS_DEFAULT):
                accept = node
        self.do(accept, "Press")
        self.wait(lambda: self.find_dialog() is None, 10, "the chooser to close")
        self.focus_window()

    def find_dialog(self):
        for window in self.app:
            if window is not None and window.getRole() in (self.atspi.ROLE_DIALOG, self.atspi.ROLE_FILE_CHOOSER):
                if window.getState().contains(self.atspi.STATE_SHOWING):
                    return window
        return None


def make_origin(folder, files):
    """An origin with `files` (relative paths) of a few bytes each."""
    for relative in files:
        path = os.path.join(folder, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(b"x" * 16)


def walk_language(walk, session_dir, toggles):
    """Every screen, from home to the summary and back, with a copy (or with toggles: a move)."""
    atspi = walk.atspi
    language = walk.language
    origin = os.path.join(session_dir, "origin-" + language)
    destination = os.path.join(session_dir, "sorted-" + language)
    os.makedirs(destination)
    # Enough files that the run lasts while the progress bar is read; a.png sits alone in a sub-folder
    # (emptied by a move), b.png is the row unticked, and the .txt group is unticked as a whole.
    # The groups come in the order of their first file in name order: .png, .txt, then the bulk of .jpg.
    files = ["sub/a.png", "b.png", "c.txt", "d.txt"] + ["zbulk/%03d/photo%04d.jpg" % (i % 40, i) for i in range(4000)]
    make_origin(origin, files)

    walk.wait(lambda: walk.title() is not None, 20, "the home screen")
    walk.check_screen("home")

    walk.enter("settings", "pageSettingsTitle", walk.wait(
        lambda: walk.find(atspi.ROLE_PUSH_BUTTON, "Settings") or walk.find_settings_button(), 10, "the gear"))
    walk.enter("home, back from the settings", None, walk.button("globalBack"))

    walk.enter("select folders", "pageSelectFoldersTitle", walk.button("pageHomeStart"))
    walk.choose_folder("pageSelectFoldersSelectOriginFolder", origin)
    walk.choose_folder("pageSelectFoldersSelectDestinationFolder", destination)
    continue_button = walk.button("globalContinue")
    walk.wait(lambda: continue_button.getState().contains(atspi.STATE_ENABLED)
              and continue_button.getState().contains(atspi.STATE_SENSITIVE), 60, "Continue after the scan")
    walk.check_screen("select folders, both chosen")

    walk.enter("select files", "pageSelectFilesTitle", continue_button)
    check_tables(walk)
    if toggles:
        toggle_rows(walk)
    walk.enter("select organization", "pageSelectOrganizationTitle", walk.button("globalContinue"))
    walk.enter("move", "pageMoveTitle", walk.button("globalContinue"))
    if toggles:
        box = walk.find(atspi.ROLE_CHECK_BOX, walk.text("pageMoveDeleteEmptyFolders"))
        walk.do(box, "Toggle")
        walk.wait(lambda: walk.checked(box), 5, "the box to show ticked")
        start = walk.button("pageMoveMove")
    else:
        # The copy goes through the preview, whose button starts it.
        walk.enter("preview", "pagePreviewTitle", walk.button("pageMovePreview"))
        check_preview(walk)
        start = walk.button("pageMoveCopy")
    walk.focus_events.clear()
    walk.do(start, "Press")
    watch_progress(walk)
    home = walk.button("pageCompleteReturnHome", timeout=120)
    walk.check_title("summary", "pageCompleteTitle")
    walk.check_screen("summary")
    if toggles:
        check_toggled_run(walk, origin, destination)
    else:
        check_undo(walk, destination)
    walk.enter("home, after the run", None, home)


def check_preview(walk):
    """The plan on view: the two options as radio buttons, the folders and the files as named tables with
    rows, and no focusable control without a name once the plan has come."""
    atspi = walk.atspi
    where = "[%s] preview" % walk.language

    def listed():
        node = walk.find(name=walk.text("pagePreviewList"))
        try:
            return node if node is not None and node.queryTable().nRows > 0 else None
        except Exception:
            return None

    files = walk.wait(listed, 60, "the preview's list of files")
    walk.results.check("preview", files.getRole() in (atspi.ROLE_TABLE, atspi.ROLE_TREE_TABLE),
                       "%s: the list of files is a %s" % (where, files.getRoleName()))
    folders = walk.find(name=walk.text("pagePreviewFolders"))
    walk.results.check("preview", folders is not None and folders.getRole() in (atspi.ROLE_TREE, atspi.ROLE_TREE_TABLE,
                                                                                 atspi.ROLE_TABLE),
                       "%s: the date folders are not exposed as a tree" % where)
    as_copy = walk.find(atspi.ROLE_RADIO_BUTTON, walk.text("pagePreviewAsCopy"))
    walk.results.check("preview", as_copy is not None and walk.checked(as_copy),
                       "%s: %r is not a checked radio button" % (where, walk.text("pagePreviewAsCopy")))
    walk.check_screen("preview, planned")


def find_settings_button(walk):
    return walk.find(walk.atspi.ROLE_PUSH_BUTTON, walk.text("pageSettingsTitle"))


Walk.find_settings_button = find_settings_button


def check_tables(walk):
    atspi = walk.atspi
    where = "[%s] select files" % walk.language
    tables = [node for node in walk.nodes() if node.getRole() in (atspi.ROLE_TABLE, atspi.ROLE_TREE_TABLE)]
    walk.results.check("tables", bool(tables), "%s: no table is exposed" % where)
    for table in tables:
        try:
            rows = table.queryTable().nRows
        except NotImplementedError:
            rows = 0
        walk.results.check("tables", rows > 0, "%s: the table %r exposes no rows" % (where, table.name))
        checkable = [node for node in walk.nodes(table)
                     if walk.checkable(node)]
        walk.results.check("tables", bool(checkable), "%s: the rows of %r expose no check state" % (where, table.name))
        # A row is what the table answers for it: a row object, or the row's cell in a one-column table;
        # either way it carries the file's name and its check state.
        for row in range(rows):
            try:
                cell = table.queryTable().getAccessibleAt(row, 0)
            except Exception:
                cell = None
            walk.results.check("tables", cell is not None and bool((cell.name or "").strip()),
                               "%s: the table %r gives no named row %d" % (where, table.name, row))
            if cell is not None and cell.getRole() == atspi.ROLE_TABLE_ROW:
                continue
            walk.results.check("tables", cell is not None and walk.checkable(cell),
                               "%s: row %d of %r exposes no check state" % (where, row, table.name))
    if not tables:
        walk.results.check("tables", False, "%s: no table row is exposed" % where)


def toggle_rows(walk):
    atspi = walk.atspi
    where = "[%s] select files" % walk.language
    row = walk.find(atspi.ROLE_CHECK_BOX, "b.png") or walk.find_checkable("b.png")
    if row is None:
        walk.results.check("toggle-row", False, "%s: no check box for b.png" % where)
    else:
        walk.do(row, "Toggle")
        walk.wait(lambda: not walk.checked(row), 5, "b.png to show unticked")
    select_all = walk.find(atspi.ROLE_CHECK_BOX, walk.text("pageFilesTableSelectAll") + " .txt")
    if select_all is None:
        boxes = [node.name for node in walk.nodes() if node.getRole() == atspi.ROLE_CHECK_BOX]
        walk.results.check("toggle-all", False, "%s: no select-all box for .txt among %r" % (where, boxes))
        return
    walk.do(select_all, "Toggle")
    walk.pump(0.3)
    for name in ("c.txt", "d.txt"):
        box = walk.find(atspi.ROLE_CHECK_BOX, name) or walk.find_checkable(name)
        walk.results.check("toggle-all", box is not None and not walk.checked(box),
                           "%s: after Toggle on select-all, %s still reads ticked" % (where, name))
    walk.results.check("toggle-all", not walk.checked(select_all),
                       "%s: the select-all box ticked itself again after Toggle" % where)


def checkable(walk, node):
    """A check box, or a node that says it can be checked: by its state or, as Qt's table cells do (their
    bridge leaves the checkable state out), by offering the Toggle action."""
    if node.getRole() == walk.atspi.ROLE_CHECK_BOX or node.getState().contains(walk.atspi.STATE_CHECKABLE):
        return True
    try:
        actions = node.queryAction()
    except NotImplementedError:
        return False
    return any(actions.getName(index) == "Toggle" for index in range(actions.nActions))


def find_checkable(walk, name):
    for node in walk.nodes():
        if node.name == name and walk.checkable(node):
            return node
    return None


Walk.checkable = checkable


Walk.find_checkable = find_checkable


def watch_progress(walk):
    """While the run lasts: the progress bar's name, and its value against the count on screen."""
    atspi = walk.atspi
    where = "[%s] moving" % walk.language
    bar = None
    end = time.monotonic() + 60
    while time.monotonic() < end and bar is None:
        walk.pump(0.02)
        bar = walk.find(atspi.ROLE_PROGRESS_BAR)
        if walk.find(atspi.ROLE_PUSH_BUTTON, walk.text("pageCompleteReturnHome")):
            break
    if bar is None:
        walk.results.check("progress", False, "%s: no progress bar was seen during the run" % where)
        return
    walk.check_title("moving", None, clear=False)
    walk.results.check("progress", bool((bar.name or "").strip()), "%s: the progress bar has no name" % where)
    # The Stop button stands under the bar for as long as the bar is there.
    stop = walk.find(atspi.ROLE_PUSH_BUTTON, walk.text("pageMovingStop"))
    walk.results.check("progress", stop is not None or walk.find(atspi.ROLE_PROGRESS_BAR) is None,
                       "%s: no button named %r beside the progress bar" % (where, walk.text("pageMovingStop")))
    try:
        # The bar is read before and after the count beside it, until both are there: the run goes on
        # while the tree is walked for the count, so the count lies between the two readings.
        shown = None
        while shown is None and time.monotonic() < end:
            value = bar.queryValue()
            before, maximum = value.currentValue, value.maximumValue
            counts = [node.name for node in walk.nodes() if node.getRole() == atspi.ROLE_LABEL
                      and "/" in (node.name or "")]
            shown = next((c for c in counts
                          if c.replace("/", "").replace(".", "").replace(",", "").strip().isdigit()), None)
            try:
                after = bar.queryValue().currentValue
            except Exception:
                after = maximum  # the screen went: the run had ended
            if shown is None:
                walk.pump(0.02)
                if walk.find(atspi.ROLE_PROGRESS_BAR) is None:
                    break
        if shown is None:
            # A quick run (a move renames) may leave the screen before the count is read; the other
            # languages' copies compare it.
            print("%s: the run ended before the count beside the bar could be read" % where)
        else:
            done, total = (int(part.replace(".", "").replace(",", "")) for part in shown.split("/"))
            walk.results.check("progress", int(maximum) == total,
                               "%s: the bar reads a maximum of %d while the screen shows %s" % (where, maximum, shown))
            slack = max(50, total // 20)
            walk.results.check("progress", int(before) - slack <= done <= int(after) + slack,
                               "%s: the bar reads %d, then %d, while the screen shows %s"
                               % (where, before, after, shown))
    except NotImplementedError:
        walk.results.check("progress", False, "%s: the progress bar exposes no value" % where)


def check_undo(walk, destination):
    """The copy undone from the summary with the button's Press: its outcome is read out, every copy goes."""
    where = "[%s] undo from the summary" % walk.language
    walk.do(walk.button("pageCompleteUndo"), "Press")
    done = walk.text("pageCompleteUndone")
    outcome = walk.wait(lambda: walk.find(name=done), 120, "the undo's outcome")
    walk.results.check("undo", outcome is not None, "%s: %r was not read out" % (where, done))
    walk.check_screen("summary, the run undone")
    left = [name for _, _, names in os.walk(destination) for name in names]
    walk.results.check("undo", not left, "%s: %d copies are still in the destination" % (where, len(left)))


def check_toggled_run(walk, origin, destination):
    where = "[%s] after a move" % walk.language

    def moved(name):
        for _, _, names in os.walk(destination):
            if name in names:
                return True
        return False

    walk.results.check("toggle-row", not moved("b.png") and os.path.exists(os.path.join(origin, "b.png")),
                       "%s: b.png, unticked with Toggle, was moved anyway" % where)
    walk.results.check("toggle-row", moved("a.png"), "%s: a.png, left ticked, was not moved" % where)
    walk.results.check("toggle-all", not moved("c.txt") and not moved("d.txt"),
                       "%s: the .txt files, unticked with select-all's Toggle, were moved anyway" % where)
    walk.results.check("toggle-empty", not os.path.exists(os.path.join(origin, "sub")),
                       "%s: 'Delete empty folders' ticked with Toggle, but the emptied folder sub/ is still there"
                       % where)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, translations = sys.argv[1], sys.argv[2]
    missing = a11y_session.missing_prerequisites()
    if missing:
        print("SKIP: this machine lacks what the accessibility walk needs: " + ", ".join(missing))
        print("      (scripts/setup installs it on Debian 12)")
        return SKIP
    catalogues = load_catalogues(translations)
    started = time.monotonic()
    try:
        session = a11y_session.Session()
    except a11y_session.Unavailable as reason:
        print("SKIP: " + str(reason))
        return SKIP
    results = Results()
    try:
        # The AT-SPI client library finds the buses through the environment at its first use.
        os.environ.update(session.env)
        import pyatspi

        with tempfile.TemporaryDirectory(prefix="plivra-a11y-files-") as work:
            only = os.environ.get("PLIVRA_A11Y_LANGUAGES", "").split()
            for language in [language for language in LANGUAGES if not only or language in only]:
                walk = Walk(pyatspi, session, binary, language, catalogues, results, work)
                try:
                    walk_language(walk, work, toggles=(language == "en"))
                except Exception as error:  # one language's walk stopping is a failure of its own
                    print("[%s] the walk stopped: %s" % (language, error))
                    results.check("names", False, "[%s] the walk stopped: %s" % (language, error))
                    # An application that ended by itself says why on its own output.
                    if walk.process.poll() is not None:
                        print("[%s] the application ended with status %s; its output:" %
                              (language, walk.process.returncode))
                        print(walk.process.stdout.read()[-20000:])
                finally:
                    walk.close()
    finally:
        session.close()
    failed = results.report()
    print("walk took %.0f s" % (time.monotonic() - started))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
