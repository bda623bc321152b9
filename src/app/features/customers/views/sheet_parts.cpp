/*
 * Each builder creates a widget under the given parent, which then owns it, so callers keep the
 * returned pointer without deleting it. Colours are written into the stylesheet as fixed text at
 * that moment, and a label does not follow a later colour change by itself. paintChoiceBox is the
 * odd one out: it creates nothing and draws with the caller's painter inside a paint event.
 */
#include "features/customers/views/sheet_parts.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollArea>

namespace corvela {

QLabel *sheetTitle(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(phoneFont(22, 800));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(MainAppColors::of(parent).kTextColor().name()));
    label->setWordWrap(true);
    return label;
}

QLabel *sheetLine(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(phoneFont(14, 500));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    label->setWordWrap(true);
    return label;
}

QWidget *captionDivider(const QString &caption, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    // Each call makes a new line, since one widget cannot sit in two places of the layout. Both
    // lines get stretch 1 and the caption none, which keeps the caption centred at its natural
    // width.
    auto line = [row] {
        auto *l = new QFrame(row);
        l->setFixedHeight(1);
        l->setStyleSheet(QStringLiteral("background: #E6E0D6; border: none;"));
        return l;
    };
    layout->addWidget(line(), 1);
    auto *label = new QLabel(caption, row);
    label->setFont(phoneFont(11, 700));
    label->setStyleSheet(QStringLiteral("color: %1; letter-spacing: 1px;").arg(kMutedGrey.name()));
    layout->addWidget(label);
    layout->addWidget(line(), 1);
    return row;
}

QLabel *sectionCaption(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(phoneFont(12, 800));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    return label;
}

QLabel *styledText(const QString &value, int size, int weight, QColor color, QWidget *parent) {
    auto *label = new QLabel(value, parent);
    label->setFont(phoneFont(size, weight));
    // QColor::name() gives #RRGGBB, so an alpha value in color is dropped here.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return label;
}

QLabel *glyphLabel(char16_t code, int size, QColor color, QWidget *parent) {
    auto *label = styledText(glyph(code), size, 400, color, parent);
    // Replaces the text font that styledText has just set, so the weight 400 passed above has no
    // lasting effect. The code points lie in Unicode's private use area and need the icon font.
    label->setFont(phoneIconFont(size));
    return label;
}

QScrollArea *screenScroll(QWidget *screen, const QString &objectName) {
    auto *scroll = new QScrollArea(screen);
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The body comes without a layout; the caller reaches it through scroll->widget() and adds
    // one.
    auto *content = new QWidget(scroll);
    setRole(content, "screen");
    scroll->setWidget(content);
    return scroll;
}

QRectF paintChoiceBox(QPainter &painter, const QRect &rect, QColor fill, const QPen &border) {
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on the path, so the one-pixel inset keeps a pen of up to 2 pixels
    // inside rect. A 100 by 60 rect gives a 98 by 58 box.
    const QRectF box = QRectF(rect).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(box, 14, 14);
    painter.fillPath(path, fill);
    if (border.style() != Qt::NoPen) {
        painter.setPen(border);
        painter.drawPath(path);
    }
    return box;
}

QWidget *whiteCard(QWidget *parent, const QString &objectName) {
    auto *card = new QFrame(parent);
    // The name doubles as the stylesheet's selector, so renaming the card later loses its look.
    // Without the selector the border would also appear on labels inside the card, because QLabel
    // is a QFrame.
    const QString name = objectName.isEmpty() ? QStringLiteral("whiteCard") : objectName;
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid #E6E0D6; border-radius: 18px; }")
                            .arg(name));
    return card;
}

} // namespace corvela
