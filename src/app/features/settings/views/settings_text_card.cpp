/*
 * Builds a card whose two labels also hold its texts, and separately a grey note for use outside a
 * card.
 */
#include "features/settings/views/settings_text_card.h"

#include "phone_widgets/phone_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvela {

SettingsTextCard::SettingsTextCard(const QString &title, const QString &text, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("settingsTextCard"));
    // The id selector limits background and border to the card; a rule without it would also put a
    // box around each label inside.
    setStyleSheet(QStringLiteral("#settingsTextCard { background: #FFFFFF; border: 1px solid %1; border-radius: 16px; }")
                      .arg(kHairline.name()));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(6);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("cardTitle"));
    title_->setFont(phoneFont(15, 700));
    title_->setWordWrap(true);
    text_ = new QLabel(text, this);
    text_->setObjectName(QStringLiteral("cardText"));
    text_->setFont(phoneFont(13));
    text_->setWordWrap(true);
    text_->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    col->addWidget(title_);
    col->addWidget(text_);
}

QString SettingsTextCard::title() const { return title_->text(); }
QString SettingsTextCard::text() const { return text_->text(); }

// The note gets a parent but no layout, so the caller must add it to one. The caller may also
// rename it, as the receipt screen does.
QLabel *SettingsTextCard::note(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("settingsNote"));
    label->setFont(phoneFont(12, 500));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    return label;
}

} // namespace corvela
