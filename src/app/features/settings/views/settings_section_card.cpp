/*
 * Stacks a title, the given rows and the lines between them, taking the rows as its children.
 * Three lists work together by index: rows_[i], its flag shown_[i], and dividers_[i] right below
 * it, so three rows have two dividers.
 */
#include "features/settings/views/settings_section_card.h"

#include "phone_widgets/phone_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvela {

SettingsSectionCard::SettingsSectionCard(const QString &title, const QList<QWidget *> &rows, QWidget *parent)
    : QFrame(parent), rows_(rows) {
    setObjectName(QStringLiteral("settingsSection"));
    setStyleSheet(QStringLiteral("#settingsSection { background: #FFFFFF; border: 1px solid %1; border-radius: 16px; }")
                      .arg(kHairline.name()));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 14, 0, 8);
    col->setSpacing(0);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("sectionTitle"));
    QFont font = phoneFont(11, 700);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    title_->setFont(font);
    title_->setStyleSheet(QStringLiteral("color: %1; padding-left: 16px; padding-bottom: 4px;").arg(kMutedGrey.name()));
    col->addWidget(title_);
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        rows_[i]->setParent(this);
        col->addWidget(rows_[i]);
        shown_ << true;
        if (i + 1 < rows_.size()) {
            dividers_ << rowDivider(this);
            col->addWidget(dividers_.last());
        }
    }
}

void SettingsSectionCard::setRowVisible(int index, bool visible) {
    if (index < 0 || index >= rows_.size()) return;
    // Kept as a flag because isVisible is false for every row while the card itself is not on
    // screen.
    shown_[index] = visible;
    rows_[index]->setVisible(visible);
    qsizetype last = -1;
    for (qsizetype i = 0; i < rows_.size(); ++i)
        if (shown_[i]) last = i;
    for (qsizetype i = 0; i < dividers_.size(); ++i) dividers_[i]->setVisible(shown_[i] && i < last);
}

QString SettingsSectionCard::title() const { return title_->text(); }

QWidget *SettingsSectionCard::rowDivider(QWidget *parent) {
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("rowDivider"));
    auto *row = new QHBoxLayout(holder);
    // The inset matches the start of the text in SettingsLinkRow: 16 margin, 24 icon and 16
    // spacing make 56.
    row->setContentsMargins(56, 0, 0, 0);
    auto *line = new QWidget(holder);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground, true);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(kHairline.name()));
    row->addWidget(line);
    return holder;
}

} // namespace corvela
