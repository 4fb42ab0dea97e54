// The traced samples as a table: one row per pixel column the plot drew in, the column's x
// and each drawn curve's value there.
#pragma once

#include "plot/traced_features.h"

#include <QAbstractTableModel>
#include <QModelIndexList>

#include <array>
#include <optional>
#include <vector>

namespace telvaro {

// Columns "Center Frequency (MHz)", then "Curve k (dB)" for each curve the plot traced.
// Cells show their number as the crosshair's readout does (three decimals at most, the
// user's decimal separator); the right-aligned text is the display role, the number
// itself (as the curve gives it) the edit role. Empty before a plot and after a clear.
class ValuesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ValuesModel(QObject* parent = nullptr);

    // The rows of a new plot (nullopt: none), replacing what was there.
    void setValues(const std::optional<TracedCurves>& traced, std::vector<TracedColumn> columns);
    bool empty() const { return rows_.empty(); }

    // The row of a pixel column, or -1 where the plot drew nothing.
    int rowOfColumn(int column) const;
    // The pixel column of a row.
    int columnOfRow(int row) const { return rows_.at(std::size_t(row)).column; }

    // Those rows, in ascending order, as tab-separated lines under the header line, in the
    // copy's full precision (ten significant digits, the user's decimal separator).
    QString copyText(std::vector<int> rows) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::optional<double> cell(int row, int section) const;

    std::vector<TracedColumn> rows_;
    std::vector<int> curves_; // the curve of each column after the first
};

} // namespace telvaro
