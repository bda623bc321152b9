#pragma once

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace corvela {

class SettingsProfileCard;
class SettingsSectionCard;
class SettingsTile;

// The settings list: the shop's card, the sections of tiles, sign-out and the version.
// Redrawn in place on every data revision.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(QWidget *parent = nullptr);

    // The body of the sign-out question for this many queued changes, and whether the
    // server can be reached now.
    static QString logoutMessage(qint64 queued, bool serverOutOfReach = false);

    bool busy() const { return busy_; }
    SettingsProfileCard *profileCard() const { return card_; }
    QPushButton *logoutButton() const { return logout_; }
    // The tile with this title, if there is one.
    SettingsTile *tile(const QString &title) const;

private:
    void refresh();
    void setBusy(bool busy);
    void open(const QString &path);
    SettingsSectionCard *section(const QString &title, const QList<SettingsTile *> &tiles);
    static QCoro::Task<void> logout(QPointer<SettingsView> self);

    SettingsProfileCard *card_;
    SettingsSectionCard *business_ = nullptr;
    QPushButton *logout_;
    bool busy_ = false;
};

} // namespace corvela
