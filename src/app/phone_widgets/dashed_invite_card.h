#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;

namespace corvela {

// The last tile of a grid that invites a new record: a dashed rounded outline (dashes
// of 6, gaps of 4, corners of 16) around an icon in a circle, a title and one line.
class DashedInviteCard : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor border;
        QColor fill = Qt::transparent;
        QColor circle; // invalid: the primary colour at 10 %
    };
    DashedInviteCard(char16_t icon, const QString &title, const QString &line, Look look, std::function<void()> onTap,
                     QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Look look_;
    std::function<void()> onTap_;
};

} // namespace corvela
