// The plot area as assistive technology meets it: a chart, and while the keyboard crosshair
// is shown, a focusable child that stands for the crosshair and is named by its readout.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace telvaro {

// Made as a child of the plot area's widget; from then on that widget is presented as a
// chart. A screen reader speaks what takes the focus, so each readout is handed to it as
// the crosshair taking the accessibility focus anew, inside the plot area, the way an item
// view hands over its current cell.
class PlotAccessibility : public QObject {
    Q_OBJECT
public:
    explicit PlotAccessibility(QWidget* plot);

    // What the crosshair reads now; empty while no crosshair is shown.
    QString readout() const { return readout_; }
    // The widgets that label the chart (its axis titles), told as its labelled-by relations.
    void setLabels(const QList<QWidget*>& labels);
    QList<QWidget*> labels() const;

public slots:
    // A new readout, spoken at once while the plot area has the focus; the empty text takes
    // the crosshair away, and the plot area itself has the accessibility focus again.
    void setReadout(const QString& text);

private:
    QWidget* plot_;
    QString readout_;
    QList<QPointer<QWidget>> labels_;
};

} // namespace telvaro
