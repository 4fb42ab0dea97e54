#!/usr/bin/python3
"""What Orca speaks in the telvaro window, read from Orca's own log, driven by xdotool.

Usage: /usr/bin/python3 tst_orca.py fields   /path/to/telvaro
       /usr/bin/python3 tst_orca.py keyboard /path/to/telvaro
       /usr/bin/python3 tst_orca.py readouts /path/to/telvaro
       /usr/bin/python3 tst_orca.py menu     /path/to/telvaro
       /usr/bin/python3 tst_orca.py sweep    /path/to/telvaro
       /usr/bin/python3 tst_orca.py nosound  /path/to/telvaro

fields:   Tab from start through the five fields: each field's label is spoken the first
          time, and the plot area is spoken with its role.
keyboard: Enter in the last field moves to the plot area, then Right three times: each
          readout of the keyboard crosshair is spoken, as the readout labels show it.
menu:     after "Print Plots", Shift+F10 in the plot area opens its menu, and Orca speaks
          each item as Down reaches it: "Copy Picture", "Copy Values", "Copy Both"; the
          Menu key opens it again, Escape closes it and the plot area is spoken again.
readouts: after "Print Plots", the plot area reached by Tab, then Right, 2 and Right: each
          readout, with the curves' values and the curve followed, goes out over AT-SPI
          as a focus change to a child of the plot area named by it, and Orca speaks it;
          Escape gives the plot area back. Home as the first key then shows the
          crosshair at the left edge, and 1 puts it on curve 1 there, where every value
          is a whole number, heard without a point. Tab goes on to the next control.
sweep:    after "Print Plots", Home in the plot area, then Space, on a sound server of the
          run's own: nothing is spoken while curve 1 plays, and where the sweep ended,
          once, when it has.
nosound:  the same with no sound server: Space is answered with "No sound device".
values:   after "Print Plots", the plot area reached by Tab is spoken with its summary;
          ']' jumps to curve 1's next peak or valley and the readout says which; T opens
          the values table, where Orca speaks a cell with its column header.

Each run has its own session bus, Xvfb, speech-dispatcher and Orca (orca_session.py,
over a11y_session.py).
Needs orca, speech-dispatcher with espeak-ng, at-spi2-core, python3-pyatspi, Xvfb and
xdotool. Exits 0 when every check holds, 1 when one fails.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y_session as a11y  # noqa: E402
import orca_session  # noqa: E402
from a11y_session import check  # noqa: E402
from curve_figures import DRAWN, f32, readout, said, turns  # noqa: E402

# The fields by the labels level with them, runs of blanks read as one, from the first
# field, which has the focus at start, to the last.
FIELDS = ["Center Frequency (MHz)", "Filter Sections (N)", "Riple (dB)",
          "Band Width (MHz)", "Unloaded Q"]
PLOT_NAME = "Decibel against Center Frequency (MHz)"
# How Orca 43 speaks a focused object: its name, then its role, as one sentence.
FIELD_SPOKEN = "%s text."
# Orca names an object by its first labelled-by relation, and Qt's bridge gives each label
# a relation of its own: the chart, labelled by its y title and then its x title, is heard
# by the first, and its name and description follow in the tree.
PLOT_SPOKEN = "Decibel chart."
NEXT_SPOKEN = "Phase push button."  # the control after the plot area in the tab order

# What the keyboard crosshair reads after a plot: where it is, then each curve's value in
# its column, then, while it follows one, which. A number is heard without a point when no
# decimal is left.
NUMBER = r"(-?\d+(?:\.\d+)?)"
AFTER_PLOT = re.compile(r"X: %s MHz, Y: %s dB; curve 1 %s, curve 2 %s, curve 3 %s"
                        r"(; following curve (\d))?$" % ((NUMBER,) * 5))
# At the left edge after the plot, on curve 1: x is 0, and the curves' values there are
# 1 + 0, 0 + 0 and 0 + 0 (their squares vanish, cos 0 is 1 and sin 0 is 0).
ON_CURVE_1_AT_THE_LEFT_EDGE = "X: 0 MHz, Y: 1 dB; curve 1 1, curve 2 0, curve 3 0; following curve 1"
TWIPS_PER_PIXEL = 15  # one pixel column at 96 dpi, the plot area's step before any plot

FOCUSED = "object:state-changed:focused"
focus_events = []  # (name, parent's name) of each object that took the focus


def on_focus(event):
    if not event.detail1:
        return
    try:
        parent = event.source.parent
        focus_events.append((event.source.name, parent.name if parent else None))
    except a11y.GLib.Error:  # gone already
        pass


def spoken_as(text):
    """Orca ends a sentence that ends in a letter or digit with a full stop."""
    return lambda said: said == text or (text[-1:].isalnum() and said == text + ".")


def expect_spoken(session, text, what, timeout=10.0):
    """Checks that Orca speaks text after the mark; says what it spoke instead if not."""
    said = session.log.wait_for(spoken_as(text), timeout)
    return check(said, "%s: Orca says %r" % (what, said) if said else
                 "%s: Orca says %r (it said: %s)" % (what, text, session.log.since_mark()))


def first_field_focused(root):
    field = a11y.find(root, "text", FIELDS[0])
    return field is not None and field.getState().contains(a11y.pyatspi.STATE_FOCUSED)


def start(session, binary, *args):
    """Starts the program, then Orca, which takes up the window that is open: a program
    that has only just reached the accessibility bus may tell of its first focus before
    a reader that is running already has heard of the program."""
    a11y.pyatspi.Registry.registerEventListener(on_focus, FOCUSED)
    app = session.launch([binary, *args])
    root = a11y.wait(lambda: a11y.find_app(app.pid), 20)
    if not check(root is not None, "the program appears on the accessibility bus"):
        return None
    if not check(a11y.wait(lambda: first_field_focused(root), 10),
                 "at start the field %r has the focus" % FIELDS[0]):
        return None
    if not check(session.start_orca(), "Orca started and ready"):
        return None
    first = expect_spoken(session, FIELD_SPOKEN % FIELDS[0], "Orca starts", 20)
    return root if first else None


def tab_through_fields(session, last):
    """Tab from the first field to field number last: Orca speaks each field's label the
    first time it gets there. Each key waits for the last one's words."""
    for name in FIELDS[1:last + 1]:
        session.log.set_mark()
        session.xdotool("key", "Tab")
        if not expect_spoken(session, FIELD_SPOKEN % name, "Tab to the field %r" % name):
            return False
    return True


