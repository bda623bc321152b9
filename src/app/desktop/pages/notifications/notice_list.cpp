/*
 * Shows a changing set of row widgets in one column and paints the dividers itself, in the
 * one-pixel gaps that the layout leaves between rows. The stretch added first stays last and keeps
 * the rows at the top.
 */
#include "desktop/pages/notifications/notice_list.h"

#include "desktop/desktop_colors.h"

#include <QPainter>
#include <QVBoxLayout>

namespace corvela::desk {

NoticeList::NoticeList(QWidget *parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(1); // the divider's line
    layout_->addStretch(1);
}

void NoticeList::setRows(const QList<QWidget *> &rows) {
    if (rows == rows_) return;
    for (QWidget *old : std::as_const(rows_)) {
        layout_->removeWidget(old);
        // A row that stays is not hidden, since hiding it would take away its keyboard focus.
        if (!rows.contains(old)) old->hide();
    }
    // The list holds plain pointers, so a row must stay alive while it is listed.
    rows_ = rows;
    for (int i = 0; i < rows_.size(); ++i) {
        layout_->insertWidget(i, rows_[i]);
        rows_[i]->show();
    }
    update();
}

void NoticeList::paintEvent(QPaintEvent *) {
    QPainter p(this);
    for (int i = 1; i < rows_.size(); ++i) {
        // The line fills the gap above row i: a first row 60 high covers 0 to 59, the next starts
        // at 61 and the line is at 60. Starting at 1 leaves the top row without a line.
        const int y = rows_[i]->geometry().top() - 1;
        p.fillRect(QRect(16, y, width() - 32, 1), kLine);
    }
}

} // namespace corvela::desk
