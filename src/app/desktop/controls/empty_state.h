#pragma once

#include <QWidget>

class QPushButton;

namespace corvela::desk {

// Centred placeholder for an empty list: icon, title, optional message and action.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(char16_t icon, const QString &title, const QString &message = {}, QPushButton *action = nullptr,
               QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *column_;
};

} // namespace corvela::desk
