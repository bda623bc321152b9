#pragma once

#include "features/staff/models/attendance_settings.h"
#include "features/settings/views/settings_scaffold.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>

#include <optional>

class QLabel;
class QProgressBar;

namespace corvela {

class PhoneButton;
class SettingsLinkRow;
class SettingsToggleRow;
class SkeletonForm;

// The shop's attendance policy: shift hours, the business time zone and whether an
// early clock-out needs a reason. It pulls the server's copy first; an owner's save is
// stored, queued, and reported after one full sync run. Staff see it read-only.
class AttendanceSettingsView : public SettingsScaffold {
    Q_OBJECT
public:
    explicit AttendanceSettingsView(QWidget *parent = nullptr);

    static const QString kNoPolicy;      // "Connect to load the business policy before editing. Tap retry."
    static const QString kSavedPolicy;   // "Using the saved business policy. Changes will sync when connected."
    static const QString kWaiting;       // "Saved on this device. Waiting to sync with the business."
    static const QString kSaved;         // "Attendance settings saved."
    static const QString kSaveFailed;    // "Could not save settings. Please try again."

    // The form as a policy, revision 0.
    AttendanceSettings draft() const;
    // The message a failed validation shows.
    static QString validationMessage(const AttendanceSettings &policy);

    bool loading() const { return loading_; }
    bool saving() const { return saving_; }
    bool edited() const { return edited_; }
    std::optional<QString> message() const { return message_; }

    SettingsLinkRow *startRow() const { return startRow_; }
    SettingsLinkRow *endRow() const { return endRow_; }
    SettingsLinkRow *zoneRow() const { return zoneRow_; }
    SettingsToggleRow *reasonRow() const { return reasonRow_; }
    PhoneButton *saveButton() const { return save_; }
    PhoneButton *retryButton() const { return retry_; }
    QLabel *staffNote() const { return staffNote_; }
    QWidget *placeholder() const;

    QCoro::Task<void> save();
    QCoro::Task<void> reload();

private:
    static QCoro::Task<void> loadFor(QPointer<AttendanceSettingsView> self);
    static QCoro::Task<void> saveFor(QPointer<AttendanceSettingsView> self);
    static QCoro::Task<void> pickFor(QPointer<AttendanceSettingsView> self, bool start);
    static QCoro::Task<void> pickZoneFor(QPointer<AttendanceSettingsView> self);
    void apply(const AttendanceSettings &policy);
    void rebuild();
    bool canEdit() const { return owner_ && !saving_; }

    const bool owner_;
    std::optional<QString> start_;
    std::optional<QString> end_;
    QString zone_ = QStringLiteral("Africa/Accra");
    bool requireReason_ = false;
    bool loading_ = true;
    bool saving_ = false;
    bool edited_ = false;
    std::optional<QString> message_;

    SkeletonForm *placeholder_;
    QWidget *content_;
    QProgressBar *progress_;
    SettingsLinkRow *startRow_;
    SettingsLinkRow *endRow_;
    SettingsLinkRow *zoneRow_;
    SettingsToggleRow *reasonRow_;
    QLabel *message_label_;
    PhoneButton *retry_;
    PhoneButton *save_ = nullptr;
    QLabel *staffNote_ = nullptr;
};

} // namespace corvela
