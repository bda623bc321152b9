#pragma once

#include <QWidget>

namespace corvela {

// The card shown in place of an empty list: the shop's highlight colour, with icon,
// title and message in black or white, whichever reads better on it.
class EmptyStatePlaceholder : public QWidget {
    Q_OBJECT
public:
    EmptyStatePlaceholder(char16_t icon, const QString &title, const QString &message, QWidget *parent = nullptr);
    // The colour the texts are drawn in.
    QColor foreground() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void recolour();
    QWidget *card_;
};

} // namespace corvela
