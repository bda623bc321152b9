/*
 * Shows a message whose icon, colours and background follow one severity. The constructor builds
 * the child widgets without content and then calls set(), which can be called again to turn the
 * same bar into another message. severity_ carries the choice over to paintEvent, which picks the
 * background from it, while set() colours the icon itself. Pressing the close button just emits
 * closeRequested; hiding or deleting the bar is left to the listener.
 */
#include "desktop/controls/info_bar.h"

#include "desktop/controls/icons.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {
char16_t glyphFor(InfoBarSeverity s) {
    switch (s) {
    case InfoBarSeverity::Info: return glyphs::kInfo;
    case InfoBarSeverity::Warning: return glyphs::kWarning;
    case InfoBarSeverity::Error: return glyphs::kError;
    case InfoBarSeverity::Success: return glyphs::kCheckCircle;
    }
    // Reached only by a value outside the enumerators. As the switch has no default, a compiler
    // can warn when a new severity lacks a case.
    return glyphs::kInfo;
}
} // namespace

// The accent is passed in, so this needs no widget or theme; only Info uses it, the other
// severities have colours of their own.
QColor InfoBar::iconColor(InfoBarSeverity severity, const QColor &accentDark) {
    switch (severity) {
    case InfoBarSeverity::Info: return accentDark;
    case InfoBarSeverity::Warning: return kCaution;
    case InfoBarSeverity::Error: return kCritical;
    case InfoBarSeverity::Success: return kSuccess;
    }
    return accentDark;
}

QColor InfoBar::background(InfoBarSeverity severity) {
    switch (severity) {
    // Alpha 0x80 is about half, so over the white that paintEvent lays first each channel comes
    // out near 250.
    case InfoBarSeverity::Info: return QColor(0xF6, 0xF6, 0xF6, 0x80);
    case InfoBarSeverity::Warning: return kCautionBackground;
    case InfoBarSeverity::Error: return kCriticalBackground;
    case InfoBarSeverity::Success: return kSuccessBackground;
    }
    return kSuccessBackground;
}

InfoBar::InfoBar(InfoBarSeverity severity, const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent), severity_(severity) {
    setObjectName(QStringLiteral("infoBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 8, 10);
    row->setSpacing(12);
    icon_ = new QLabel(this);
    icon_->setFont(iconFont(20));
    icon_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("infoBarTitle"));
    title_->setFont(desktopTextStyles().strongBody.font());
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("infoBarMessage"));
    message_->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(message_);
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("infoBarClose"));
    close_->setProperty("role", QStringLiteral("icon"));
    close_->setIcon(glyphIcon(glyphs::kClose, kTextSecondary, 16));
    close_->setIconSize(QSize(16, 16));
    close_->setToolTip(QStringLiteral("Close"));
    close_->setAccessibleName(QStringLiteral("Close"));
    connect(close_, &QToolButton::clicked, this, &InfoBar::closeRequested);
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(close_, 0, Qt::AlignTop);
    set(severity, title, message);
}

// Needs the child widgets, so the constructor calls it only after making them all.
void InfoBar::set(InfoBarSeverity severity, const QString &title, const QString &message) {
    severity_ = severity;
    title_->setText(title);
    message_->setText(message);
    // Hidden rather than left blank, so the layout gives an empty message no line and no spacing.
    message_->setVisible(!message.isEmpty());
    icon_->setText(glyphText(glyphFor(severity)));
    // Looked up on each call, so the icon takes the accent of the theme that applies at that
    // moment.
    const QColor c = iconColor(severity, desktopThemeAt(this)->accent.dark);
    icon_->setStyleSheet(QStringLiteral("color: %1;").arg(c.name()));
    setAccessibleName(title + QStringLiteral(": ") + message);
    // The labels repaint themselves, but the background depends on severity_ and needs this
    // request.
    update();
}

QString InfoBar::title() const { return title_->text(); }
QString InfoBar::message() const { return message_->text(); }

// A hidden button takes no room in the row, so the texts widen into its place.
void InfoBar::setClosable(bool closable) { close_->setVisible(closable); }

void InfoBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The info background is translucent; lay it over white so it reads over any content.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Moved in by half a pixel, the 1 px outline falls on whole pixels and stays inside the widget
    // at every edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, 4, 4);
    // The same shape again, now with the severity's colour and the outline, so no white shows
    // outside it.
    p.setBrush(background(severity_));
    p.setPen(QPen(kLine, 1));
    p.drawRoundedRect(r, 4, 4);
}

} // namespace corvela::desk
