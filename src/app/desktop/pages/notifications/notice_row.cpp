/*
 * Shows one inbox notice with its icon, texts, time and unread dot, and reports when the user
 * picks it. The constructor lays out empty labels; setNotice() fills them and may be called again
 * to reuse the row. Mouse and keyboard both end in activated() with the id of the notice stored
 * last. Hover and focus change only the painted background.
 */
#include "desktop/pages/notifications/notice_row.h"

#include "desktop/controls/icons.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {

// The switch has no default, so a compiler can warn when a new kind is not handled; the return
// after it covers values outside the enum.
char16_t kindGlyph(ShopNoticeKind kind) {
    switch (kind) {
    case ShopNoticeKind::order: return 0xE8CC;   // shopping cart
    case ShopNoticeKind::payment: return 0xE227; // money
    case ShopNoticeKind::branch: return glyphs::kStore;
    case ShopNoticeKind::sync: return 0xE627; // sync arrows
    case ShopNoticeKind::system: return glyphs::kInfo;
    }
    return glyphs::kInfo;
}

// The unread mark, a filled circle 8 pixels across. It asks for the theme's colour at each paint,
// so a repaint is enough to pick up a new one.
class Dot : public QWidget {
public:
    explicit Dot(QWidget *parent) : QWidget(parent) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(desktopThemeAt(this)->brand().primary);
        p.drawEllipse(rect());
    }
};

// name() gives the colour as #rrggbb, so any transparency is dropped.
QString colourRule(const QColor &c) { return QStringLiteral("color: %1;").arg(c.name()); }

} // namespace

NoticeRow::NoticeRow(QWidget *parent) : QWidget(parent) {
    // Lets the row take focus by Tab as well as by click; without focus keyPressEvent() would not
    // be reached.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    icon_ = new QLabel(this);
    icon_->setFont(iconFont(22));
    icon_->setFixedWidth(26);
    row->addWidget(icon_, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("noticeTitle"));
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("noticeMessage"));
    message_->setProperty("role", QStringLiteral("secondary"));
    message_->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(message_);
    // The stretch gives the texts all the width the icon, time and dot leave, and the message
    // wraps within it.
    row->addLayout(texts, 1);
    when_ = new QLabel(this);
    when_->setObjectName(QStringLiteral("noticeWhen"));
    when_->setFont(desktopFont(12, 500));
    when_->setStyleSheet(colourRule(kTextTertiary));
    row->addWidget(when_, 0, Qt::AlignVCenter);
    dot_ = new Dot(this);
    dot_->setObjectName(QStringLiteral("unreadDot"));
    // The row's spacing is 14, so this adds -4 to bring the gap before the dot to 10.
    row->addSpacing(10 - row->spacing());
    row->addWidget(dot_, 0, Qt::AlignVCenter);
}

// Whether the notice is read and how its time is worded are decided by the caller. Unread shows in
// three ways that must agree: the icon in the brand colour, the title in the strong font and the
// dot.
void NoticeRow::setNotice(const ShopNotice &notice, bool read, const QString &when) {
    notice_ = notice;
    read_ = read;
    // The object name follows the notice, so a reused row is found under its new id and no longer
    // under the old one.
    setObjectName(QStringLiteral("notice:") + notice.id);
    const auto &styles = desktopTextStyles();
    icon_->setText(glyphText(kindGlyph(notice.kind)));
    icon_->setStyleSheet(colourRule(read ? kTextSecondary : desktopThemeAt(this)->brand().primary));
    title_->setText(notice.title);
    title_->setFont((read ? styles.body : styles.strongBody).font());
    message_->setText(notice.message);
    // An empty message is hidden so that it takes no line and the title stands alone.
    message_->setVisible(!notice.message.isEmpty());
    when_->setText(when);
    dot_->setVisible(!read);
    // Assistive tools would otherwise find no name on the row, as its text sits in child labels.
    setAccessibleName(notice.title);
}

QString NoticeRow::titleText() const { return title_->text(); }
QString NoticeRow::whenText() const { return when_->text(); }

void NoticeRow::mouseReleaseEvent(QMouseEvent *event) {
    QWidget::mouseReleaseEvent(event);
    // The release reaches this row even after the pointer was dragged away, so the position check
    // lets the user back out of a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit activated(notice_.id);
}

void NoticeRow::keyPressEvent(QKeyEvent *event) {
    // Return and the keypad's Enter are separate keys in Qt. Other keys go on to QWidget, which
    // leaves them for the parent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit activated(notice_.id);
        return;
    }
    QWidget::keyPressEvent(event);
}

void NoticeRow::paintEvent(QPaintEvent *) {
    if (!hovered_ && !hasFocus()) return;
    QPainter p(this);
    // An alpha of 10 out of 255 gives a tint of about 4 percent. The labels are child widgets and
    // are drawn over it.
    p.fillRect(rect(), QColor(0x24, 0x3B, 0x32, 10));
}

void NoticeRow::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    // Hover needs an explicit repaint here and in leaveEvent(); for focus changes QWidget's own
    // handlers ask for one.
    update();
    QWidget::enterEvent(event);
}

void NoticeRow::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace corvela::desk
