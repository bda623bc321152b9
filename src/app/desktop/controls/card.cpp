/*
 * Draws rounded cards and the soft shadows around them. A card paints only its own fill and
 * outline, and the closest ShadowSurface among its ancestors paints the shadow underneath. When a
 * card moves, resizes, shows, hides or changes its radius or shadow flag, it asks that surface to
 * repaint, and the surface looks up its cards afresh at each paint. Shadow images are blurred once
 * per radius and layer, then kept in a cache.
 */
#include "desktop/controls/card.h"

#include "desktop/desktop_colors.h"

#include <QEvent>
#include <QHash>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <qdrawutil.h>

namespace corvela::desk {

namespace {

struct ShadowLayer {
    double opacity;
    int dy;
    int blur;
};
constexpr ShadowLayer kLayers[] = {{0.06, 1, 2}, {0.08, 8, 24}};

// Three box blurs of the alpha channel approximate a Gaussian of the given blur.
void blurAlpha(QImage &img, int blur) {
    // A blur of 24 gives r = 8 and a window of 17 pixels; three passes spread the edge by 24, the
    // padding layerPixmap leaves for it. A blur of 2 would give 0, so r is held at 1.
    const int r = std::max(1, blur / 3);
    const int w = img.width(), h = img.height();
    std::vector<int> line(std::max(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        for (int dir = 0; dir < 2; ++dir) {
            const int outer = dir == 0 ? h : w, inner = dir == 0 ? w : h;
            for (int o = 0; o < outer; ++o) {
                auto px = [&](int i) -> uchar & {
                    return dir == 0 ? img.scanLine(o)[i * 4 + 3] : img.scanLine(i)[o * 4 + 3];
                };
                // The window must read the values from before this pass, and px writes over them
                // in place, so the line is copied first.
                for (int i = 0; i < inner; ++i) line[i] = px(i);
                int sum = 0;
                for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < inner) ? line[i] : 0;
                for (int i = 0; i < inner; ++i) {
                    px(i) = uchar(sum / (2 * r + 1));
                    // The sum slides instead of being added up again: with r = 8, moving from
                    // pixel 10 to 11 adds pixel 19 and drops pixel 2. Pixels past the ends count
                    // as transparent.
                    const int add = i + r + 1, drop = i - r;
                    sum += (add < inner ? line[add] : 0) - (drop >= 0 ? line[drop] : 0);
                }
            }
        }
    }
}

// A nine-patch of one layer for one radius, built once.
const QPixmap &layerPixmap(int radius, int layer) {
    static QHash<int, QPixmap> cache;
    const int key = radius * 8 + layer;
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    const ShadowLayer &l = kLayers[layer];
    const int pad = l.blur;
    const int side = 2 * (radius + pad) + 1;
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(pad, pad, 2 * radius + 1, 2 * radius + 1), radius, radius);
    }
    blurAlpha(img, l.blur);
    // Colour the alpha mask with the shadow colour at the layer's opacity.
    for (int y = 0; y < side; ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // An opaque pixel at opacity 0.08 gets alpha 20; the colour channels are scaled by it
            // as well, since the format is premultiplied.
            const int a = int(qAlpha(row[x]) * l.opacity + 0.5);
            row[x] = qRgba(kTextPrimary.red() * a / 255, kTextPrimary.green() * a / 255,
                           kTextPrimary.blue() * a / 255, a);
        }
    }
    return *cache.insert(key, QPixmap::fromImage(img));
}

} // namespace

void paintCardShadow(QPainter &painter, const QRectF &card, int radius) {
    for (int layer = 0; layer < 2; ++layer) {
        const ShadowLayer &l = kLayers[layer];
        const QPixmap &pm = layerPixmap(radius, layer);
        const int m = radius + l.blur;
        // For the second layer the image reaches 24 px past the sides, 16 above and 32 below,
        // because it is shifted down by 8.
        const QRect target = card.toRect().adjusted(-l.blur, -l.blur + l.dy, l.blur, l.blur + l.dy);
        qDrawBorderPixmap(&painter, target, QMargins(m, m, m, m), pm);
    }
}

Card::Card(QWidget *parent) : QFrame(parent), outline_(kLine), radius_(kCardRadius) {
    setAttribute(Qt::WA_StyledBackground, false);
}

void Card::setFill(const QColor &fill) {
    fill_ = fill;
    update();
}

void Card::setOutline(std::optional<QColor> outline) {
    outline_ = outline;
    update();
}

void Card::setRadius(int radius) {
    radius_ = radius;
    update();
    surfaceChanged();
}

void Card::setShadow(bool shadow) {
    shadow_ = shadow;
    surfaceChanged();
}

void Card::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(outline_ ? QPen(*outline_, 1) : Qt::NoPen);
    p.setBrush(fill_);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
}

bool Card::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        surfaceChanged();
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

void Card::surfaceChanged() {
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *surface = qobject_cast<ShadowSurface *>(w)) {
            surface->update();
            return;
        }
        if (w->isWindow()) return;
    }
}

ShadowSurface::ShadowSurface(QWidget *parent) : QWidget(parent) {}

void ShadowSurface::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    for (Card *card : findChildren<Card *>()) {
        // findChildren also returns cards in child windows such as dialogs, which this surface
        // does not draw on.
        if (!card->hasShadow() || !card->isVisibleTo(this) || card->window() != window()) continue;
        QWidget *owner = card->parentWidget();
        while (owner && !qobject_cast<ShadowSurface *>(owner)) owner = owner->parentWidget();
        if (owner != this) continue; // a nearer surface paints it
        const QRect r(card->mapTo(this, QPoint(0, 0)), card->size());
        // Wide enough for the larger layer's spill of 24 px at the sides and 32 below; a larger
        // blur or offset in kLayers may need more here.
        if (!event->rect().intersects(r.adjusted(-32, -32, 32, 40))) continue;
        paintCardShadow(p, r, card->radius());
    }
}

} // namespace corvela::desk
