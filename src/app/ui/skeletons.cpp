/*
 * Assembles rows, cards and form fields from SkeletonBox shapes and puts each list or form under a
 * single Shimmer, so that one band crosses all its shapes. Content widgets start without a parent;
 * the scroll area or the shimmer's layout adopts them, and the outer widget ends up owning the
 * whole tree.
 */
#include "ui/skeletons.h"

#include "ui/shimmer.h"
#include "ui/skeleton_box.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvela {

namespace {

// Two bars in the middle that take 60% and 40% of its width.
class TileBars : public QWidget {
public:
    explicit TileBars(QWidget *parent) : QWidget(parent) {
        top_ = new SkeletonBox(std::nullopt, 14, 8, false, this);
        bottom_ = new SkeletonBox(std::nullopt, 12, 8, false, this);
        setMinimumHeight(14 + 8 + 12);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {200, 34}; }

protected:
    // The bars are placed by hand because their widths are shares of this widget's: 250 wide gives
    // 150 and 100. The second starts at 22, the first bar's 14 plus the gap of 8. The minimum
    // height of 34 keeps `top` from going negative.
    void resizeEvent(QResizeEvent *) override {
        const int top = (height() - 34) / 2;
        top_->setGeometry(0, top, int(width() * 0.6), 14);
        bottom_->setGeometry(0, top + 22, int(width() * 0.4), 12);
    }

private:
    SkeletonBox *top_, *bottom_;
};

// Scrolls by a pixel even when its rows fit, so that a drag or a pull over the
// placeholders behaves as over the list they stand for.
class AlwaysScrollable : public QScrollArea {
protected:
    void resizeEvent(QResizeEvent *event) override {
        // With a viewport 300 high the content becomes at least 301, which leaves one pixel to
        // scroll. It is set before the base class handles the resize and fits the content.
        if (QWidget *w = widget()) w->setMinimumHeight(viewport()->height() + 1);
        QScrollArea::resizeEvent(event);
    }
};

QVBoxLayout *column(QWidget *w, QMargins margins, int spacing) {
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(margins);
    l->setSpacing(spacing);
    return l;
}

} // namespace

// The bars take the width left over: a tile 400 wide gives them 400 - 44 - 56 - 2 * 14 = 272. The
// circle and the margins make it 64 high.
SkeletonListTile::SkeletonListTile(bool, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(14);
    row->addWidget(new SkeletonBox(std::nullopt, 44, 8, true, this));
    row->addWidget(new TileBars(this), 1);
    row->addWidget(new SkeletonBox(56, 14, 8, false, this));
}

SkeletonCard::SkeletonCard(double height, double radius, QWidget *parent) : QWidget(parent) {
    column(this, {}, 0)->addWidget(new SkeletonBox(std::nullopt, height, radius, false, this));
}

SkeletonList::SkeletonList(int count, bool cards, QMargins padding, bool shrinkWrap, QWidget *parent)
    : QWidget(parent) {
    auto *items = new QWidget;
    items->setObjectName(QStringLiteral("skeleton-list"));
    auto *list = column(items, padding, cards ? 12 : 4);
    for (int i = 0; i < count; ++i) {
        if (cards) list->addWidget(new SkeletonCard(88, 16, items));
        else list->addWidget(new SkeletonListTile(true, items));
    }
    // Takes up the spare height, so that the items stay together at the top.
    if (!shrinkWrap) list->addStretch(1);
    QWidget *content = items;
    if (!shrinkWrap) {
        auto *scroll = new AlwaysScrollable;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // Hiding the bars leaves scrolling by wheel or by code working.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(items);
        content = scroll_ = scroll;
    }
    shimmer_ = new Shimmer(content, this);
    column(this, {}, 0)->addWidget(shimmer_);
    // Holds the height to that of the items: three cards without padding need 3 * 88 + 2 * 12 =
    // 288.
    if (shrinkWrap) setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

SkeletonForm::SkeletonForm(int count, QWidget *parent) : QWidget(parent) {
    auto *fields = new QWidget;
    fields->setObjectName(QStringLiteral("skeleton-form"));
    auto *col = column(fields, {}, 0);
    // The layout's own spacing is 0, so these gaps are exact and each field takes 12 + 8 + 52 + 20
    // = 92, the last one included.
    for (int i = 0; i < count; ++i) {
        col->addWidget(new SkeletonBox(110, 12, 8, false, fields), 0, Qt::AlignLeft);
        col->addSpacing(8);
        col->addWidget(new SkeletonBox(std::nullopt, 52, 12, false, fields));
        col->addSpacing(20);
    }
    col->addStretch(1);
    shimmer_ = new Shimmer(fields, this);
    column(this, {}, 0)->addWidget(shimmer_);
}

} // namespace corvela
