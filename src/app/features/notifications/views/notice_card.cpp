/*
 * Builds one inbox card completely in its constructor and never updates it: a changed text or read
 * state needs a new card. The colours come from InboxColours::of, which checks the shop's palette
 * against the page background, and they are fixed into the style sheets at that moment. Afterwards
 * the card only answers a left click by running the callback it was given. It does not change the
 * notice or its own dot, so marking as read is left to the callback's owner.
 */
#include "features/notifications/views/notice_card.h"

#include "features/settings/models/shop_appearance.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace corvela {

namespace {
const QColor kAccentFallback{0xB8, 0x4E, 0x2F};
const QColor kTitleFallback{0x24, 0x3B, 0x32};
constexpr double kReadable = 4.5;
} // namespace

// Accent and title are tested separately, so a shop can keep its own accent and still get the
// fallback title colour, or the reverse.
InboxColours InboxColours::of(const QWidget *place) {
    const LaundryColors colours = MainAppColors::of(place);
    const QColor page = colours.background();
    InboxColours out;
    out.accent = ShopAppearance::contrast(colours.kPrimaryColor(), page) >= kReadable ? colours.kPrimaryColor()
                                                                                      : kAccentFallback;
    out.title = ShopAppearance::contrast(colours.secondary(), page) >= kReadable ? colours.secondary() : kTitleFallback;
    return out;
}

char16_t NoticeCard::kindGlyph(ShopNoticeKind kind) {
    switch (kind) {
    case ShopNoticeKind::order: return 0xEA58;   // dry_cleaning (a hanger)
    case ShopNoticeKind::payment: return 0xE850; // account_balance_wallet
    case ShopNoticeKind::branch: return 0xEA12;  // storefront
    case ShopNoticeKind::sync: return phoneGlyphs::kSyncProblem;
    case ShopNoticeKind::system: return 0xEF3D; // admin_panel_settings
    }
    // Reached only by a value outside the enumerators. With no default in the switch, the compiler
    // can still warn when a new kind has no glyph.
    return 0xEF3D;
}

QString NoticeCard::dateText(const std::optional<QDateTime> &createdAt) {
    if (!createdAt || !createdAt->isValid()) return {};
    // The conversion to local time comes before the date is taken: 23:30 UTC on 7 March is already
    // 8 March two hours further east. The locale is fixed, so the format does not follow the
    // device's language.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(createdAt->toLocalTime().date(), QLocale::ShortFormat);
}

// The read state is a parameter of its own and notice.readAt is not looked at, so the caller
// decides what counts as read.
NoticeCard::NoticeCard(const ShopNotice &notice, bool read, std::function<void()> onOpen, QWidget *parent)
    : QFrame(parent), id_(notice.id), onOpen_(std::move(onOpen)) {
    setObjectName(QStringLiteral("noticeCard"));
    setCursor(Qt::PointingHandCursor);
    // The id selector keeps the border and white background off the labels inside the card.
    setStyleSheet(QStringLiteral("#noticeCard { background: white; border: 1px solid #E6E0D6; border-radius: 16px; }"));
    const InboxColours colours = InboxColours::of(parent);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *tile = new QLabel(glyph(kindGlyph(notice.kind)), this);
    tile->setObjectName(QStringLiteral("noticeIcon"));
    tile->setFont(phoneIconFont(22));
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    // HexArgb keeps the alpha of the tile's tint; the plain name() used for the text colour would
    // drop it and give a solid square.
    tile->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px;")
                            .arg(colours.accent.name(), withAlpha(colours.accent, 0.1).name(QColor::HexArgb)));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *title = new QLabel(notice.title, this);
    title->setObjectName(QStringLiteral("noticeTitle"));
    title->setWordWrap(true);
    title->setFont(phoneFont(15, read ? 500 : 800));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(colours.title.name()));
    auto *message = new QLabel(notice.message, this);
    message->setObjectName(QStringLiteral("noticeMessage"));
    message->setWordWrap(true);
    message->setFont(phoneFont(13));
    message->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    texts->addWidget(title);
    texts->addWidget(message);
    const QString when = dateText(notice.createdAt);
    if (!when.isEmpty()) {
        auto *date = new QLabel(when, this);
        date->setObjectName(QStringLiteral("noticeDate"));
        date->setFont(phoneFont(11));
        date->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
        texts->addWidget(date);
    }
    row->addLayout(texts, 1);
    if (!read) {
        dot_ = new QWidget(this);
        dot_->setObjectName(QStringLiteral("noticeUnreadDot"));
        dot_->setFixedSize(10, 10);
        dot_->setAttribute(Qt::WA_StyledBackground);
        // The radius is half the 10 pixel side, which makes the square a circle.
        dot_->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(colours.accent.name()));
        row->addWidget(dot_, 0, Qt::AlignVCenter);
    }
}

bool NoticeCard::unreadDotShown() const { return dot_ != nullptr; }

void NoticeCard::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    // A press dragged off the card and released outside opens nothing, as with a button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen_) onOpen_();
}

} // namespace corvela
