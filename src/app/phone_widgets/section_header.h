#pragma once

#include <QWidget>

#include <functional>

namespace corvela {

// A list caption: title, optional grey subtitle, and an optional chip at the right that
// runs its action (with a chevron) or is plain text.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    SectionHeader(const QString &title, QWidget *parent = nullptr, const QString &subtitle = {},
                  const QString &actionText = {}, std::function<void()> onTap = {});
    QWidget *chip() const { return chip_; }

private:
    QWidget *chip_ = nullptr;
};

} // namespace corvela
