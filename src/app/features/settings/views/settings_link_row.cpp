/*
 * Lays out the row's labels and turns a left click or an activation key into one signal, clicked,
 * so a screen connects once for both ways of input. The labels themselves store the texts: the
 * getters read them back, and the setters also hide a label left without text.
 */
#include "features/settings/views/settings_link_row.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace corvela {

SettingsLinkRow::SettingsLinkRow(char16_t icon, const QString &title, const QString &subtitle, QWidget *parent,
                                 bool chevron)
    : QWidget(parent) {
    setObjectName(QStringLiteral("settingsLinkRow"));
    setCursor(Qt::PointingHandCursor);
    // Lets the row take focus by tab or click; without focus keyPressEvent gets no keys.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    const QColor text = MainAppColors::of(parent).kTextColor();
    auto *iconLabel = new QLabel(glyph(icon), this);
    iconLabel->setFont(phoneIconFont(22));
    iconLabel->setFixedWidth(24);
    iconLabel->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("title"));
    title_->setFont(phoneFont(15, 600));
    title_->setWordWrap(true);
    texts->addWidget(title_);
    subtitle_ = new QLabel(subtitle, this);
    subtitle_->setObjectName(QStringLiteral("subtitle"));
    subtitle_->setFont(phoneFont(12, 500));
    subtitle_->setWordWrap(true);
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    // An empty subtitle is hidden rather than left blank, so it takes no height and the title is
    // centred alone.
    subtitle_->setVisible(!subtitle.isEmpty());
    texts->addWidget(subtitle_);
    value_ = new QLabel(this);
    value_->setObjectName(QStringLiteral("value"));
    value_->setFont(phoneFont(14, 600));
    value_->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    value_->hide();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(16);
    row->addWidget(iconLabel, 0, Qt::AlignVCenter);
    // The stretch gives spare width to the texts, which pushes value and chevron to the far end.
    row->addLayout(texts, 1);
    row->addWidget(value_, 0, Qt::AlignVCenter);
    if (chevron) {
        auto *arrow = new QLabel(glyph(phoneGlyphs::kChevronRight), this);
        arrow->setFont(phoneIconFont(22));
        arrow->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
        row->addWidget(arrow, 0, Qt::AlignVCenter);
    }
}

QString SettingsLinkRow::title() const { return title_->text(); }
QString SettingsLinkRow::subtitle() const { return subtitle_->text(); }

void SettingsLinkRow::setSubtitle(const QString &text) {
    subtitle_->setText(text);
    subtitle_->setVisible(!text.isEmpty());
}

QString SettingsLinkRow::value() const { return value_->text(); }

void SettingsLinkRow::setValue(const QString &text) {
    value_->setText(text);
    value_->setVisible(!text.isEmpty());
}

// Acts on release, and only inside the row, so a press can be cancelled by sliding off: on a row
// 60 high, a release at y = 70 emits nothing.
void SettingsLinkRow::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        emit clicked();
}

void SettingsLinkRow::keyPressEvent(QKeyEvent *event) {
    if (isEnabled() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit clicked();
        return;
    }
    // Other keys go to the base class, which leaves them for the parent to handle.
    QWidget::keyPressEvent(event);
}

} // namespace corvela
