/*
 * Builds pieces that phone screens share: the tools panel above a list, a form's heading labels
 * and a bordered card. Each piece is parented to a widget the caller passes in, and the caller
 * places the panel or card in its own layout.
 */
#include "phone_widgets/screen_parts.h"

#include "phone_widgets/filter_pill.h"
#include "phone_widgets/phone_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvela {

// panel is declared before column and so is initialised first; the layout is constructed on it,
// which means the two members must keep that order.
ListTools::ListTools(QWidget *parent) : panel(new QWidget(parent)), column(new QVBoxLayout(panel)) {
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(10);
}

// first and second stay null until this has run. A further call would add another row and point
// both members at the new pills.
void ListTools::addFilterPills(const Pill &a, const Pill &b, const std::function<void(bool second)> &chosen) {
    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    first = makeFilterPill(a.text, a.icon, panel);
    first->setObjectName(a.name);
    second = makeFilterPill(b.text, b.icon, panel);
    second->setObjectName(b.name);
    // The connection lasts as long as panel and the lambda holds its own copy of chosen, so
    // neither depends on this struct staying alive.
    QObject::connect(first, &QPushButton::clicked, panel, [chosen] { chosen(false); });
    QObject::connect(second, &QPushButton::clicked, panel, [chosen] { chosen(true); });
    pills->addWidget(first);
    pills->addWidget(second);
    pills->addStretch(1);
    column->addLayout(pills);
}

void addFormHeading(QVBoxLayout *column, QWidget *parent, const FormHeading &texts) {
    auto *overline = new QLabel(texts.overline, parent);
    QFont over = phoneFont(11, 800);
    if (texts.overlineSpacing > 0) over.setLetterSpacing(QFont::AbsoluteSpacing, texts.overlineSpacing);
    overline->setFont(over);
    overline->setStyleSheet(QStringLiteral("color: %1;").arg(texts.accent.name()));
    auto *heading = new QLabel(texts.heading, parent);
    heading->setObjectName(texts.headingName);
    heading->setFont(phoneFont(26, 800));
    auto *lead = new QLabel(texts.lead, parent);
    lead->setWordWrap(true);
    lead->setFont(phoneFont(14));
    lead->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    column->addWidget(overline);
    column->addWidget(heading);
    column->addWidget(lead);
}

FormCard formCard(QWidget *parent, const QString &name, QMargins margins, int spacing) {
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    // The name serves as both object name and style selector, so the border applies to the card
    // and not to the widgets inside it. It has to be a valid style sheet identifier.
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E6E0D6; border-radius: 16px; }").arg(name));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return {card, layout};
}

} // namespace corvela
