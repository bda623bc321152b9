#pragma once

#include <QColor>

namespace corvela::desk {

// Fixed colours that every desktop control shares, whatever the shop's palette.
inline const QColor kTextPrimary{0x24, 0x3B, 0x32};
inline const QColor kTextSecondary{0x71, 0x6F, 0x65};
inline const QColor kTextTertiary{0xA1, 0x9E, 0x94};
inline const QColor kLine{0xE6, 0xE0, 0xD6};

inline const QColor kSuccess{0x0F, 0x7B, 0x0F};
inline const QColor kCaution{0x9D, 0x5D, 0x00};
inline const QColor kCritical{0xC4, 0x2B, 0x1C};
inline const QColor kSuccessBackground{0xDF, 0xF6, 0xDD};
inline const QColor kCautionBackground{0xFF, 0xF4, 0xCE};
inline const QColor kCriticalBackground{0xFD, 0xE7, 0xE9};

// The confirm button of a destructive question.
inline const QColor kDestructive{0xBA, 0x1A, 0x1A};

inline constexpr int kCardRadius = 16;

} // namespace corvela::desk
