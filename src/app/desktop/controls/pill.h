#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QPainter;
class QPaintDevice;

namespace corvela::desk {

// A short label on a fully rounded fill: the given background, or the text colour at
// 12% opacity without one.
class Pill : public QWidget {
    Q_OBJECT
public:
    Pill(const QString &text, const QColor &color, std::optional<QColor> background = std::nullopt,
         QWidget *parent = nullptr);

    QString text() const { return text_; }
    QColor color() const { return color_; }
    QColor fillColor() const;

    QSize sizeHint() const override;

    // The pill's look on any painter (tables paint pills without a widget).
    static QFont pillFont(const QPaintDevice *device);
    static QSizeF pillSize(const QFont &font, const QString &text);
    static void paintPill(QPainter &p, const QRectF &r, const QString &text, const QColor &color, const QColor &fill);
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    QColor color_;
    std::optional<QColor> background_;
};

} // namespace corvela::desk
