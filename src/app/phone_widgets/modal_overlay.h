#pragma once

#include <QWidget>

namespace corvela {

// Where phone overlays go: the phone root that holds place, or its window.
QWidget *overlayHost(QWidget *place);

// A layer over the whole phone root: the window dimmed by black at the given alpha,
// input kept from the screens below, Esc and a tap outside the content dismiss it
// (unless told otherwise). It follows the root's size and deletes itself once closed.
class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    ModalOverlay(QWidget *place, double scrimAlpha, bool dismissOnTapOutside);

    // The area that counts as inside; a press elsewhere dismisses.
    virtual QRect contentRect() const = 0;
    // Called once, with whether the overlay was dismissed rather than answered.
    void finish();
    bool finished() const { return finished_; }

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    virtual void layoutContent() = 0;
    // Runs on a dismissal before the overlay closes.
    virtual void onDismiss() {}
    void dismiss();

private:
    double scrimAlpha_;
    bool dismissOnTapOutside_;
    bool finished_ = false;
};

} // namespace corvela
