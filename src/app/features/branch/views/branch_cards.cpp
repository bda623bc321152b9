/*
 * Builds the tiles of the branch grid: a card for an existing branch and an inviting card for a
 * new one. A BranchCard copies what it shows out of the Branch when it is constructed and keeps
 * only the id, so a changed branch needs a new card. Taps leave through callbacks given by the
 * creator: the delete button calls one, a left click released on the card calls the other. The
 * card itself neither opens nor deletes anything. primaryIconTile is shared with other views,
 * while the metric tiles are local.
 */
#include "features/branch/views/branch_cards.h"

#include "features/branch/views/branch_status_pill.h"
#include "phone_widgets/elided_label.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace corvela {

namespace {

// These code points lie in the private use area, so they show as icons only in an icon font.
constexpr char16_t kHomeGlyph = 0xE88A;
constexpr char16_t kDeleteGlyph = 0xE872;
constexpr char16_t kAddBusinessGlyph = 0xE729;

// Builds one small figure box. The value is fixed at creation; the number label has an object name
// but no setter here.
QWidget *metricTile(const QString &label, qint64 value, const QColor &primary, QWidget *parent) {
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("branchMetricTile"));
    // Selecting by object name keeps the background and rounding off the two labels inside, which
    // would inherit a bare rule.
    tile->setStyleSheet(QStringLiteral("#branchMetricTile { background: #F2F4F6; border-radius: 10px; }"));
    auto *col = new QVBoxLayout(tile);
    col->setContentsMargins(12, 8, 12, 8);
    col->setSpacing(2);
    auto *caption = new QLabel(label.toUpper(), tile);
    QFont small = phoneFont(10, 800);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    caption->setFont(small);
    caption->setStyleSheet(QStringLiteral("color: #737687;"));
    // Printed as plain digits without grouping: 1200 shows as "1200".
    auto *number = new QLabel(QString::number(value), tile);
    number->setObjectName(QStringLiteral("branchMetricValue"));
    number->setFont(phoneFont(17, 800));
    number->setStyleSheet(QStringLiteral("color: %1;").arg(primary.name()));
    col->addWidget(caption);
    col->addWidget(number);
    return tile;
}

} // namespace

QLabel *primaryIconTile(char16_t icon, int size, int iconSize, int radius, QWidget *parent) {
    const QColor primary = MainAppColors::of(parent).kPrimaryColor();
    auto *tile = new QLabel(glyph(icon), parent);
    tile->setFont(phoneIconFont(iconSize));
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    // The two colours fill %1 and %2 in one call, then the radius fills %3. HexArgb is needed for
    // the background because the default name() drops the alpha and would paint the tile in solid
    // primary.
    tile->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: %3px;")
                            .arg(primary.name(), withAlpha(primary, 0.1).name(QColor::HexArgb))
                            .arg(radius));
    return tile;
}

// onOpen is kept as a member for mouseReleaseEvent, while onDelete moves into the button's
// connection. For the main branch onDelete is never used and is simply dropped with the
// constructor's arguments.
BranchCard::BranchCard(const Branch &branch, std::function<void()> onOpen, std::function<void()> onDelete,
                       QWidget *parent)
    : QFrame(parent), id_(branch.id), onOpen_(std::move(onOpen)) {
    setObjectName(QStringLiteral("branchCard"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("#branchCard { background: white; border: 1px solid #E6E0D6; border-radius: 16px; }"));
    // Caps the height so that a tall grid cell does not stretch the card without limit.
    setMaximumHeight(250);
    const QColor primary = MainAppColors::of(parent).kPrimaryColor();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(primaryIconTile(phoneGlyphs::kStore, 44, 22, 12, this), 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new ElidedLabel(branch.name, 1, this);
    name->setObjectName(QStringLiteral("branchCardName"));
    name->setFont(phoneFont(15, 800));
    // The main branch shows a fixed line in place of its manager, so the manager's name does not
    // appear on that card.
    auto *sub = new ElidedLabel(branch.isMain() ? QStringLiteral("Default for orders") : branch.manager, 1, this);
    sub->setObjectName(QStringLiteral("branchCardManager"));
    sub->setFont(phoneFont(13));
    sub->setColor(kMutedGrey);
    names->addWidget(name);
    names->addWidget(sub);
    top->addLayout(names, 1);
    // The house takes the place of the delete button, so delete_ stays null and the main branch
    // cannot be deleted from here. Callers of deleteButton() must allow for null.
    if (branch.isMain()) {
        auto *house = new QLabel(glyph(kHomeGlyph), this);
        house->setObjectName(QStringLiteral("branchMainMark"));
        house->setFont(phoneIconFont(20));
        house->setToolTip(QStringLiteral("Main branch \u00b7 default for orders"));
        house->setStyleSheet(QStringLiteral("color: %1;").arg(primary.name()));
        top->addWidget(house, 0, Qt::AlignTop);
    } else {
        delete_ = new IconButton(kDeleteGlyph, QStringLiteral("Delete branch"), this, 32);
        delete_->setObjectName(QStringLiteral("branchDelete"));
        // The lambda owns the callback and lives as long as the connection. Calling an empty
        // std::function would throw, hence the test.
        connect(delete_, &QAbstractButton::clicked, this, [onDelete = std::move(onDelete)] {
            if (onDelete) onDelete();
        });
        top->addWidget(delete_, 0, Qt::AlignTop);
    }
    col->addLayout(top);

    auto *metrics = new QHBoxLayout;
    metrics->setSpacing(8);
    metrics->addWidget(metricTile(QStringLiteral("Open Orders"), branch.openOrders, primary, this), 1);
    metrics->addWidget(metricTile(QStringLiteral("Staff"), branch.staffCount, primary, this), 1);
    col->addLayout(metrics);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    pill_ = new BranchStatusPill(branch.status, this);
    bottom->addWidget(pill_, 0, Qt::AlignVCenter);
    auto *address = new ElidedLabel(branch.address, 1, this);
    address->setObjectName(QStringLiteral("branchCardAddress"));
    address->setFont(phoneFont(12));
    address->setColor(kMutedGrey);
    address->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The stretch gives the address all the width the pill leaves, and a long address is elided
    // instead of pushing the pill.
    bottom->addWidget(address, 1, Qt::AlignVCenter);
    col->addLayout(bottom);
}

// Acts on release, not on press, so a press can still be called off by dragging away. On a card
// 300 wide, a release at x = 310 does nothing, and neither does a right click. Releases over the
// plain labels arrive here too, since labels pass them up to their parent.
void BranchCard::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    // The callback comes last, so no card state is used after it has run.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen_) onOpen_();
}

// Only sets the icon, texts and colours; drawing and tap handling come from DashedInviteCard,
// which takes over the callback.
NewBranchCard::NewBranchCard(std::function<void()> onTap, QWidget *parent)
    : DashedInviteCard(kAddBusinessGlyph, QStringLiteral("Open New Branch"),
                       QStringLiteral("Expansion plans? Set up a new location."),
                       {QColor(0xBD, 0xBD, 0xBD), QColor(255, 255, 255, 128), QColor(0xF2, 0xF4, 0xF6)}, std::move(onTap),
                       parent) {
    setObjectName(QStringLiteral("newBranchCard"));
}

} // namespace corvela
