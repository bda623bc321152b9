#pragma once

class QScrollArea;
class QWidget;

namespace corvela::desk {

// A page body's one scrolling column over the page background.
QScrollArea *pageScroll(QWidget *content, QWidget *parent = nullptr);

} // namespace corvela::desk
