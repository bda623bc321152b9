#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QWidget;

namespace corvela {

// Material Icons code points of the phone controls.
namespace phoneGlyphs {
inline constexpr char16_t kMenu = 0xE5D2;
inline constexpr char16_t kBack = 0xE5C4;
inline constexpr char16_t kBell = 0xE7F4;
inline constexpr char16_t kSync = 0xE627;
inline constexpr char16_t kSyncProblem = 0xE629;
inline constexpr char16_t kLaundry = 0xE54A;
inline constexpr char16_t kChevronRight = 0xE5CC;
inline constexpr char16_t kNorthEast = 0xE0B2;
inline constexpr char16_t kInbox = 0xE156;
inline constexpr char16_t kCheck = 0xE5CA;
inline constexpr char16_t kDropDown = 0xE5C5;
inline constexpr char16_t kCalendar = 0xE935;
inline constexpr char16_t kSchedule = 0xE8B5;
inline constexpr char16_t kStore = 0xE8D1;
inline constexpr char16_t kPeople = 0xE7FB;
inline constexpr char16_t kClock = 0xE192;
inline constexpr char16_t kChart = 0xE6C4;
inline constexpr char16_t kSettings = 0xE8B8;
inline constexpr char16_t kError = 0xE000;
inline constexpr char16_t kRadioOn = 0xE837;
inline constexpr char16_t kRadioOff = 0xE836;
} // namespace phoneGlyphs

// Manrope at a pixel size and weight, falling back to DejaVu Sans for "₵".
QFont phoneFont(int pixelSize, int weight = 400);
QFont phoneIconFont(int pixelSize);
QFont phoneMonoFont(int pixelSize, int weight = 400);
QString glyph(char16_t code);
// A glyph of the icon font as a square icon of its size for buttons and menu entries,
// drawn sharp on screens of twice the density.
QIcon glyphIcon(char16_t code, QColor color, int pixelSize = 20);
// color at alpha (0..1).
QColor withAlpha(QColor color, double alpha);
// Gives a plain QWidget its style-sheet background.
void setRole(QWidget *widget, const char *role);

inline const QColor kMutedGrey{0x71, 0x6F, 0x65};
inline const QColor kHairline{0xE5, 0xE7, 0xEB};

} // namespace corvela
