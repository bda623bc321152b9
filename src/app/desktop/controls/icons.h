#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

namespace corvela::desk {

// Material Icons code points used by the shared controls.
namespace glyphs {
inline constexpr char16_t kClose = 0xE5CD;
inline constexpr char16_t kMore = 0xE5D3;
inline constexpr char16_t kCheckCircle = 0xE86C;
inline constexpr char16_t kInfo = 0xE88E;
inline constexpr char16_t kWarning = 0xE002;
inline constexpr char16_t kError = 0xE000;
inline constexpr char16_t kVisibility = 0xE8F4;
inline constexpr char16_t kVisibilityOff = 0xE8F5;
inline constexpr char16_t kAdd = 0xE145;
inline constexpr char16_t kCalendar = 0xE878;
inline constexpr char16_t kSearch = 0xE8B6;
inline constexpr char16_t kInbox = 0xE156;
inline constexpr char16_t kReceipt = 0xE8B0;
inline constexpr char16_t kTrendingUp = 0xE8E5;
inline constexpr char16_t kPeople = 0xE7FB;
inline constexpr char16_t kDashboard = 0xE871;
inline constexpr char16_t kLaundry = 0xE54A;
inline constexpr char16_t kNotifications = 0xE7F4;
inline constexpr char16_t kSettings = 0xE8B8;
inline constexpr char16_t kPrint = 0xE8AD;
inline constexpr char16_t kRefresh = 0xE5D5;
inline constexpr char16_t kEdit = 0xE3C9;
inline constexpr char16_t kDelete = 0xE872;
inline constexpr char16_t kPayments = 0xEF63;
inline constexpr char16_t kSchedule = 0xE8B5;
inline constexpr char16_t kBadge = 0xEA67;
inline constexpr char16_t kStore = 0xE8D1;
inline constexpr char16_t kLogout = 0xE9BA;
inline constexpr char16_t kChevronLeft = 0xE5CB;
inline constexpr char16_t kChevronRight = 0xE5CC;
} // namespace glyphs

QFont iconFont(int pixelSize);
QString glyphText(char16_t code);
// The glyph drawn at the left of an icon `gap` px wider than it, so that a button's
// icon and text keep a fixed gap whatever the style adds.
QIcon glyphIcon(char16_t code, const QColor &color, int size = 16, int gap = 0);

} // namespace corvela::desk
