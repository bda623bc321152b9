#pragma once

#include <QMargins>
#include <QString>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace corvela {

// A frameless vertical scroll area that sizes its content to its width.
QScrollArea *staffScrollArea(QWidget *parent, const QString &name);

// A new content widget holding one column of at most maxWidth, centred.
struct CentredColumn {
    QWidget *content;
    QWidget *column;
    QVBoxLayout *layout;
};
CentredColumn centredColumn(int maxWidth, QMargins margins, int spacing = 12);

} // namespace corvela