def fields(session, binary):
    if not start(session, binary):
        return
    if not tab_through_fields(session, len(FIELDS) - 1):
        return
    session.log.set_mark()
    session.xdotool("key", "Tab")
    expect_spoken(session, PLOT_SPOKEN, "Tab from the last field")


def number(readout, prefix):
    """The number after prefix in a readout, a trailing decimal point allowed."""
    text = readout[len(prefix):].split(",")[0].split(";")[0].strip()
    return float(text.rstrip("."))


def heard(label):
    """A readout label's text as the spoken readout says it: a number that ends in its
    point (the labels' "0.###") is said without it."""
    return re.sub(r"(\d)\.$", r"\1", label)


def keyboard(session, binary):
    root = start(session, binary)
    if not root or not tab_through_fields(session, len(FIELDS) - 1):
        return
    plot = a11y.find(root, "chart", PLOT_NAME)
    if not check(plot is not None, "the plot area is a chart named %r" % PLOT_NAME):
        return
    labels = [plot.getChildAtIndex(i) for i in range(plot.childCount)]
    labels = [c for c in labels if c is not None and c.getRoleName() == "label"]
    if not check(len(labels) == 2, "two readout labels in the plot area"):
        return
    session.log.set_mark()
    session.xdotool("key", "Return")
    if not expect_spoken(session, PLOT_SPOKEN, "Enter in the last field"):
        return
    xs = []
    for press in range(1, 4):
        session.log.set_mark()
        del focus_events[:]
        session.xdotool("key", "Right")
        got = a11y.wait(
            lambda: [n for n, parent in focus_events if parent == PLOT_NAME], 10)
        if not check(got, "Right #%d: a child of the plot area takes the focus" % press):
            return
        readout = got[-1]
        # What is heard begins with what the labels show, "X: a." and " Y: b." in whole
        # twips, but with no point after a whole number.
        shown = "%s, %s" % (labels[0].name, labels[1].name.lstrip())
        said = "%s, %s" % (heard(labels[0].name), heard(labels[1].name.lstrip()))
        check(readout == said and labels[0].name.startswith("X: ")
              and labels[0].name.endswith(".") and labels[1].name.endswith("."),
              "Right #%d: the crosshair is named by the readout labels %r, heard as %r "
              "(named: %r)" % (press, shown, said, readout))
        expect_spoken(session, readout, "Right #%d" % press)
        xs.append(number(readout, "X: "))
    # Before any plot the plot area measures in twips: one column to the right each time.
    steps = [b - a for a, b in zip(xs, xs[1:])]
    check(steps == [TWIPS_PER_PIXEL] * 2,
          "each Right moves %d twips to the right (x: %s)" % (TWIPS_PER_PIXEL, xs))
    tab_away(session)


def tab_away(session):
    """Tab with a readout shown: the reader goes on to the next control, and the plot area
    does not call it back on the way."""
    session.log.set_mark()
    tab = session.log.mark
    session.xdotool("key", "Tab")
    expect_spoken(session, NEXT_SPOKEN, "Tab from the plot area")
    said = session.log.spoken[tab:session.log.mark]
    check(PLOT_SPOKEN not in said,
          "on its way there Orca does not speak the plot area again (it said: %s)" % said)


