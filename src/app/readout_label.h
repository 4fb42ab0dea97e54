// The crosshair's readout labels: transparent, sized to their text, left edge fixed. The
// text changes with every move of a drag, so it is laid out once per change, not on every
// size query and paint the way a plain label does.
#pragma once

#include <QLabel>
#include <QStaticText>

namespace telvaro {

class ReadoutLabel : public QLabel {
    Q_OBJECT
public:
    explicit ReadoutLabel(QWidget* parent = nullptr);

    // Sets the caption and sizes the label to it.
    void setCaption(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStaticText layout_;
};

} // namespace telvaro
