/*
 * Builds the cards of the staff grid from a member and a status handed in by the caller. A card
 * copies what it shows into its child widgets and keeps only the member's id and the open
 * callback, so changed member data needs a new card. Taps leave it by two paths: the schedule
 * button's signal runs onSchedule, and a left release that reaches the card itself runs onOpen.
 */
#include "features/staff/views/staff_cards.h"

#include "features/staff/views/staff_status_pill.h"
#include "phone_widgets/elided_label.h"
#include "phone_widgets/initials_avatar.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvela {

namespace {

constexpr char16_t kCalendarGlyph = 0xE935;
constexpr char16_t kAddGlyph = 0xE145;

QWidget *metricTile(const QString &label, const QString &value, const QColor &valueColour, QWidget *parent) {
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("staffMetricTile"));
    // The selector goes by object name, so the background and corners stay on the frame and don't
    // spread to the labels inside it.
    tile->setStyleSheet(QStringLiteral("#staffMetricTile { background: #F6F3EE; border-radius: 12px; }"));
    auto *col = new QVBoxLayout(tile);
    col->setContentsMargins(12, 8, 12, 8);
    col->setSpacing(2);
    auto *caption = new ElidedLabel(label.toUpper(), 1, tile);
    caption->setFont(phoneFont(10, 700));
    caption->setColor(kMutedGrey);
    auto *shown = new ElidedLabel(value, 1, tile);
    shown->setFont(phoneFont(15, 800));
    shown->setColor(valueColour);
    col->addWidget(caption);
    col->addWidget(shown);
    return tile;
}

} // namespace

StaffCard::StaffCard(const StaffMember &member, StaffStatus status, std::function<void()> onOpen,
                     std::function<void()> onSchedule, QWidget *parent)
    : QFrame(parent), id_(member.id), onOpen_(std::move(onOpen)) {
    setObjectName(QStringLiteral("staffCard"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("#staffCard { background: white; border: 1px solid #E6E0D6; border-radius: 16px; }"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new InitialsAvatar(member.name, 48, this), 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new ElidedLabel(member.name, 1, this);
    name->setObjectName(QStringLiteral("staffCardName"));
    name->setFont(phoneFont(16, 800));
    auto *role = new ElidedLabel(staffRoleLabel(member.role), 1, this);
    role->setObjectName(QStringLiteral("staffCardRole"));
    role->setFont(phoneFont(13));
    role->setColor(kMutedGrey);
    names->addWidget(name);
    names->addWidget(role);
    top->addLayout(names, 1);
    pill_ = new StaffStatusPill(status, this);
    top->addWidget(pill_, 0, Qt::AlignTop);
    col->addLayout(top);

    const QColor primary = MainAppColors::of(parent).kPrimaryColor();
    auto *metrics = new QHBoxLayout;
    metrics->setSpacing(8);
    metrics->addWidget(metricTile(member.metric1Label, member.metric1Value, QColor(0x1C, 0x1B, 0x1A), this), 1);
    metrics->addWidget(metricTile(member.metric2Label, member.metric2Value, primary, this), 1);
    col->addLayout(metrics);

    schedule_ = new PhoneButton(glyph(kCalendarGlyph) + QStringLiteral("  View Schedule"), PhoneButton::Kind::Outlined, this);
    schedule_->setObjectName(QStringLiteral("staffViewSchedule"));
    // The callback lives in the connection's lambda, not in a field, and goes when the connection
    // does. An empty std::function is skipped because calling one throws std::bad_function_call.
    connect(schedule_, &QPushButton::clicked, this, [onSchedule = std::move(onSchedule)] {
        if (onSchedule) onSchedule();
    });
    col->addWidget(schedule_);
}

void StaffCard::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    // Qt sends the release to the widget that took the press, even with the pointer elsewhere; the
    // rect test drops a press that was dragged off the card. onOpen_ runs last, so nothing here
    // touches the card after it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen_) onOpen_();
}

// The base class gets the tap callback and all the content; only the object name is set here.
HireStaffCard::HireStaffCard(std::function<void()> onTap, QWidget *parent)
    : DashedInviteCard(kAddGlyph, QStringLiteral("Hire New Staff"), QStringLiteral("Expansion plans? Onboard someone new."),
                       {QColor(0xB0, 0xAC, 0xA4)}, std::move(onTap), parent) {
    setObjectName(QStringLiteral("hireStaffCard"));
}

} // namespace corvela
