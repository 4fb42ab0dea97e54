#!/usr/bin/python3
"""The real telvaro binary as a screen reader meets it: through the AT-SPI accessibility
bus, under its own Xvfb, driven by xdotool.

Usage: /usr/bin/python3 tst_a11y.py /path/to/telvaro

It runs itself again under dbus-run-session, on a session bus of its own whose
accessibility bus has its socket in a runtime directory of its own, so that runs side by
side never meet; when that ends, whatever is still running from that directory (the
accessibility bus outlives its session bus at times) is ended by its process id
(a11y_session.py). The checks need Debian's python3-pyatspi, which only /usr/bin/python3
can import. Exits 0 when every check holds, 1 when one fails.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y_session as a11y  # noqa: E402
from a11y_session import check, find, find_app, stop, walk, wait  # noqa: E402
from curve_figures import DRAWN, SAMPLE_X, f32, said, summary  # noqa: E402

RUN_TIMEOUT = 150  # seconds for the whole run; every wait inside has its own, shorter one

# AT-SPI's role names, as getRoleName gives them.
R_PANEL, R_PUSH_BUTTON, R_RADIO_BUTTON = "panel", "push button", "radio button"
R_TEXT, R_LABEL, R_CHART = "text", "label", "chart"

# What the window's controls are called, frame by frame, written down from the layout:
# the frames by their titles (the last frame has none), the buttons by their captions
# without the access-key ampersand, the option buttons by their captions and the fields by
# the labels level with them, runs of blanks read as one.
FRAMES = [
    ("FILTER TYPE", [
        (R_RADIO_BUTTON, "Low pass filter"),
        (R_RADIO_BUTTON, "Band pass filter"),
        (R_RADIO_BUTTON, "High pass filter"),
        (R_RADIO_BUTTON, "Band stopp filter"),
    ]),
    ("FILTER CHARACTERISTICS", [
        (R_RADIO_BUTTON, "Maximally flat amplitude"),
        (R_RADIO_BUTTON, "Chebychev"),
        (R_RADIO_BUTTON, "Maximally flat delay"),
        (R_RADIO_BUTTON, "Bessel"),
        (R_RADIO_BUTTON, "Raised cosine"),
    ]),
    ("FILTER PARAMETERS", [
        (R_TEXT, "Center Frequency (MHz)"),
        (R_TEXT, "Filter Sections (N)"),
        (R_TEXT, "Riple (dB)"),
        (R_TEXT, "Band Width (MHz)"),
        (R_TEXT, "Unloaded Q"),
    ]),
    ("CALCULATE", [
        (R_PUSH_BUTTON, "Delay"),
        (R_PUSH_BUTTON, "Phase"),
        (R_PUSH_BUTTON, "Amplitude"),
    ]),
    ("", [
        (R_PUSH_BUTTON, "Print Plots"),
        (R_PUSH_BUTTON, "Clear Plots"),
        (R_PUSH_BUTTON, "Exit"),
    ]),
]
# The roles whose names are checked; labels and the picture are left out of the lists.
NAMED_ROLES = {R_PANEL, R_PUSH_BUTTON, R_RADIO_BUTTON, R_TEXT}

PLOT_NAME = "Decibel against Center Frequency (MHz)"
# Every description of the plot area ends in the sentence on its keys.
KEYS = (". Arrow keys move a crosshair, Home, End, Page Up and Page Down take it to the edges,"
        " 1, 2 and 3 put it on a curve, and Escape hides it."
        " Space plays the curve as a tone, high for high values, from the crosshair to the"
        " right edge, and any key stops it."
        " Right and left bracket go to the next and the previous peak or valley, period and"
        " comma to the next and the previous crossing, G and Shift+G to the next and the"
        " previous grid line. T opens a table of the values.")
EMPTY_GRID = "The diagram is empty, nothing is plotted" + KEYS


# The default plot in a plot area 677 pixels wide.
DIAGRAM = ("Curves 1 red, 2 blue, 3 teal; x 0.00 to 4.00; y -0.74 to 21.34. " + summary()
           + KEYS)
AXIS_TITLES = ["Decibel", "Center Frequency (MHz)"]
VALUES_HEADERS = ["Center Frequency (MHz)", "Curve 1 (dB)", "Curve 2 (dB)", "Curve 3 (dB)"]
R_TABLE = "table"
PLOT_OUTER = (681, 265)  # 10215 x 3975 twips
PLOT_BORDER = 2          # pixels of frame on each side of the plot area
TWIPS_PER_PIXEL = 15

NAME_CHANGED = "object:property-change:accessible-name"
DESCRIPTION_CHANGED = "object:property-change:accessible-description"
FOCUSED = "object:state-changed:focused"

FIRST_FIELD = "Center Frequency (MHz)"  # the focus is here at start
NEXT_CONTROL = "Phase"  # after the plot area in the tab order
# The keyboard crosshair before any plot, in twips from the inner corner: first in the
# middle pixel (338, 130), then one column on with each Right.
KEY_READOUTS = ["X: 5070, Y: 1950", "X: 5085, Y: 1950", "X: 5100, Y: 1950"]

# (kind, who, source, detail1, name) of each event in the order heard, with the source's
# name as read when the event came in.
events = []


def forget_events():
    """Forgets what has been announced so far, including what is still on its way: the bus
    keeps one sender's messages in order, so what came before our last answer is here."""
    a11y.pump()
    events.clear()


