"""The three curves and the default plot's samples as the tests know them, written out on
their own from the curves' formulas and the sampling rule, never taken from the program."""

import math
import struct


def f32(v):
    """v rounded to a 32-bit float, as the surface draws the samples."""
    return struct.unpack("f", struct.pack("f", v))[0]


def curve(k, x):
    """The three curves' formulas."""
    e = math.exp(x * 0.002)
    if k == 1:
        return x * x * e + math.cos(x * 6)
    if k == 2:
        return abs(x) ** 2.2 * e + math.cos(x + x) * math.sin(x * 1.12)
    return x * x * e + math.sin(x * 6)


# Sample i in pixel column i of 677, at i times the float nearest 4 / 677.
SAMPLE_X = [f32(4 / 677) * i for i in range(677)]
DRAWN = {k: [f32(curve(k, x)) for x in SAMPLE_X] for k in (1, 2, 3)}


def said(v):
    """A number as the readout says it: three decimals at most, no point left alone."""
    text = ("%.3f" % v).rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def summary():
    """What the description tells of the default plot's curves: each one's first lowest and
    highest sample and where, and each two curves' first five crossings and how many more."""
    sentences = []
    for k in (1, 2, 3):
        v = DRAWN[k]
        low, high = v.index(min(v)), v.index(max(v))
        sentences.append("Curve %d is lowest at %s MHz, at %s dB"
                         % (k, said(f32(SAMPLE_X[low])), said(v[low])))
        sentences.append("It is highest at %s MHz, at %s dB"
                         % (said(f32(SAMPLE_X[high])), said(v[high])))
    for a, b in ((1, 2), (1, 3), (2, 3)):
        d = [DRAWN[a][i] - DRAWN[b][i] for i in range(677)]
        at = [i for i in range(1, 677)
              if d[i - 1] != 0 and (d[i] == 0 or (d[i] > 0) != (d[i - 1] > 0))]
        if not at:
            sentences.append("Curves %d and %d do not cross" % (a, b))
            continue
        xs = [said(f32(SAMPLE_X[i])) for i in at[:5]]
        listed = xs[0] if len(xs) == 1 else ", ".join(xs[:-1]) + " and " + xs[-1]
        sentence = "Curves %d and %d cross at %s MHz" % (a, b, listed)
        if len(at) == 6:
            sentence += ", and once more"
        elif len(at) > 6:
            sentence += ", and %d more times" % (len(at) - 5)
        sentences.append(sentence)
    return ". ".join(sentences)


def turns(k):
    """(column, peak) of each place where curve k's drawn samples turn: above or below both
    neighbours, a flat run counted at its first column; never an end."""
    v = DRAWN[k]
    found = []
    i = 1
    while i < len(v) - 1:
        j = i
        while j + 1 < len(v) and v[j + 1] == v[i]:
            j += 1
        if v[i] != v[i - 1] and j + 1 < len(v):
            if v[i] > v[i - 1] and v[i] > v[j + 1]:
                found.append((i, True))
            elif v[i] < v[i - 1] and v[i] < v[j + 1]:
                found.append((i, False))
        i = j + 1
    return found


def readout(column, k, landed=""):
    """What the keyboard crosshair says on curve k's sample in that column, after a plot."""
    return ("X: %s MHz, Y: %s dB; curve 1 %s, curve 2 %s, curve 3 %s; following curve %d%s"
            % (said(f32(column * 4 / 677)), said(DRAWN[k][column]), said(DRAWN[1][column]),
               said(DRAWN[2][column]), said(DRAWN[3][column]), k, landed))
