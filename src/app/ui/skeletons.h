#pragma once

#include <QMargins>
#include <QWidget>

class QScrollArea;

namespace corvela {

class Shimmer;

// Ready-made placeholder layouts built from SkeletonBox shapes.

// One list row: a 44 avatar circle, two bars (60% and 40% of the middle) and a
// trailing bar 56 wide; 10 above and below.
class SkeletonListTile : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonListTile(bool dense = true, QWidget *parent = nullptr);
};

// One full-width box, 88 high with corners of 16.
class SkeletonCard : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonCard(double height = 88, double radius = 16, QWidget *parent = nullptr);
};

// `count` cards 12 apart or rows 4 apart, inside one shimmer. With shrinkWrap the list
// is as tall as its items; without, it fills its space and can always be scrolled,
// also when its items fit.
class SkeletonList : public QWidget {
    Q_OBJECT
public:
    SkeletonList(int count, bool cards = false, QMargins padding = {}, bool shrinkWrap = false,
                 QWidget *parent = nullptr);
    Shimmer *shimmer() const { return shimmer_; }
    // Null with shrinkWrap.
    QScrollArea *scrollArea() const { return scroll_; }

private:
    Shimmer *shimmer_;
    QScrollArea *scroll_ = nullptr;
};

// `count` fields (label bar 110 x 12, then a full-width 52 high box), inside one shimmer.
class SkeletonForm : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonForm(int count, QWidget *parent = nullptr);
    Shimmer *shimmer() const { return shimmer_; }

private:
    Shimmer *shimmer_;
};

} // namespace corvela
