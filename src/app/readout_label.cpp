/*
 * Paints a caption from a prepared static layout instead of through QLabel's own painting;
 * setCaption refreshes the layout that sizeHint and paintEvent both read.
 */
#include "readout_label.h"

#include <QPainter>

#include <cmath>

namespace telvaro {

ReadoutLabel::ReadoutLabel(QWidget* parent) : QLabel(parent) {
    layout_.setTextFormat(Qt::PlainText);
    layout_.setPerformanceHint(QStaticText::AggressiveCaching);
}

void ReadoutLabel::setCaption(const QString& text) {
    if (text == this->text()) {
        return;
    }
    setText(text);
    layout_.setText(text);
    // Must precede adjustSize, which takes its size from this layout through sizeHint.
    layout_.prepare(QTransform(), font());
    adjustSize();
}

QSize ReadoutLabel::sizeHint() const {
    const QSizeF text = layout_.text().isEmpty() ? QSizeF(0, 0) : layout_.size();
    // Rounded up so no fraction is cut, 20.3 giving 21; an empty caption is 0 wide but keeps the
    // font's height.
    return {int(std::ceil(text.width())),
            std::max(int(std::ceil(text.height())), fontMetrics().height())};
}

void ReadoutLabel::paintEvent(QPaintEvent*) {
    if (layout_.text().isEmpty()) {
        return;
    }
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawStaticText(QPointF(0, 0), layout_);
}

} // namespace telvaro
