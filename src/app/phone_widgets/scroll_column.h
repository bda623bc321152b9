#pragma once

#include <QMargins>
#include <QString>

class QScrollArea;
class QWidget;

namespace corvela {

// A screen's vertical scrolling column on the screen's own background.
QScrollArea *makeScrollColumn(const QString &name, QWidget *parent);
// Gives the column a new canvas holding one centred content at most maxWidth wide (the
// old canvas goes) and returns that content.
QWidget *centredContent(QScrollArea *column, int maxWidth, QMargins margins);

} // namespace corvela
