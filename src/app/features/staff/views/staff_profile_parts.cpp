/*
 * Builds the parts of a staff profile from plain values; apart from ResponsiveRow, which takes
 * children through add(), each widget is filled once in its constructor, so new data needs a new
 * widget. What reacts later is layout and painting: ResponsiveRow and ContactGrid choose their
 * arrangement from their own width in resizeEvent(), and Ring draws its percentage at each paint.
 * MetricCard puts a title over whatever content widget it is given and takes ownership of it.
 */
#include "features/staff/views/staff_profile_parts.h"

#include "features/staff/views/staff_status_pill.h"
#include "phone_widgets/elided_label.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace corvela {

namespace {

constexpr char16_t kStar = 0xE838;
constexpr char16_t kStarHalf = 0xE839;
constexpr char16_t kStarOutline = 0xE83A;
const QColor kAmber(0xF5, 0xA6, 0x23);

QLabel *grey(const QString &text, int px, QWidget *parent, int weight = 400) {
    auto *l = new QLabel(text, parent);
    l->setFont(phoneFont(px, weight));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    return l;
}

class Ring : public QWidget {
public:
    Ring(int percent, QWidget *parent) : QWidget(parent), percent_(percent) { setFixedSize(64, 64); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 6 px pen reaches 3 px to either side of its line, so an inset of 4 px keeps the
        // whole stroke inside the widget.
        const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
        p.setPen(QPen(QColor(0xE6, 0xE8, 0xEA), 6));
        p.drawEllipse(r);
        p.setPen(QPen(MainAppColors::of(this).kPrimaryColor(), 6, Qt::SolidLine, Qt::RoundCap));
        // Qt measures arcs in sixteenths of a degree, from three o'clock and anticlockwise.
        // Starting at 90 * 16 is therefore the top, and the minus sign runs the arc clockwise: 75
        // percent gives -4320, or 270 degrees. The clamp holds for the arc only; the text below
        // prints percent_ as given.
        const int span = -int(360 * 16 * std::clamp(percent_, 0, 100) / 100.0);
        p.drawArc(r, 90 * 16, span);
        p.setPen(QColor(0x1C, 0x1B, 0x1A));
        p.setFont(phoneFont(14, 800));
        p.drawText(rect(), Qt::AlignCenter, QString::number(percent_) + QStringLiteral("%"));
    }

private:
    int percent_;
};

} // namespace

ProfileCard::ProfileCard(QWidget *parent) : QFrame(parent) {
    setProperty("profileCard", true);
    // Style sheets write the `::` of a namespace as `--`, and match the class name that Q_OBJECT
    // records. Naming the card types keeps the border and background off the labels inside a card.
    setStyleSheet(QStringLiteral("corvela--ProfileCard, corvela--MetricCard { background: white; border: 1px solid #E6E0D6;"
                                 " border-radius: 16px; }"));
}

ResponsiveRow::ResponsiveRow(int threshold, QWidget *parent) : QWidget(parent), threshold_(threshold) {
    // Starts as a column, so sideBySide() is false until a resize finds the row wide enough.
    layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(16);
}

// The equal stretch gives the children the same weight in either direction.
void ResponsiveRow::add(QWidget *child) { layout_->addWidget(child, 1); }
bool ResponsiveRow::sideBySide() const { return layout_->direction() == QBoxLayout::LeftToRight; }

void ResponsiveRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The limit itself counts as wide: with a threshold of 600, a width of 600 gives a row and 599
    // a column. The children stay in the layout; only its direction changes.
    layout_->setDirection(width() >= threshold_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

ContactGrid::ContactGrid(const QList<ContactItem> &items, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("contactGrid"));
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(10);
    const QColor primary = MainAppColors::of(parent).kPrimaryColor();
    for (const ContactItem &item : items) {
        auto *tile = new QFrame(this);
        tile->setObjectName(QStringLiteral("contactTile"));
        tile->setStyleSheet(QStringLiteral("#contactTile { background: #F6F3EE; border-radius: 12px; }"));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        auto *icon = new QLabel(glyph(item.icon), tile);
        icon->setFont(phoneIconFont(20));
        icon->setStyleSheet(QStringLiteral("color: %1;").arg(primary.name()));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *label = new ElidedLabel(item.label.toUpper(), 1, tile);
        label->setFont(phoneFont(10, 700));
        label->setColor(kMutedGrey);
        auto *value = new ElidedLabel(item.value, 1, tile);
        value->setObjectName(QStringLiteral("contactValue"));
        value->setFont(phoneFont(14, 600));
        texts->addWidget(label);
        texts->addWidget(value);
        row->addWidget(icon);
        row->addLayout(texts, 1);
        tiles_ << tile;
    }
    // columns_ is still 0 here, so place() doesn't take this for a repeat and the tiles enter the
    // grid for the first time.
    place(1);
}

