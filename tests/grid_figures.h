// Where the grid stands on the plot area's 677 x 261 logical pixels, as the drawing rules
// place it, for the window and end-to-end tests.
#pragma once

#include <QRgb>

#include <algorithm>
#include <iterator>

namespace telvaro::test {

// In the first (twips) scale and in the diagram's alike: dotted lines at i/4 of the width
// and i/5 of the height (the far ones on the last column and row), their dots on the even
// pixels counted from the area's corner; 25 left ticks at i/25 of the height, 677 / 100
// pixels long (columns 0 to 6); and where y grows upward, 20 bottom ticks at i/20 of the
// width, standing 261 / 50 pixels up from the bottom edge (rows 255 to 260). Ticks are
// drawn over the lines.
constexpr int GridColumns[] = {169, 338, 507, 676};
constexpr int GridRows[] = {52, 104, 156, 208, 260};
constexpr int LeftTickRows[] = {10,  20,  31,  41,  52,  62,  73,  83,  93,  104, 114, 125, 135,
                                146, 156, 167, 177, 187, 198, 208, 219, 229, 240, 250, 260};
constexpr int BottomTickColumns[] = {33,  67,  101, 135, 169, 203, 236, 270, 304, 338,
                                     372, 406, 440, 473, 507, 541, 575, 609, 643, 676};

constexpr QRgb GridColour = 0x505050, TickColour = 0x000000, PlotAreaBack = 0xefefde;

template <std::size_t N>
bool among(int v, const int (&list)[N]) {
    return std::find(std::begin(list), std::end(list), v) != std::end(list);
}

// The colour the grid alone gives logical pixel (x, y) of the plot area.
inline QRgb gridColourAt(int x, int y, bool bottomTicks) {
    if ((x <= 6 && among(y, LeftTickRows)) ||
        (bottomTicks && y >= 255 && among(x, BottomTickColumns))) {
        return TickColour;
    }
    if ((among(x, GridColumns) && y % 2 == 0) || (among(y, GridRows) && x % 2 == 0)) {
        return GridColour;
    }
    return PlotAreaBack;
}

} // namespace telvaro::test
