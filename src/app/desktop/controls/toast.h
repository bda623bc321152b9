#pragma once

#include <QString>

#include <chrono>
#include <optional>

class QWidget;

namespace corvela::desk {

enum class ToastSeverity { Info, Warning, Error, Success };

// The title shown when none is given: "Note", "Check this", "Something went wrong", "Done".
QString toastTitle(ToastSeverity severity, const std::optional<QString> &title = std::nullopt);

// Toast timings; tests shrink them with a scale factor.
struct ToastTimings {
    static constexpr std::chrono::milliseconds kDelay{250};
    static constexpr std::chrono::milliseconds kShown{3000};
    static constexpr std::chrono::milliseconds kFade{250};
    static void setScale(double scale);
    static double scale();
};

// Lays an information bar over context's window at the bottom centre, 250 ms after the
// call, for 3 s, then fades it out. The toast belongs to the window, not to context, so
// it runs its course after the page that raised it is gone. New toasts lie over older
// ones; nothing is queued.
void showToast(QWidget *context, const QString &message, ToastSeverity severity = ToastSeverity::Success,
               const std::optional<QString> &title = std::nullopt);

} // namespace corvela::desk