def readout_after(session, key, what):
    """Presses key in the plot area: a child of the plot area named by the readout takes
    the focus over AT-SPI, and Orca speaks that name. Returns the readout's figures."""
    session.log.set_mark()
    del focus_events[:]
    session.xdotool("key", key)
    got = a11y.wait(lambda: [n for n, parent in focus_events if parent == PLOT_NAME], 10)
    if not check(got, "%s: a child of the plot area takes the focus (seen: %s)"
                 % (what, focus_events)):
        return None
    readout = got[-1]
    figures = AFTER_PLOT.match(readout)
    check(figures, "%s: %r reads where the crosshair is and each curve's value" % (what, readout))
    expect_spoken(session, readout, what)
    return figures


def plot_and_tab_to_the_plot_area(session):
    """Alt+O plots and takes the focus to "Print Plots"; the last two buttons come after it,
    and from the first field the plot area is five Tabs on."""
    session.xdotool("key", "alt+o")
    if not expect_spoken(session, "Print Plots push button.", "Alt+O"):
        return False
    session.log.set_mark()
    session.xdotool("key", *(["Tab"] * 8))
    return expect_spoken(session, PLOT_SPOKEN, "eight Tabs on from \"Print Plots\"")


def readouts(session, binary):
    if not start(session, binary) or not plot_and_tab_to_the_plot_area(session):
        return
    first = readout_after(session, "Right", "Right")
    snapped = readout_after(session, "2", "2")
    if not first or not snapped:
        return
    check(snapped.group(7) == "2" and snapped.group(2) == snapped.group(4),
          "2: the crosshair follows curve 2, its Y is curve 2's value (%r)" % snapped.group(0))
    check(snapped.group(1) == first.group(1), "2: the crosshair keeps its column")
    along = readout_after(session, "Right", "Right along curve 2")
    if along:
        check(along.group(7) == "2" and along.group(2) == along.group(4)
              and float(along.group(1)) > float(snapped.group(1)),
              "Right along curve 2: one column on, still on curve 2 (%r)" % along.group(0))
    # The crosshair taken away in the plot area: the plot area itself is spoken again.
    session.log.set_mark()
    del focus_events[:]
    session.xdotool("key", "Escape")
    check(a11y.wait(lambda: any(n == PLOT_NAME for n, _ in focus_events), 10),
          "with no readout the plot area has the focus again (seen: %s)" % focus_events)
    expect_spoken(session, PLOT_SPOKEN, "Escape")
    if not readout_after(session, "Right", "Right after Escape"):
        return
    # Taken away again, then shown by Home at the left edge, in the row it was left in.
    session.log.set_mark()
    session.xdotool("key", "Escape")
    if not expect_spoken(session, PLOT_SPOKEN, "Escape again"):
        return
    edge = readout_after(session, "Home", "Home as the first key")
    if not edge:
        return
    check(edge.group(1, 3, 4, 5) == ("0", "1", "0", "0") and not edge.group(6),
          "Home as the first key: at the left edge, x 0, the curves 1, 0 and 0 (%r)"
          % edge.group(0))
    onto = readout_after(session, "1", "1 at the left edge")
    if onto:
        check(onto.group(0) == ON_CURVE_1_AT_THE_LEFT_EDGE,
              "1 at the left edge: %r is read as %r"
              % (onto.group(0), ON_CURVE_1_AT_THE_LEFT_EDGE))
        tab_away(session)


MENU_ITEMS = ["Copy Picture", "Copy Values", "Copy Both"]


def expect_item(session, item, what):
    """Orca speaks a menu item by its name, with whatever it says of its role and state."""
    said = session.log.wait_for(lambda s: s.startswith(item), 10)
    return check(said, "%s: Orca says %r" % (what, said) if said else
                 "%s: Orca says %r (it said: %s)" % (what, item, session.log.since_mark()))


def menu(session, binary):
    if not start(session, binary) or not plot_and_tab_to_the_plot_area(session):
        return
    session.log.set_mark()
    session.xdotool("key", "shift+F10")
    if not expect_item(session, MENU_ITEMS[0], "Shift+F10 in the plot area"):
        return
    for item in MENU_ITEMS[1:]:
        session.log.set_mark()
        session.xdotool("key", "Down")
        if not expect_item(session, item, "Down in the menu"):
            return
    session.log.set_mark()
    session.xdotool("key", "Escape")
    if not expect_spoken(session, PLOT_SPOKEN, "Escape from the menu"):
        return
    session.log.set_mark()
    session.xdotool("key", "Menu")
    expect_item(session, MENU_ITEMS[0], "the Menu key in the plot area")
    session.log.set_mark()
    session.xdotool("key", "Escape")
    expect_spoken(session, PLOT_SPOKEN, "Escape from the menu again")


