// The three curves and their samples as the tests know them, written out on their own for
// the tests that check copied values against them, never taken from the program.
#pragma once

#include <QString>
#include <QStringList>

#include <cmath>
#include <utility>
#include <vector>

namespace telvaro::test {

// Curve k (1..3) at x: x² e^(0.002x) plus cos 6x, plus cos 2x sin 1.12x with |x|^2.2 for
// curve 2, plus sin 6x.
inline double curveFormula(int k, double x) {
    const double e = std::exp(x * 0.002);
    switch (k) {
    case 1:
        return x * x * e + std::cos(x * 6);
    case 2:
        return std::pow(std::abs(x), 2.2) * e + std::cos(x + x) * std::sin(x * 1.12);
    default:
        return x * x * e + std::sin(x * 6);
    }
}

// Sample i across 677 pixel columns: i times the 32-bit float nearest to 4 / 677.
inline double sampleX677(int i) {
    return double(float(4.0 / 677)) * i;
}

// Whether a number read back from text is the expected one to 1e-9 of it.
inline bool readBackNear(double read, double expected) {
    return std::abs(read - expected) <= 1e-9 * std::abs(expected);
}

// What is wrong with copied values of the three curves, one line per column of the 677,
// numbers written with that decimal separator; an empty string when nothing is.
inline QString valuesProblem(const QString& text, const QString& separator) {
    if (!text.endsWith('\n')) {
        return QStringLiteral("the values do not end with a line end");
    }
    const QStringList lines = text.chopped(1).split('\n');
    if (lines.size() != 1 + 677) {
        return QStringLiteral("%1 lines, not a header and 677 samples").arg(lines.size());
    }
    if (lines[0] != QLatin1String("x\tcurve 1\tcurve 2\tcurve 3")) {
        return QStringLiteral("the header is ") + lines[0];
    }
    for (int i = 0; i < 677; ++i) {
        QStringList cells = lines[i + 1].split('\t');
        bool readable = cells.size() == 4;
        for (QString& cell : cells) {
            readable = readable && (separator == QLatin1String(".") || !cell.contains('.'));
            cell.replace(separator, QLatin1String("."));
        }
        const double xi = sampleX677(i);
        readable = readable && readBackNear(cells[0].toDouble(), xi);
        for (int k = 1; readable && k <= 3; ++k) {
            readable = readBackNear(cells[k].toDouble(), curveFormula(k, xi));
        }
        if (!readable) {
            return QStringLiteral("sample %1 reads \"%2\"").arg(i).arg(lines[i + 1]);
        }
    }
    return {};
}

// The default plot's 677 pixel columns each hold one sample of every curve: sample i in
// column i (the copy's lines say so). Curve k there as the surface draws it, a 32-bit float.
inline std::vector<float> drawn677(int k) {
    std::vector<float> v;
    for (int i = 0; i < 677; ++i) {
        v.push_back(float(curveFormula(k, sampleX677(i))));
    }
    return v;
}

// Where a curve turns: (column, true for a peak) for each column whose sample is above or
// below both neighbours, a flat top or bottom taken at its first column; not the ends.
inline std::vector<std::pair<int, bool>> turnsOf(const std::vector<float>& v) {
    std::vector<std::pair<int, bool>> turns;
    for (int i = 1; i + 1 < int(v.size()); ++i) {
        if (v[std::size_t(i)] == v[std::size_t(i - 1)]) {
            continue; // inside a flat run: its first column decides
        }
        int j = i + 1;
        while (j < int(v.size()) && v[std::size_t(j)] == v[std::size_t(i)]) {
            ++j;
        }
        if (j == int(v.size())) {
            break;
        }
        const bool above =
            v[std::size_t(i)] > v[std::size_t(i - 1)] && v[std::size_t(i)] > v[std::size_t(j)];
        const bool below =
            v[std::size_t(i)] < v[std::size_t(i - 1)] && v[std::size_t(i)] < v[std::size_t(j)];
        if (above || below) {
            turns.emplace_back(i, above);
        }
    }
    return turns;
}

// The columns where curves a and b cross: where their difference is zero, or has the
// other sign than in the column before, when it was not zero there (starting together at
// x = 0, as curves 2 and 3 do, is no crossing).
inline std::vector<int> crossingsOf(int a, int b) {
    const std::vector<float> va = drawn677(a), vb = drawn677(b);
    std::vector<int> at;
    for (int i = 1; i < 677; ++i) {
        const float before = va[std::size_t(i - 1)] - vb[std::size_t(i - 1)];
        const float now = va[std::size_t(i)] - vb[std::size_t(i)];
        if (before != 0 && (now == 0 || (now > 0) != (before > 0))) {
            at.push_back(i);
        }
    }
    return at;
}

// A number as the spoken readout says it: three decimals at most, no trailing zeros, no
// point without a decimal after it.
inline QString said(double v) {
    QString s = QString::number(v, 'f', 3);
    while (s.endsWith('0')) {
        s.chop(1);
    }
    if (s.endsWith('.')) {
        s.chop(1);
    }
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

} // namespace telvaro::test
