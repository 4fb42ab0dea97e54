// The table's cells, headers and copied text, from the traced columns.
#include "values_model.h"

#include "commands/copy_out.h"
#include "interact/readout_format.h"

#include <QLocale>

#include <algorithm>

namespace telvaro {

namespace {

// The first column's header: the x axis title, which names its unit.
const char XHeader[] = "Center Frequency (MHz)";

} // namespace

ValuesModel::ValuesModel(QObject* parent) : QAbstractTableModel(parent) {}

// Curve numbers run from 1 to 3 and index the traced flags directly. With curves 1 and 3 traced,
// curves_ becomes {1, 3}, so table column 2 shows curve 3.
void ValuesModel::setValues(const std::optional<TracedCurves>& traced,
                            std::vector<TracedColumn> columns) {
    // Rows and columns can both change, so the whole swap sits inside one model reset; attached
    // views then drop their old indexes and selection.
    beginResetModel();
    curves_.clear();
    rows_.clear();
    if (traced) {
        for (int k = 1; k <= 3; ++k) {
            if (traced->traced[std::size_t(k)]) {
                curves_.push_back(k);
            }
        }
        // Columns passed without traced curves are dropped, which leaves the model empty.
        rows_ = std::move(columns);
    }
    endResetModel();
}

// The binary search needs rows_ in ascending order of column; setValues keeps the order it is
// given. The search stops at the first row not below the column, hence the equality test: with
// rows for columns 3 and 5, asking for 4 lands on 5 and returns -1.
int ValuesModel::rowOfColumn(int column) const {
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), column,
                                     [](const TracedColumn& r, int c) { return r.column < c; });
    return at != rows_.end() && at->column == column ? int(at - rows_.begin()) : -1;
}

int ValuesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int ValuesModel::columnCount(const QModelIndex& parent) const {
    // Without rows there are no columns either, not even the x column.
    return parent.isValid() || rows_.empty() ? 0 : 1 + int(curves_.size());
}

// Section 0 is x; a later section goes through curves_ to the curve's number, which indexes the
// row's values. The result is nullopt where that curve has no value. Callers check the range
// first, as at() throws.
std::optional<double> ValuesModel::cell(int row, int section) const {
    const TracedColumn& r = rows_.at(std::size_t(row));
    return section == 0 ? std::optional(r.x)
                        : r.value[std::size_t(curves_.at(std::size_t(section - 1)))];
}

QVariant ValuesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        if (const std::optional<double> v = cell(index.row(), index.column())) {
            // As the readout shows the 32-bit sample the crosshair reads.
            return FormatReadout(double(float(*v)));
        }
        return QString();
    case Qt::EditRole:
        if (const std::optional<double> v = cell(index.row(), index.column())) {
            return *v;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant ValuesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (orientation == Qt::Vertical) {
        return section + 1;
    }
    if (section == 0) {
        return QString::fromLatin1(XHeader);
    }
    // Keeps curves_.at within range.
    if (section < columnCount()) {
        return QStringLiteral("Curve %1 (dB)").arg(curves_.at(std::size_t(section - 1)));
    }
    return {};
}

// Sorting first brings duplicates together for unique: {4, 2, 4} becomes {2, 4}.
QString ValuesModel::copyText(std::vector<int> rows) const {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const QString separator = QLocale().decimalPoint();
    QString text;
    for (int section = 0; section < columnCount(); ++section) {
        if (section > 0) {
            text += u'\t';
        }
        text += headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    text += u'\n';
    for (const int row : rows) {
        if (row < 0 || row >= rowCount()) {
            continue;
        }
        for (int section = 0; section < columnCount(); ++section) {
            if (section > 0) {
                text += u'\t';
            }
            // A missing value leaves its field blank, but its tab is already written, so later
            // values stay under their headers.
            if (const std::optional<double> v = cell(row, section)) {
                text += CopyNumber(*v, separator);
            }
        }
        text += u'\n';
    }
    return text;
}

} // namespace telvaro
