#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <functional>

namespace corvela {

// A picture of a page laid over the navigator while it moves: the page slides in from
// one page width to the right and fades in, both linear; backwards it plays the other
// way. With slide off it only fades (the theme change). Animating a picture keeps the
// live widget tree still while it plays.
class AppTransitions : public QWidget {
    Q_OBJECT
public:
    explicit AppTransitions(QWidget *parent);

    // Plays from 0 to 1 (forwards) or from 1 to 0; `done` runs once at the end, or
    // when the transition is finished early.
    void start(QPixmap picture, bool forwards, std::chrono::milliseconds duration, bool slide,
               std::function<void()> done);
    // The transition of every route: the page slides in from the right while it fades
    // in, over the page-transition time; backwards when the page is popped.
    void slideTransition(QPixmap picture, bool forwards, std::function<void()> done);
    // Jumps to the end and runs `done`.
    void finishNow();
    bool running() const { return done_ != nullptr; }

    // 0 is the page fully off (right and transparent), 1 fully in place.
    double progress() const { return progress_; }
    int offset() const;
    double opacity() const { return progress_; }
    QVariantAnimation &animation() { return animation_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void finished();

    QVariantAnimation animation_;
    QPixmap picture_;
    bool slide_ = true;
    double progress_ = 1.0;
    std::function<void()> done_;
};

} // namespace corvela