def heard(kind, source):
    """Whether a change of that kind was announced for that object since the last clear."""
    return any(e[0] == kind and e[1] == source for e in events)


def on_event(event):
    # The plot area is known by its name, its children by their place in it.
    source = event.source
    name = None
    try:
        name = source.name
        if name == PLOT_NAME:
            who = PLOT_NAME
        elif source.parent is not None and source.parent.name == PLOT_NAME:
            who = (PLOT_NAME, source.getIndexInParent())
        else:
            who = name
    except a11y.GLib.Error:
        who = None
    events.append((event.type, who, source, event.detail1, name))


def focused_since_clear():
    """The events of objects taking the focus since the last clear, by their place in
    events."""
    return [(i, e) for i, e in enumerate(events) if e[0] == FOCUSED and e[3]]


def keyboard_crosshair(xdotool, root):
    """Tab to the plot area, three readouts, and Tab on. Each readout is a child of the plot
    area taking the focus; two children take turns, so a reader that keeps the names it has
    read must hear each new one, no later than the focus. Tab with a readout shown goes on
    to the next control without the plot area taking the focus again on the way."""
    field = a11y.find(root, R_TEXT, FIRST_FIELD)
    if not check(field is not None and wait(lambda: field.getState().contains(
            a11y.pyatspi.STATE_FOCUSED)), "at start the field %r has the focus" % FIRST_FIELD):
        return
    forget_events()
    xdotool("key", *["Tab"] * 5)
    if not check(wait(lambda: any(e[1] == PLOT_NAME for _, e in focused_since_clear())),
                 "five Tabs from the first field focus the plot area"):
        return
    children = []
    for press, readout in enumerate(KEY_READOUTS, 1):
        forget_events()
        xdotool("key", "Right")
        focus = wait(lambda: [(i, e) for i, e in focused_since_clear()
                              if isinstance(e[1], tuple)])
        if not check(focus, "Right #%d: a child of the plot area takes the focus" % press):
            return
        at, (_, _, child, _, name) = focus[0]
        children.append(child)
        renamed = [i for i, e in enumerate(events) if e[0] == NAME_CHANGED and e[2] == child]
        check(renamed and renamed[0] < at,
              "Right #%d: the child's name change is announced before its focus (heard: %s)"
              % (press, [(e[0], e[1], e[4]) for e in events]))
        check(name == readout,
              "Right #%d: the focused child reads %r (read: %r)" % (press, readout, name))
    check(len(children) == 3 and children[0] != children[1] and children[2] == children[0],
          "two children take turns, the third readout is the first one's child again")

    forget_events()
    xdotool("key", "Tab")
    reached = wait(lambda: [i for i, e in focused_since_clear() if e[1] == NEXT_CONTROL])
    if not check(reached, "Tab from the plot area focuses %r" % NEXT_CONTROL):
        return
    on_the_way = [e[1] for i, e in focused_since_clear() if i < reached[0]]
    check(PLOT_NAME not in on_the_way,
          "on the way to %r the plot area does not take the focus again (focused: %s)"
          % (NEXT_CONTROL, on_the_way))


def shallow(root, role, name):
    """find, but without going into tables: a table of 677 rows has thousands of cells."""
    def nodes(node):
        yield node
        if node.getRoleName() == R_TABLE:
            return
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                yield from nodes(child)
    return next((n for n in nodes(root) if n.getRoleName() == role and n.name == name), None)


def shown(v):
    """A number as the readout labels show it: the point kept where no decimal is left."""
    text = ("%.3f" % v).rstrip("0")
    return "-" + text if v < 0 and not text.startswith("-") else text


