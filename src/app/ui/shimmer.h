#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace corvela {

// Sweeps a soft band of light over the placeholder shapes below it. The shapes
// (SkeletonBox) ask their Shimmer for the brush; the shimmer only repaints itself.
// Announced to assistive technology as one "Loading" element.
class Shimmer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 1400;

    explicit Shimmer(QWidget *child = nullptr, QWidget *parent = nullptr);

    // Reduced motion for the whole process (the platform's "animations off").
    static void setReducedMotion(bool reduced);
    static bool reducedMotion();

    bool isDark() const;
    QColor baseColor() const;
    QColor highlightColor() const;
    bool isAnimating() const;
    double phase() const { return phase_; }
    void setPhase(double phase); // 0..1, for tests and pictures
    // The brush a shape paints with, in the coordinates of `shape`.
    QBrush brushFor(const QWidget *shape) const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double phase_ = 0;
    QVariantAnimation *animation_ = nullptr;
};

} // namespace corvela
