/*
 * Supplies the building blocks of the branch details: a summary card, a figure card and a staff
 * tile. The first two are built once and refilled in place through setBranch() and setValue(), so
 * a refresh does not rebuild widgets. The staff tile has no setter and shows the member as it was
 * at construction. The summary card depends on an order shared between its constructor and
 * setBranch(): icon rows and text lines are matched by position alone. The cards share one style
 * template, filled in with each card's object name and corner radius.
 */
#include "features/branch/views/branch_detail_parts.h"

#include "features/branch/views/branch_cards.h"
#include "features/branch/views/branch_status_pill.h"
#include "features/staff/views/staff_status_pill.h"
#include "phone_widgets/elided_label.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/initials_avatar.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvela {

namespace {

constexpr char16_t kEditGlyph = 0xE3C9;
constexpr char16_t kPersonGlyph = 0xE7FD;
constexpr char16_t kPhoneGlyph = 0xE0CD;
constexpr char16_t kPlaceGlyph = 0xE55F;

// %1 is the object name and %2 the corner radius. The name selector keeps the border off the child
// widgets, so each card must set its object name before it fills in the template.
const QString kCardStyle = QStringLiteral("#%1 { background: white; border: 1px solid #E6E0D6; border-radius: %2px; }");

// Bold text that shrinks until it fits its width, on one line.
class FitText : public QWidget {
public:
    explicit FitText(QWidget *parent) : QWidget(parent) {
        setMinimumHeight(26);
        // Ignoring the width lets the layout make this narrower than its text, which is what gives
        // the shrinking something to do. With no size hint of its own, the height stays at the
        // minimum of 26.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    // A plain field: changing it does not repaint, so the writer must call update() as well.
    QString text;

protected:
    // The size is worked out afresh at each paint, so it follows both a new text and a new width.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        QFont font = phoneFont(18, 800);
        // Steps down from 18 one pixel at a time. A text 150 wide at 18 px in a space of 120 needs
        // about 125 at 15 px and 117 at 14 px, so it stops at 14. At 8 px it gives up and the end
        // of the text is cut off. The loop needs a font sized in pixels: one sized in points
        // reports -1 and would never shrink.
        while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(text) > width())
            font.setPixelSize(font.pixelSize() - 1);
        p.setFont(font);
        p.setPen(QColor(0x1C, 0x1B, 0x1A));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
};

} // namespace

// Creates the widgets with no branch data in them; the card is meaningful only after the first
// setBranch().
BranchSummaryCard::BranchSummaryCard(std::function<void()> onEdit, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("branchSummary"));
    setStyleSheet(kCardStyle.arg(objectName()).arg(16));
    const QColor primary = MainAppColors::of(parent).kPrimaryColor();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(primaryIconTile(phoneGlyphs::kStore, 56, 28, 14, this), 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(6);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("branchDetailName"));
    name_->setFont(phoneFont(18, 800));
    name_->setWordWrap(true);
    // The status here is just a starting value, replaced by setBranch().
    pill_ = new BranchStatusPill(BranchStatus::active, this);
    mainLine_ = new QLabel(QStringLiteral("Default for new orders"), this);
    mainLine_->setFont(phoneFont(12));
    mainLine_->setStyleSheet(QStringLiteral("color: %1;").arg(primary.name()));
    names->addWidget(name_);
    names->addWidget(pill_, 0, Qt::AlignLeft);
    names->addWidget(mainLine_);
    top->addLayout(names, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(8);
    id_ = new QLabel(this);
    id_->setObjectName(QStringLiteral("branchDetailId"));
    id_->setFont(phoneFont(12, 600));
    id_->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    right->addWidget(id_, 0, Qt::AlignRight);
    edit_ = new IconButton(kEditGlyph, QStringLiteral("Edit branch"), this, 36);
    edit_->setObjectName(QStringLiteral("branchEdit"));
    edit_->setStyleSheet(QStringLiteral("background: #F2F4F6; border-radius: 8px;"));
    // The callback moves into the connection and may be empty, in which case a click does nothing.
    connect(edit_, &QAbstractButton::clicked, this, [onEdit = std::move(onEdit)] {
        if (onEdit) onEdit();
    });
    right->addWidget(edit_, 0, Qt::AlignRight);
    // Takes up the spare height, so id and edit button stay at the top when a long name wraps and
    // makes the row taller.
    right->addStretch(1);
    top->addLayout(right);
    col->addLayout(top);
    auto *rule = new QFrame(this);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: #E6E0D6;"));
    col->addWidget(rule);
    // The order of the icons is the order of the texts in setBranch(): person, phone, place,
    // schedule, calendar. A new row needs an entry at the same position in both lists.
    for (char16_t icon : {kPersonGlyph, kPhoneGlyph, kPlaceGlyph, phoneGlyphs::kSchedule, phoneGlyphs::kCalendar}) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *mark = new QLabel(glyph(icon), this);
        mark->setFont(phoneIconFont(18));
        mark->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
        auto *text = new QLabel(this);
        text->setObjectName(QStringLiteral("branchInfoLine"));
        text->setFont(phoneFont(14));
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color: #3A3935;"));
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        col->addLayout(row);
        // Only the text label is kept, since the icons do not change.
        info_ << text;
    }
}

