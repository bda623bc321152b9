/*
 * Shows one tab per label and switches pages by writing the tapped index to the NavigationCubit.
 * The tabs store no selected flag: each compares its own index with the cubit's whenever it
 * paints. A tap only calls setIndex, and the cubit's indexChanged signal then refreshes the whole
 * bar, so a change made elsewhere shows up the same way. Without a cubit the bar still draws, with
 * no tab selected and taps ignored.
 */
#include "features/home/views/bottom_nav_bar.h"

#include "features/home/views/navigation_cubit.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/snack_bar.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace corvela {

namespace {

constexpr char16_t kHomeGlyph = 0xE88A;
constexpr char16_t kOrdersGlyph = 0xE8B0; // receipt
constexpr char16_t kCustomersGlyph = phoneGlyphs::kPeople;

class TabButton : public QWidget {
public:
    TabButton(int index, const QString &label, char16_t icon, NavigationCubit *cubit, QWidget *parent)
        : QWidget(parent), index_(index), label_(label), icon_(icon), cubit_(cubit) {
        setObjectName(QStringLiteral("tab_") + label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setMinimumHeight(48);
        refreshAccessible();
    }
    bool selected() const { return cubit_ && cubit_->index() == index_; }
    // The accessible description is stored text, unlike the painted state, so this has to run
    // again after each index change.
    void refreshAccessible() {
        setAccessibleName(label_);
        setAccessibleDescription(selected() ? QStringLiteral("selected") : QString());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const LaundryColors colors = MainAppColors::of(this);
        // For an unselected tab the fill is the bar's own colour and is not painted; it only
        // serves to pick a readable ink.
        const QColor fill = selected() ? colors.kTertiaryColor() : colors.secondary();
        const QColor ink = ShopAppearance::foreground(fill);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF pill = QRectF(rect()).adjusted(4, 6, -4, -6);
        if (selected()) {
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        }
        const QFont text = phoneFont(13, selected() ? 800 : 600);
        const QFont icon = phoneIconFont(20);
        const int textWidth = QFontMetrics(text).horizontalAdvance(label_);
        const int total = 20 + 6 + textWidth;
        // Centres icon, gap and text as one group, but starts no further left than 8. With width
        // 120 and text 54 the total is 80 and left is 20; with width 80 and text 70 the sum gives
        // -8, so left becomes 8.
        const int left = std::max(8, (width() - total) / 2);
        p.setPen(ink);
        p.setFont(icon);
        p.drawText(QRect(left, 0, 20, height()), Qt::AlignCenter, glyph(icon_));
        p.setFont(text);
        // The text starts 26 after left (icon 20, gap 6) and stops 4 before the edge. The elide
        // width is the same figure, so the ellipsis fits the rectangle.
        p.drawText(QRect(left + 26, 0, width() - left - 26 - 4, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(text).elidedText(label_, Qt::ElideRight, width() - left - 30));
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // A press that is dragged off the tab before release does not switch pages.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
    }
    void keyPressEvent(QKeyEvent *event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            tap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    void tap() {
        if (cubit_) cubit_->setIndex(index_);
    }
    int index_;
    QString label_;
    char16_t icon_;
    NavigationCubit *cubit_;
};

} // namespace

// The position in this list is the index sent to the cubit, so reordering the labels changes which
// page a tab opens.
QStringList BottomNavBar::labels() {
    return {QStringLiteral("Home"), QStringLiteral("Orders"), QStringLiteral("Customers")};
}

BottomNavBar::BottomNavBar(QWidget *parent) : QWidget(parent), cubit_(NavigationCubit::of(parent)) {
    setObjectName(QStringLiteral("bottomNavBar"));
    SnackBar::floatAbove(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(0);
    // Runs parallel to labels(): a label added there needs an icon here, or the loop reads past
    // the array.
    const char16_t icons[] = {kHomeGlyph, kOrdersGlyph, kCustomersGlyph};
    const QStringList names = labels();
    for (int i = 0; i < names.size(); ++i) {
        auto *button = new TabButton(i, names.at(i), icons[i], cubit_, this);
        buttons_.push_back(button);
        row->addWidget(button, 1);
    }
    if (cubit_)
        connect(cubit_, &NavigationCubit::indexChanged, this, [this] {
            // The cast holds because the constructor puts only TabButton objects into buttons_.
            // All tabs are refreshed, as both the old and the new selection change.
            for (QWidget *b : buttons_) static_cast<TabButton *>(b)->refreshAccessible();
            update();
            for (QWidget *b : buttons_) b->update();
        });
}

QSize BottomNavBar::sizeHint() const { return {360, 64}; }

void BottomNavBar::paintEvent(QPaintEvent *) {
    const LaundryColors colors = MainAppColors::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    // The shadow goes first and the body over it. At height 64 the body ends at 62 and the shadow
    // at 64, leaving a 2-pixel rim visible below.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 3, -1, 0), 26, 26);
    p.setBrush(colors.secondary());
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), 26, 26);
}

} // namespace corvela
