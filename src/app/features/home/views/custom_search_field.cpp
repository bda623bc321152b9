/*
 * Puts an icon and a frameless line edit in a row and paints the rounded box behind them itself,
 * which is why both children have transparent backgrounds.
 */
#include "features/home/views/custom_search_field.h"

#include "phone_widgets/phone_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace corvela {

namespace {
constexpr char16_t kSearchGlyph = 0xE8B6;
}

CustomSearchField::CustomSearchField(const QString &hint, std::function<void(const QString &)> onChanged,
                                     QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("customSearchField"));
    setFixedHeight(52);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(10);
    auto *icon = new QLabel(glyph(kSearchGlyph), this);
    icon->setFont(phoneIconFont(22));
    icon->setStyleSheet(QStringLiteral("color: #9CA3AF; background: transparent;"));
    row->addWidget(icon);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("searchEdit"));
    edit_->setPlaceholderText(hint);
    edit_->setFrame(false);
    edit_->setFont(phoneFont(15, 500));
    edit_->setInputMethodHints(Qt::ImhNoPredictiveText);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: #111827; }"));
    row->addWidget(edit_, 1);
    // textEdited fires for the user's edits but not for setText(), so code that fills the field
    // through edit() does not trigger the change action and must start any search itself. An empty
    // action is allowed and ignored.
    connect(edit_, &QLineEdit::textEdited, this, [onChanged = std::move(onChanged)](const QString &text) {
        if (onChanged) onChanged(text);
    });
}

void CustomSearchField::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE5, 0xE7, 0xEB), 1));
    p.setBrush(Qt::white);
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so it stays sharp and is not
    // cut at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

} // namespace corvela
