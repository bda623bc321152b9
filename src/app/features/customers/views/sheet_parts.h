#pragma once

#include "phone_widgets/phone_style.h" // glyphIcon, used with these pieces

#include <QColor>
#include <QIcon>
#include <QString>

class QLabel;
class QPainter;
class QPen;
class QRect;
class QRectF;
class QScrollArea;
class QWidget;

namespace corvela {

// Material Icons code points of the customer and new-order screens.
namespace flowGlyphs {
inline constexpr char16_t kPerson = 0xE7FD;
inline constexpr char16_t kPersonAdd = 0xE7FE;
inline constexpr char16_t kPersonSearch = 0xF106;
inline constexpr char16_t kPhone = 0xE0CD;
inline constexpr char16_t kAdd = 0xE145;
inline constexpr char16_t kDelete = 0xE872;
inline constexpr char16_t kCheckCircle = 0xE86C;
inline constexpr char16_t kForward = 0xE5C8;
inline constexpr char16_t kWasher = 0xE54A;
} // namespace flowGlyphs

// Small pieces the customer and new-order screens share.
QLabel *sheetTitle(const QString &text, QWidget *parent);
QLabel *sheetLine(const QString &text, QWidget *parent);
// A hairline with a small grey caption in its middle.
QWidget *captionDivider(const QString &caption, QWidget *parent);
// A grey caption in capitals above a section.
QLabel *sectionCaption(const QString &text, QWidget *parent);
// A label in the phone font, in one colour, on no background.
QLabel *styledText(const QString &value, int size, int weight, QColor color, QWidget *parent);
// One icon glyph as a label.
QLabel *glyphLabel(char16_t code, int size, QColor color, QWidget *parent);
// A vertical scroll area in the screen's colour whose widget is the screen's body.
QScrollArea *screenScroll(QWidget *screen, const QString &objectName);
// A choice tile's rounded box inside rect, filled and, unless the pen is empty, outlined.
QRectF paintChoiceBox(QPainter &painter, const QRect &rect, QColor fill, const QPen &border);
// A white card with rounded corners and a light border; its layout is the caller's.
QWidget *whiteCard(QWidget *parent, const QString &objectName = {});

} // namespace corvela
