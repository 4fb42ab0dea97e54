// The plot area's accessible interface and the crosshair child inside it.
#include "plot_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <array>

namespace telvaro {

namespace {

// One readout of the crosshair in the accessibility tree. Two of them take turns: a screen
// reader speaks a focus change only when the focus goes to another object than the one
// that had it, so each new readout is shown by the one that is not current.
class CrosshairInterface : public QAccessibleInterface {
public:
    explicit CrosshairInterface(QWidget* plot) : plot_(plot) {}

    bool isValid() const override { return !plot_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return plot_ ? plot_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(plot_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? readout_ : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    // The crosshair spans the plot area, so that is where it is.
    QRect rect() const override {
        if (!plot_) {
            return {};
        }
        return {plot_->mapToGlobal(QPoint(0, 0)), plot_->size()};
    }
    // The keyboard's counterpart of the pointer. Orca speaks this role as nothing but the
    // name, which is all a user wants to hear on every key press.
    QAccessible::Role role() const override { return QAccessible::Cursor; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = true;
        s.focused = current_ && plot_ && plot_->hasFocus();
        s.invisible = !current_;
        s.readOnly = true;
        return s;
    }

    QString readout_;
    bool current_ = false;

private:
    QPointer<QWidget> plot_;
};

PlotAccessibility* ownerOf(QObject* object);

class PlotInterface : public QAccessibleWidget {
public:
    explicit PlotInterface(QWidget* plot) : QAccessibleWidget(plot, QAccessible::Chart) {
        for (auto& slot : slots_) {
            slot.iface = new CrosshairInterface(plot);
            slot.id = QAccessible::registerAccessibleInterface(slot.iface);
        }
    }
    ~PlotInterface() override {
        for (const auto& slot : slots_) {
            QAccessible::deleteAccessibleInterface(slot.id);
        }
    }

    int childCount() const override {
        return QAccessibleWidget::childCount() + (current() ? 1 : 0);
    }
    QAccessibleInterface* child(int index) const override {
        if (CrosshairInterface* c = current(); c && index == QAccessibleWidget::childCount()) {
            return c;
        }
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (CrosshairInterface* c = current(); c && child == c) {
            return QAccessibleWidget::childCount();
        }
        return QAccessibleWidget::indexOfChild(child);
    }
    // Labelled by the axis titles, which are not its siblings (the y title is drawn on the
    // window), so Qt's own search for labels would not find them.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto found = QAccessibleWidget::relations(match);
        if (match & QAccessible::Label) {
            if (PlotAccessibility* owner = ownerOf(widget())) {
                for (QWidget* label : owner->labels()) {
                    if (QAccessibleInterface* iface =
                            QAccessible::queryAccessibleInterface(label)) {
                        found.append({iface, QAccessible::Label});
                    }
                }
            }
        }
        return found;
    }
    QAccessibleInterface* focusChild() const override {
        if (CrosshairInterface* c = current(); c && widget()->hasFocus()) {
            return c;
        }
        return QAccessibleWidget::focusChild();
    }

    void show(const QString& readout) {
        CrosshairInterface* previous = current();
        next_ = (next_ + 1) % slots_.size();
        CrosshairInterface* shown = slots_[next_].iface;
        if (previous) {
            previous->current_ = false;
        }
        shown->readout_ = readout;
        shown->current_ = true;
        // A reader that kept the old name of this object asks again.
        QAccessibleEvent named(shown, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
        if (widget()->hasFocus()) {
            QAccessibleEvent focus(shown, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }

    void hide() {
        CrosshairInterface* previous = current();
        if (!previous) {
            return;
        }
        previous->current_ = false;
        if (widget()->hasFocus()) {
            QAccessibleEvent focus(widget(), QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }

private:
    CrosshairInterface* current() const {
        CrosshairInterface* c = slots_[next_].iface;
        return c->current_ ? c : nullptr;
    }

    struct Slot {
        CrosshairInterface* iface = nullptr;
        QAccessible::Id id = 0;
    };
    std::array<Slot, 2> slots_;
    std::size_t next_ = 0;
};

PlotAccessibility* ownerOf(QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    return w ? w->findChild<PlotAccessibility*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QAccessibleInterface* plotFactory(const QString&, QObject* object) {
    return ownerOf(object) ? new PlotInterface(static_cast<QWidget*>(object)) : nullptr;
}

} // namespace

PlotAccessibility::PlotAccessibility(QWidget* plot) : QObject(plot), plot_(plot) {
    static const bool installed = [] {
        QAccessible::installFactory(plotFactory);
        return true;
    }();
    (void)installed;
}

void PlotAccessibility::setLabels(const QList<QWidget*>& labels) {
    labels_.clear();
    for (QWidget* w : labels) {
        labels_.append(w);
    }
}

QList<QWidget*> PlotAccessibility::labels() const {
    QList<QWidget*> alive;
    for (const QPointer<QWidget>& w : labels_) {
        if (w) {
            alive.append(w.data());
        }
    }
    return alive;
}

void PlotAccessibility::setReadout(const QString& text) {
    // The same readout again is spoken again: a key that could not move the crosshair
    // still answers.
    readout_ = text;
    // The interface exists once something has asked for it; until then there is no one
    // to tell, and what it shows later is asked of it then.
    auto* iface = dynamic_cast<PlotInterface*>(QAccessible::queryAccessibleInterface(plot_));
    if (!iface) {
        return;
    }
    if (text.isEmpty()) {
        iface->hide();
    } else {
        iface->show(text);
    }
}

} // namespace telvaro