// Moves the existing tiles instead of making new ones, and returns early when a resize leaves the
// number of columns as it was. `columns` must be at least 1, as it divides the index below.
void ContactGrid::place(int columns) {
    if (columns == columns_) return;
    columns_ = columns;
    // removeWidget() takes a tile out of the layout only; it stays a child of this widget and can
    // be added again.
    for (QWidget *tile : tiles_) grid_->removeWidget(tile);
    // In two columns tile 2 goes to row 1, column 0; in one column it goes to row 2.
    for (int i = 0; i < tiles_.size(); ++i) grid_->addWidget(tiles_[i], i / columns, i % columns);
    // Column 1 has to lose its stretch when the grid narrows, or it would go on taking half the
    // width while empty.
    for (int c = 0; c < 2; ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
}

void ContactGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place(width() >= 520 ? 2 : 1);
}

MetricCard::MetricCard(const QString &title, QWidget *content, QWidget *parent) : ProfileCard(parent) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 18, 20, 18);
    col->setSpacing(10);
    col->addWidget(grey(title.toUpper(), 11, this, 800));
    // `content` must not be null. As a child of the card it is deleted along with it.
    content->setParent(this);
    col->addWidget(content);
}

RatingContent::RatingContent(double rating, const QString &stars, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ratingContent"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // One decimal is kept even for whole numbers, so 4 shows as 4.0.
    auto *value = new QLabel(QString::number(rating, 'f', 1), this);
    value->setObjectName(QStringLiteral("ratingValue"));
    value->setFont(phoneFont(30, 800));
    row->addWidget(value);
    auto *starRow = new QLabel(this);
    starRow->setObjectName(QStringLiteral("ratingStars"));
    starRow->setProperty("stars", stars);
    QString html;
    // One glyph is drawn for each letter, so the length of `stars` sets how many appear: "FFFHE"
    // gives three full stars, a half and a paler outline. HexArgb carries the alpha of that paler
    // amber into the markup.
    for (QChar kind : stars) {
        const char16_t code = kind == QLatin1Char('F') ? kStar : kind == QLatin1Char('H') ? kStarHalf : kStarOutline;
        const QColor colour = kind == QLatin1Char('E') ? withAlpha(kAmber, 0.6) : kAmber;
        html += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour.name(QColor::HexArgb), glyph(code));
    }
    starRow->setText(html);
    starRow->setFont(phoneIconFont(20));
    row->addWidget(starRow);
    row->addStretch(1);
    col->addLayout(row);
    col->addWidget(grey(QStringLiteral("Based on 12 peer reviews"), 12, this));
}

ReliabilityContent::ReliabilityContent(int percent, const QString &label, const QString &note, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("reliabilityContent"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new Ring(percent, this));
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(label, this);
    title->setFont(phoneFont(15, 800));
    // This stretch and the one after the note centre the two lines against the ring.
    texts->addStretch(1);
    texts->addWidget(title);
    texts->addWidget(grey(note, 13, this));
    texts->addStretch(1);
    row->addLayout(texts, 1);
}

AttendanceRow::AttendanceRow(const AttendanceLog &record, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("attendanceRow"));
    setStyleSheet(QStringLiteral("#attendanceRow { background: #FBFAF7; border: 1px solid #EEEAE3; border-radius: 12px; }"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *date = new QLabel(record.dateLabel, this);
    date->setFont(phoneFont(14, 700));
    head->addWidget(date, 1);
    const QColor colour = attendanceStatusColor(record.status);
    auto *badge = new QLabel(attendanceStatusLabel(record.status).toUpper(), this);
    badge->setObjectName(QStringLiteral("attendanceStatusBadge"));
    badge->setFont(phoneFont(10, 800));
    // One status colour serves the whole badge: full for the text, at 0.1 alpha behind it and at
    // 0.25 for the border. A plain name() leaves the alpha out, so the two tints ask for HexArgb.
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 8px; padding: 2px 8px;")
                             .arg(colour.name(), withAlpha(colour, 0.1).name(QColor::HexArgb),
                                  withAlpha(colour, 0.25).name(QColor::HexArgb)));
    head->addWidget(badge);
    col->addLayout(head);
    auto *meta = new QHBoxLayout;
    // checkOut is optional, and a record without one shows "--:--" so that the column isn't blank.
    const QList<std::pair<QString, QString>> pairs{{QStringLiteral("IN"), record.checkIn},
                                                   {QStringLiteral("OUT"), record.checkOut.value_or(QStringLiteral("--:--"))},
                                                   {QStringLiteral("HOURS"), record.totalHours},
                                                   {QStringLiteral("OVERTIME"), record.overtime}};
    for (const auto &[label, value] : pairs) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(grey(label, 10, this, 700));
        auto *v = new QLabel(value, this);
        // The shown label is part of the object name, as in attendanceMetaIN, so changing a label
        // also changes the name by which its value is found.
        v->setObjectName(QStringLiteral("attendanceMeta") + label);
        v->setFont(phoneFont(13, 700));
        cell->addWidget(v);
        meta->addLayout(cell, 1);
    }
    col->addLayout(meta);
}

} // namespace corvela
