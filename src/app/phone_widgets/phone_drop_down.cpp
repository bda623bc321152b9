#include "phone_widgets/phone_drop_down.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"
#include "ui/popup_windows.h"

#include <QAbstractItemView>
#include <QListView>
#include <QPainter>
#include <QRegion>

#include <optional>

namespace corvela {

namespace {

// The list of a drop-down, outlined along the edge its window's rounded mask leaves: a
// border drawn by the style sheet lies partly outside that mask, so without a compositor
// its rounded corners are cut away and only a loose grey line stays under the last row.
class DropDownList : public QListView {
public:
    DropDownList(QColor outline, QWidget *parent) : QListView(parent), outline_(outline) {}

protected:
    bool event(QEvent *event) override {
        // The window's mask follows its size, and the list fills the window: the edge
        // changes only when the list is resized or shown. Measured at the next paint, when
        // the window has its new mask.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) edge_.reset();
        const bool done = QListView::event(event);
        if (event->type() == QEvent::Paint) {
            if (!edge_) edge_ = edge();
            QPainter p(this);
            for (const QRect &r : *edge_) p.fillRect(r, outline_);
        }
        return done;
    }

private:
    // The pixels of the list's shape that touch a pixel outside it.
    QRegion edge() const {
        QRegion shape = window()->mask().translated(-mapTo(window(), QPoint(0, 0)));
        if (shape.isEmpty()) shape = QRegion(rect(), QRegion::Rectangle);
        shape &= rect();
        const QRegion inner =
            shape & shape.translated(1, 0) & shape.translated(-1, 0) & shape.translated(0, 1) & shape.translated(0, -1);
        return shape - inner;
    }

    QColor outline_;
    std::optional<QRegion> edge_;
};

} // namespace

const QColor PhoneDropDown::kListOutline{0xD4, 0xCE, 0xC4};

PhoneDropDown::PhoneDropDown(const QStringList &items, QWidget *parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("phoneDropDown"));
    addItems(items);
    // A list view takes item style sheets; the default delegate of the popup does not.
    const LaundryColors colors = MainAppColors::of(parent);
    setView(new DropDownList(kListOutline, this));
    // A plain list below the box: the menu-like list has strips above and below its items.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"
                                 " QComboBoxPrivateContainer { background: transparent; border: none; }"
                                 " QComboBox::drop-down { border: none; width: 32px; }"
                                 " QComboBox::down-arrow { image: none; }"
                                 " QComboBox QAbstractItemView { background: white; color: %1; border: none;"
                                 " border-radius: 12px; padding: 6px; outline: none; }"
                                 " QComboBox QAbstractItemView::item { min-height: 40px; padding: 0 10px; border-radius: 8px; }"
                                 " QComboBox QAbstractItemView::item:selected { background: %2; color: %1; }")
                      .arg(colors.kTextColor().name(), withAlpha(colors.kPrimaryColor(), 0.12).name(QColor::HexArgb)));
    // The list's own window must not show square corners around the rounded list.
    finishDropDownList(this, 12);
}

void PhoneDropDown::showPopup() {
    // The list lives in a window of its own, and windows inherit no font: it would write
    // its choices in the application's font, not the one the box shows.
    view()->setFont(font());
    QComboBox::showPopup();
}

void PhoneDropDown::paintEvent(QPaintEvent *event) {
    QComboBox::paintEvent(event);
    QPainter p(this);
    p.setPen(MainAppColors::of(this).kTextColor());
    p.setFont(phoneIconFont(22));
    p.drawText(QRect(width() - 38, 0, 28, height()), Qt::AlignCenter, glyph(phoneGlyphs::kDropDown));
}

} // namespace corvela
