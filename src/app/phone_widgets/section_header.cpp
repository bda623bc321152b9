/*
 * Lays out a caption with its title and optional subtitle on the left and an optional chip on the
 * right. The chip paints itself, and whether it holds a callback decides its width, its cursor,
 * its chevron and its response to a tap. Its sizeHint() and paintEvent() use the same font and
 * matching insets, so a change to one needs the other.
 */
#include "phone_widgets/section_header.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace corvela {

namespace {

// The rounded action chip of a section header.
class HeaderChip : public QWidget {
public:
    HeaderChip(const QString &text, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), text_(text), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("sectionAction"));
        setAccessibleName(text);
        setFont(phoneFont(12, 700));
        // An empty callback makes the chip plain text, so it keeps the ordinary cursor.
        if (onTap_) setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // 12 pixels of padding at each side, and 16 more for the chevron. Text 50 pixels wide
        // gives 74 without an action and 90 with one.
        return {fontMetrics().horizontalAdvance(text_) + 24 + (onTap_ ? 16 : 0), fontMetrics().height() + 12};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const QColor primary = MainAppColors::of(this).kPrimaryColor();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(primary, 0.08));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setPen(primary);
        p.setFont(font());
        // With an action the text stops 22 pixels from the right edge. In a chip 90 wide it may
        // run from 12 to 68, so 50 pixels of text end at 62, before the chevron's box from 66 to
        // 86.
        QRect text = rect().adjusted(12, 0, onTap_ ? -22 : -12, 0);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, text_);
        if (onTap_) {
            p.setFont(phoneIconFont(16));
            p.drawText(QRect(width() - 24, 0, 20, height()), Qt::AlignCenter, glyph(phoneGlyphs::kChevronRight));
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // A release outside the chip is ignored, so sliding off before letting go cancels the tap.
        if (onTap_ && rect().contains(event->position().toPoint())) onTap_();
    }

private:
    QString text_;
    std::function<void()> onTap_;
};

} // namespace

SectionHeader::SectionHeader(const QString &title, QWidget *parent, const QString &subtitle, const QString &actionText,
                             std::function<void()> onTap)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sectionHeader"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("sectionTitle"));
    titleLabel->setFont(phoneFont(17, 800));
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(subtitle, this);
        sub->setObjectName(QStringLiteral("sectionSubtitle"));
        sub->setFont(phoneFont(12, 500));
        sub->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
        texts->addWidget(sub);
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(texts, 1);
    if (!actionText.isEmpty()) {
        // Without an action text there is no chip: onTap is then dropped and chip() returns null.
        chip_ = new HeaderChip(actionText, std::move(onTap), this);
        row->addWidget(chip_, 0, Qt::AlignVCenter);
    }
}

} // namespace corvela