// Can be called any number of times; each call overwrites every text that depends on the branch.
void BranchSummaryCard::setBranch(const Branch &branch) {
    name_->setText(branch.name);
    pill_->setStatus(branch.status);
    // Set on each call, so the line disappears again if the card is given a branch that is not the
    // main one.
    mainLine_->setVisible(branch.isMain());
    id_->setText(branch.id);
    // Hours and joined date are stored as display text and only get a prefix: "08:00 – 20:00"
    // becomes "Open 08:00 – 20:00". An empty value leaves the prefix standing alone.
    const QStringList lines{QStringLiteral("Manager: ") + branch.manager, branch.phone, branch.address,
                            QStringLiteral("Open ") + branch.operatingHours,
                            QStringLiteral("Operational since ") + branch.joinedDate};
    // Bounded by the number of labels, so lines must have at least as many entries as there are
    // icon rows. Index 3, for example, pairs the schedule icon with the opening hours.
    for (int i = 0; i < info_.size(); ++i) info_[i]->setText(lines[i]);
}

// Reads the labels back in row order, so before the first setBranch() it returns five empty
// strings.
QStringList BranchSummaryCard::infoLines() const {
    QStringList out;
    for (QLabel *line : info_) out << line->text();
    return out;
}

// Label and icon are fixed for the life of the card; only the value changes, and it is empty until
// setValue() is called.
BranchMetricCard::BranchMetricCard(const QString &label, char16_t icon, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("branchMetricCard"));
    setStyleSheet(kCardStyle.arg(objectName()).arg(16));
    const QColor primary = MainAppColors::of(parent).kPrimaryColor();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(6);
    auto *mark = new QLabel(glyph(icon), this);
    mark->setFont(phoneIconFont(20));
    mark->setStyleSheet(QStringLiteral("color: %1;").arg(primary.name()));
    // Held as a plain QWidget pointer because FitText is local to this source.
    value_ = new FitText(this);
    label_ = new QLabel(label, this);
    label_->setFont(phoneFont(12, 500));
    label_->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    col->addWidget(mark);
    col->addWidget(value_);
    col->addWidget(label_);
}

void BranchMetricCard::setValue(const QString &value) {
    // The cast is unchecked. It holds because the constructor puts a FitText in value_ and nothing
    // replaces it.
    static_cast<FitText *>(value_)->text = value;
    value_->update();
}

// Returns the full text even when the painted one is shrunk or cut off.
QString BranchMetricCard::value() const { return static_cast<FitText *>(value_)->text; }
QString BranchMetricCard::label() const { return label_->text(); }

// Keeps the member's id so that the owner of the tile can tell which person it stands for.
BranchStaffTile::BranchStaffTile(const StaffMember &member, QWidget *parent) : QFrame(parent), id_(member.id) {
    setObjectName(QStringLiteral("branchStaffTile"));
    setStyleSheet(kCardStyle.arg(objectName()).arg(14));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(new InitialsAvatar(member.name, 40, this));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new ElidedLabel(member.name, 1, this);
    name->setFont(phoneFont(14, 800));
    auto *role = new ElidedLabel(staffRoleLabel(member.role), 1, this);
    role->setFont(phoneFont(12));
    role->setColor(kMutedGrey);
    names->addWidget(name);
    names->addWidget(role);
    // The stretch hands the spare width to name and role and pushes the status pill to the right
    // edge; long names are elided to one line.
    row->addLayout(names, 1);
    row->addWidget(new StaffStatusPill(member.status, this), 0, Qt::AlignVCenter);
}

} // namespace corvela
