#include "desktop/shell/elided_label.h"

#include <QResizeEvent>

namespace corvela::desk {

void ElidedLabel::setFullText(const QString &text) {
    full_ = text;
    elide();
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QSize ElidedLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(full_) + 1, QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() {
    // Until a layout gives it a width, the whole text stands: a default size would cut it.
    if (!testAttribute(Qt::WA_Resized)) {
        setText(full_);
        return;
    }
    setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width())));
}

} // namespace corvela::desk
