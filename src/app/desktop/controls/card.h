#pragma once

#include <QColor>
#include <QFrame>

#include <optional>

class QPainter;

namespace corvela::desk {

// A white card with rounded corners and a 1 px outline. Its soft shadow lies outside its
// bounds, so the nearest ShadowSurface above it paints it.
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget *parent = nullptr);

    void setFill(const QColor &fill);
    QColor fill() const { return fill_; }
    void setOutline(std::optional<QColor> outline);
    void setRadius(int radius);
    int radius() const { return radius_; }
    void setShadow(bool shadow);
    bool hasShadow() const { return shadow_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void surfaceChanged();
    QColor fill_{Qt::white};
    std::optional<QColor> outline_;
    int radius_;
    bool shadow_ = true;
};

// Paints the shadows of the visible cards below it before they are drawn.
class ShadowSurface : public QWidget {
    Q_OBJECT
public:
    explicit ShadowSurface(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The card shadow: two soft layers in the primary text colour under a rounded rectangle.
void paintCardShadow(QPainter &painter, const QRectF &card, int radius);

} // namespace corvela::desk
