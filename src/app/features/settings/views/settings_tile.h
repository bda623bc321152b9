#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace corvela {

// One tappable line of a settings section: icon, title, an optional value badge and a
// chevron. A static tile has no chevron and no action.
class SettingsTile : public QWidget {
    Q_OBJECT
public:
    SettingsTile(char16_t icon, const QString &title, std::optional<QString> value = std::nullopt,
                 bool isStatic = false, QWidget *parent = nullptr);

    QString title() const;
    bool isStatic() const { return static_; }
    QLabel *badge() const { return badge_; }
    QLabel *chevron() const { return chevron_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *title_;
    QLabel *badge_ = nullptr;
    QLabel *chevron_ = nullptr;
    bool static_;
    bool down_ = false;
};

} // namespace corvela
