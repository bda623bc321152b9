#pragma once

#include "features/branch/models/branch.h"

#include <QColor>
#include <QWidget>

namespace corvela {

class ElidedLabel;
class PulseDot;

// A branch's status as a rounded pill: a still dot and the status label.
class BranchStatusPill : public QWidget {
    Q_OBJECT
public:
    explicit BranchStatusPill(BranchStatus status, QWidget *parent = nullptr);
    void setStatus(BranchStatus status);
    BranchStatus status() const { return status_; }
    QString label() const;
    QColor background() const;
    QColor foreground() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BranchStatus status_;
    PulseDot *dot_;
    ElidedLabel *label_;
};

} // namespace corvela
