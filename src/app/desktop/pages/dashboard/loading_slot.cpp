/*
 * Keeps a shimmer and the real content as two pages of one stack and switches between them, so the
 * content keeps its state while hidden.
 */
#include "desktop/pages/dashboard/loading_slot.h"

#include "ui/shimmer.h"
#include "ui/skeleton_box.h"

#include <QVBoxLayout>

namespace corvela::desk {

LoadingSlot::LoadingSlot(QWidget *content, int height, QWidget *parent) : QStackedWidget(parent) {
    auto *box = new SkeletonBox(std::nullopt, height, 16);
    auto *shimmer = new Shimmer(box);
    shimmer->setObjectName(QStringLiteral("loadingBox"));
    shimmer->setFixedHeight(height);
    // The order of adding matters: isLoading() and content() rely on the shimmer being 0 and the
    // content 1.
    addWidget(shimmer);
    addWidget(content);
    setCurrentIndex(1);
}

void LoadingSlot::setLoading(bool loading) { setCurrentIndex(loading ? 0 : 1); }

} // namespace corvela::desk