# Where a sweep of curve 1 ends: the last column, x = 676 x 4 / 677, and the first of the
# curves' samples in it (i = 676, x = 3.994091500).
AT_THE_END_OF_CURVE_1 = ("X: 3.994 MHz, Y: 16.473 dB; curve 1 16.473, curve 2 21.342, "
                         "curve 3 15.161; following curve 1")


def plot_and_home(session, binary):
    """Plots, Tabs into the plot area and shows the crosshair at its left edge."""
    if not start(session, binary):
        return False
    session.xdotool("key", "alt+o")
    if not expect_spoken(session, "Print Plots push button.", "Alt+O"):
        return False
    session.log.set_mark()
    session.xdotool("key", *(["Tab"] * 8))
    if not expect_spoken(session, PLOT_SPOKEN, "eight Tabs on from \"Print Plots\""):
        return False
    return bool(readout_after(session, "Home", "Home"))


def sweep(session, binary):
    if not check(session.start_sound(), "the sound server started: "
                 + (session.output_of("pulse") if os.path.exists(
                     os.path.join(session.base, "pulse.out")) else "")):
        return
    if not plot_and_home(session, binary):
        return
    session.log.set_mark()
    space = session.log.mark
    session.xdotool("key", "space")
    if not expect_spoken(session, AT_THE_END_OF_CURVE_1, "Space, at the end of the sweep", 15):
        return
    # Escape then gives the plot area back; by then all that the sweep made Orca say is
    # in the log.
    session.log.set_mark()
    session.xdotool("key", "Escape")
    if not expect_spoken(session, PLOT_SPOKEN, "Escape after the sweep"):
        return
    said = session.log.spoken[space:session.log.mark]
    readouts = [s for s in said if s.startswith("X: ")]
    check(len(readouts) == 1 and spoken_as(AT_THE_END_OF_CURVE_1)(readouts[0]),
          "one readout for the whole sweep, where it ended (Orca said: %s)" % said)


def nosound(session, binary):
    session.start_sound(server=False)
    if not plot_and_home(session, binary):
        return
    session.log.set_mark()
    session.xdotool("key", "space")
    expect_spoken(session, "No sound device", "Space with no sound server")


def values(session, binary):
    if not start(session, binary):
        return
    session.xdotool("key", "alt+o")
    if not expect_spoken(session, "Print Plots push button.", "Alt+O"):
        return
    session.log.set_mark()
    session.xdotool("key", *(["Tab"] * 8))
    if not expect_spoken(session, PLOT_SPOKEN, "eight Tabs on from \"Print Plots\""):
        return
    # One sentence of the summary, worked out from curve 1's formula: its lowest sample.
    low = DRAWN[1].index(min(DRAWN[1]))
    sentence = "Curve 1 is lowest at %s MHz, at %s dB" % (said(f32(low * 4 / 677)),
                                                          said(DRAWN[1][low]))
    heard = session.log.wait_for(lambda s: sentence in s, 10)
    check(heard, "the plot area's summary is heard: %r (it said: %s)"
          % (sentence, session.log.since_mark()))
    # The first key is ']' from the middle column: curve 1's next turn right of it.
    column, peak = next(t for t in turns(1) if t[0] > 338)
    jump = readout(column, 1, "; peak" if peak else "; valley")
    session.log.set_mark()
    session.xdotool("key", "bracketright")
    if not expect_spoken(session, jump, "] in the plot area"):
        return
    # The table opens on the crosshair's row, which Orca reads cell by cell; Right then goes
    # to curve 1's cell there, which Orca speaks with its column header.
    row = [("%.3f" % v).rstrip("0") for v in (f32(column * 4 / 677), DRAWN[1][column],
                                                DRAWN[2][column], DRAWN[3][column])]
    session.log.set_mark()
    session.xdotool("key", "t")
    if not check(session.log.wait_for(lambda s: s.startswith(row[3]), 10),
                 "T: Orca reads the table's row %s (it said: %s)" % (row, session.log.since_mark())):
        return
    session.log.set_mark()
    session.xdotool("key", "Right")
    header = "Curve 1 (dB) column header %s" % row[1]
    cell = session.log.wait_for(lambda s: s.startswith(header), 10)
    check(cell, "Right in the table: Orca says %r (it said: %s)"
          % (header, session.log.since_mark()))


MODES = {"fields": fields, "keyboard": keyboard, "readouts": readouts, "menu": menu,
         "sweep": sweep, "nosound": nosound, "values": values}


def body(session, mode, binary):
    MODES[mode](session, binary)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] not in MODES:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(orca_session.main(__file__, body, __doc__, 2))