def values_table(xdotool, root, plot):
    """After a plot: a grid-line jump read out with its units, then T opens the values table,
    a table whose cells read the plotted samples under their column headers; Escape closes
    it."""
    extents = plot.queryComponent().getExtents(a11y.pyatspi.DESKTOP_COORDS)
    # Focus by the keys alone: a click would start a crosshair drag under the keys.
    xdotool("mousemove", str(extents.x + 600), str(extents.y + 20), "click", "1")
    check(wait(lambda: plot.getState().contains(a11y.pyatspi.STATE_FOCUSED)),
          "a click gives the plot area the focus")
    forget_events()
    xdotool("key", "2", "g")
    grid_line = ("X: %s MHz, Y: %s dB; curve 1 %s, curve 2 %s, curve 3 %s; following curve 2"
                 % (said(f32(507 * 4 / 677)), said(DRAWN[2][507]), said(DRAWN[1][507]),
                    said(DRAWN[2][507]), said(DRAWN[3][507])))
    check(wait(lambda: any(e[4] == grid_line for _, e in focused_since_clear())),
          "2 and G read %r (heard: %s)" % (grid_line, [e[4] for _, e in focused_since_clear()]))
    xdotool("key", "t")
    # A window of the program's own, beside the main one, as the main one is in the tree.
    window = wait(lambda: next((root.getChildAtIndex(i) for i in range(root.childCount)
                                if root.getChildAtIndex(i).name == "Telvaro Values"), None), 10)
    if not check(window is not None, "T opens a window named 'Telvaro Values'"):
        return
    table = wait(lambda: shallow(window, R_TABLE, "Values"), 5)
    if not check(table is not None, "it holds a table named 'Values'"):
        return
    t = table.queryTable()
    check((t.nRows, t.nColumns) == (677, 4),
          "the table has 677 rows and 4 columns (seen: %d x %d)" % (t.nRows, t.nColumns))
    headers = [t.getColumnHeader(c).name if t.getColumnHeader(c) else None for c in range(4)]
    check(headers == VALUES_HEADERS,
          "its columns are headed %s (seen: %s)" % (VALUES_HEADERS, headers))
    for row, column in ((0, 0), (338, 2), (507, 2), (676, 3)):
        expected = shown(f32(SAMPLE_X[row])) if column == 0 else shown(DRAWN[column][row])
        cell = t.getAccessibleAt(row, column)
        check(cell is not None and cell.name == expected,
              "cell (%d, %d) reads %r (seen: %r)"
              % (row, column, expected, cell.name if cell else None))
    # The keyboard crosshair's column is the selected row.
    selected = list(t.getSelectedRows())
    check(selected == [507], "the crosshair's row 507 is selected (seen: %s)" % selected)
    xdotool("key", "Escape")
    check(wait(lambda: not window.getState().contains(a11y.pyatspi.STATE_SHOWING)),
          "Escape closes the table's window")


