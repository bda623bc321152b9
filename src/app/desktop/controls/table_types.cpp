/*
 * Builds the value objects with which a page describes table cells and row menu entries. The cell
 * builders go through plain, directly or by way of colored, and then set only what makes their
 * kind different. The menu builders start from an empty entry in the same way. No state is shared
 * between calls.
 */
#include "desktop/controls/table_types.h"

namespace corvela::desk {

TableCell TableCell::plain(QString text, int weight) {
    TableCell c;
    c.text = std::move(text);
    c.weight = weight;
    return c;
}

TableCell TableCell::colored(QString text, QColor color, int weight) {
    TableCell c = plain(std::move(text), weight);
    c.color = color;
    return c;
}

TableCell TableCell::withTrailing(QString text, QString trailing) {
    TableCell c = plain(std::move(text));
    c.trailing = std::move(trailing);
    return c;
}

TableCell TableCell::pill(QString text, QColor color, std::optional<QColor> fill) {
    // The weight is fixed at 700 here, so a pill is bolder than the default of 500.
    TableCell c = colored(std::move(text), color, 700);
    c.kind = Kind::Pill;
    c.fill = fill;
    return c;
}

TableCell TableCell::withCompact(QString shorter) const {
    TableCell c = *this;
    c.compact = std::move(shorter);
    return c;
}

TableCell TableCell::shortForm() const {
    // Works on a copy, so the cell keeps its full text.
    TableCell c = *this;
    if (!compact.isEmpty()) c.text = compact;
    // With no compact text left, a second shortForm of the result changes nothing more.
    c.compact.clear();
    c.trailing.clear();
    return c;
}

TableCell TableCell::avatar(QString name) {
    TableCell c = plain(std::move(name));
    c.kind = Kind::Avatar;
    return c;
}

// The destructive flag stays false; a caller that wants it sets it on the returned entry.
TableMenuEntry TableMenuEntry::item(QString text, std::function<void()> action, char16_t icon) {
    TableMenuEntry e;
    e.text = std::move(text);
    e.action = std::move(action);
    e.icon = icon;
    return e;
}

TableMenuEntry TableMenuEntry::submenu(QString text, std::vector<TableMenuEntry> children, char16_t icon) {
    TableMenuEntry e;
    e.text = std::move(text);
    e.children = std::move(children);
    e.icon = icon;
    return e;
}

TableMenuEntry TableMenuEntry::separatorLine() {
    TableMenuEntry e;
    e.separator = true;
    return e;
}

} // namespace corvela::desk
