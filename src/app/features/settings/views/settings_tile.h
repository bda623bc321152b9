#pragma once

#include <QAbstractButton>

#include <functional>
#include <optional>

class QLabel;

namespace corvela {

// One tappable line of a settings section: icon, title, an optional value badge and a
// chevron. A static tile has no chevron and no action.
class SettingsTile : public QAbstractButton {
    Q_OBJECT
public:
    SettingsTile(char16_t icon, const QString &title, std::optional<QString> value = std::nullopt,
                 bool isStatic = false, QWidget *parent = nullptr);

    QString title() const;
    bool isStatic() const { return static_; }
    QLabel *badge() const { return badge_; }
    QLabel *chevron() const { return chevron_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *title_;
    QLabel *badge_ = nullptr;
    QLabel *chevron_ = nullptr;
    bool static_;
};

} // namespace corvela
