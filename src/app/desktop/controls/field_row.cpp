/*
 * Shows a label and a value side by side. The value is kept nowhere but in its text label, so what
 * is displayed is also what valueText() reads.
 */
#include "desktop/controls/field_row.h"

#include "desktop/controls/selectable_text.h"
#include "desktop/desktop_theme.h"

#include <QHBoxLayout>

namespace corvela::desk {

FieldRow::FieldRow(const QString &label, const QString &value, bool bold, QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    auto *name = new QLabel(label, this);
    name->setProperty("role", QStringLiteral("secondary"));
    name->setFixedWidth(130);
    // Aligned to the top, the label stays level with the first line of a value that wraps.
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    value_ = new SelectableText(value.isEmpty() ? QStringLiteral("\u2014") : value, this);
    value_->setObjectName(QStringLiteral("value"));
    value_->setWordWrap(true);
    const auto &styles = desktopTextStyles();
    value_->setFont((bold ? styles.strongBody : styles.body).font());
    layout->addWidget(name);
    layout->addWidget(value_, 1);
}

// A row given an empty value reads back as the dash, not as an empty string.
QString FieldRow::valueText() const { return value_->text(); }

void FieldRow::setValue(const QString &value) { value_->setText(value.isEmpty() ? QStringLiteral("\u2014") : value); }

} // namespace corvela::desk
