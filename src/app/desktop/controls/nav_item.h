#pragma once

#include <QAbstractButton>

namespace corvela::desk {

// An entry of the navigation pane: icon, label and an optional count badge, painted on
// the panel colour; the selected entry gets the highlight bar and bold white text.
class NavItem : public QAbstractButton {
    Q_OBJECT
public:
    NavItem(char16_t icon, const QString &text, QWidget *parent = nullptr);
    void setBadge(int count); // 0 hides it
    int badge() const { return badge_; }
    // What the badge reads for a count: the number, "99+" from 100 on, empty for none.
    static QString badgeText(int count);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char16_t icon_;
    int badge_ = 0;
};

} // namespace corvela::desk