def run(binary):
    """The checks, with the program on an Xvfb of its own."""
    server, display = a11y.start_xvfb(
        lambda argv: subprocess.Popen(argv, stdout=subprocess.DEVNULL))
    if server is None:
        check(False, "Xvfb started")
        return
    env = dict(a11y.app_env(), DISPLAY=display)
    # At another scale factor the pointer's places below are not the plot area's; the
    # names and descriptions, the axis ranges among them, must read the same.
    scale = os.environ.get("TELVARO_A11Y_SCALE")
    if scale:
        env["QT_SCALE_FACTOR"] = scale

    def xdotool(*args):
        a11y.xdotool(env, *args)

    # Listening first, as a screen reader does, so that the program announces changes.
    a11y.pyatspi.Registry.registerEventListener(on_event, NAME_CHANGED, DESCRIPTION_CHANGED,
                                                FOCUSED)
    app = subprocess.Popen([binary], env=env)
    try:
        root = wait(lambda: find_app(app.pid), 20)
        if not check(root is not None, "the program appears on the accessibility bus"):
            return
        plot = wait(lambda: find(root, R_CHART, PLOT_NAME), 10)
        if not check(plot is not None, "the plot area is in the tree, named %r" % PLOT_NAME):
            return
        # Keys and the pointer reach the window once it is on the screen.
        check(wait(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Telvaro$"], env=env,
            stdout=subprocess.DEVNULL).returncode == 0), "the window Telvaro is shown")

        for title, controls in FRAMES:
            frame = find(root, R_PANEL, title)
            if not check(frame is not None, "a frame named %r" % title):
                continue
            named = [(c.getRoleName(), c.name) for c in (frame.getChildAtIndex(i)
                                                     for i in range(frame.childCount))
                     if c is not None and c.getRoleName() in NAMED_ROLES]
            check(named == controls, "the controls of frame %r are named %s (seen: %s)"
                  % (title, [n for _, n in controls], [n for _, n in named]))
        ampersands = [n.name for n in walk(root) if "&" in (n.name or "")]
        check(not ampersands, "no name carries an ampersand (seen: %s)" % ampersands)

        check(plot.description == EMPTY_GRID,
              "before any plot the plot area is described as %r (seen: %r)"
              % (EMPTY_GRID, plot.description))
        labels = [target.name for relation in plot.getRelationSet()
                  if relation.getRelationType() == a11y.pyatspi.RELATION_LABELLED_BY
                  for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
        check(labels == AXIS_TITLES,
              "the plot area is labelled by its axis titles %s (seen: %s)" % (AXIS_TITLES, labels))
        check(find(root, R_LABEL, "Decibel") is not None, "the y axis title is a text in the tree")

        keyboard_crosshair(xdotool, root)

        # The crosshair: held, the readout labels are named by what they show; released,
        # they are empty again, and each change is announced.
        readouts = [plot.getChildAtIndex(i) for i in range(plot.childCount)]
        readouts = [r for r in readouts if r is not None and r.getRoleName() == R_LABEL]
        if check(len(readouts) == 2, "two readout labels in the plot area") and not scale:
            extents = plot.queryComponent().getExtents(a11y.pyatspi.DESKTOP_COORDS)
            check((extents.width, extents.height) == PLOT_OUTER,
                  "the plot area is %d x %d pixels (seen: %d x %d)"
                  % (PLOT_OUTER + (extents.width, extents.height)))
            inner_x, inner_y = extents.x + PLOT_BORDER, extents.y + PLOT_BORDER

            def at(x, y):
                return [str(inner_x + x), str(inner_y + y)]

            def names():
                return [r.name for r in readouts]

            # Before the first plot the plot area measures in twips from its inner corner;
            # the labels are named exactly as they read, the blank before "Y" included.
            held = ["X: %d." % (148 * TWIPS_PER_PIXEL), " Y: %d." % (68 * TWIPS_PER_PIXEL)]
            forget_events()
            xdotool("mousemove", *at(98, 48), "mousedown", "1", "mousemove", *at(148, 68))
            check(wait(lambda: names() == held),
                  "while the button is held the readouts are named %s (seen: %s)"
                  % (held, names()))
            check(wait(lambda: heard(NAME_CHANGED, (PLOT_NAME, 0))
                       and heard(NAME_CHANGED, (PLOT_NAME, 1)), 3),
                  "the readouts' new names are announced while the button is held")
            forget_events()
            xdotool("mouseup", "1")
            check(wait(lambda: names() == ["", ""]),
                  "after the release the readouts are unnamed (seen: %s)" % names())
            check(wait(lambda: heard(NAME_CHANGED, (PLOT_NAME, 0))
                       and heard(NAME_CHANGED, (PLOT_NAME, 1)), 3),
                  "the emptied readouts are announced")
            check(plot.description == EMPTY_GRID,
                  "a crosshair drag leaves the description as it was (seen: %r)"
                  % plot.description)

        for keys, expected, what in (("alt+o", DIAGRAM, "Alt+O"),
                                     ("alt+c", EMPTY_GRID, "Alt+C"),
                                     ("alt+o", DIAGRAM, "Alt+O after Alt+C")):
            forget_events()
            xdotool("key", "--clearmodifiers", keys)
            check(wait(lambda: plot.description == expected),
                  "after %s the plot area is described as %r (seen: %r)"
                  % (what, expected, plot.description))
            check(wait(lambda: heard(DESCRIPTION_CHANGED, PLOT_NAME), 3),
                  "the new description after %s is announced" % what)
        check(plot.name == PLOT_NAME, "the plot area keeps its name (seen: %r)" % plot.name)
        if not scale:
            values_table(xdotool, root, plot)

        xdotool("key", "--clearmodifiers", "alt+e")
        try:
            status = app.wait(10)
        except subprocess.TimeoutExpired:
            status = None
        check(status == 0, "Alt+E ends the program with status 0 (seen: %s)" % status)
    finally:
        stop(app)
        stop(server)


if __name__ == "__main__":
    sys.exit(a11y.main(__file__, run, __doc__, 1, RUN_TIMEOUT, "telvaro-a11y-"))
