#pragma once

#include <QWidget>

#include <optional>

namespace corvela {

// One placeholder shape: a rounded rectangle, or a circle as wide as it is high. It
// paints with the brush of the Shimmer above it (white without one).
class SkeletonBox : public QWidget {
    Q_OBJECT
public:
    SkeletonBox(std::optional<double> width, double height, double radius = 8, bool circle = false,
                QWidget *parent = nullptr);
    bool isCircle() const { return circle_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double radius_;
    bool circle_;
};

} // namespace corvela
