#pragma once

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;

namespace corvela {

// Pull-to-refresh on any scrolling column: dragging the column down from its top by
// more than the threshold and letting go runs the refresh, once at a time, with a
// spinner over the column while it runs (unless told to show none).
class PullToRefresh : public QWidget {
    Q_OBJECT
public:
    using Refresh = std::function<QCoro::Task<void>()>;
    static constexpr int kThreshold = 80;

    PullToRefresh(QAbstractScrollArea *column, Refresh refresh, bool showSpinner = true);

    bool refreshing() const { return refreshing_; }
    int pulled() const { return pulled_; }

signals:
    void refreshStarted();
    void refreshFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
    void start();
    static QCoro::Task<void> run(QPointer<PullToRefresh> self, Refresh refresh);

    // Compared only, never cast: viewport events still arrive while the column dies.
    QPointer<QWidget> watched_;
    QPointer<QWidget> viewport_;
    QAbstractScrollArea *column_;
    Refresh refresh_;
    bool showSpinner_;
    bool refreshing_ = false;
    bool tracking_ = false;
    int pressY_ = 0;
    int pulled_ = 0;
    int angle_ = 0;
    int spinTimer_ = 0;

protected:
    void timerEvent(QTimerEvent *event) override;
};

} // namespace corvela
