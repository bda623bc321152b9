#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace corvela::desk {

// What one table cell shows. Cells are painted by the table's delegate, never built as
// widgets, so a page describes them instead of constructing them.
struct TableCell {
    enum class Kind {
        Text,   // the text, then `trailing` two spaces away in the secondary text colour
        Pill,   // the text on a fully rounded fill (the look of Pill and StatusBadge)
        Avatar, // a 26 px initials circle of the text, 10 px gap, then the text
    };
    Kind kind = Kind::Text;
    QString text;
    QString trailing;
    // A shorter form of the text, shown in place of it where the column is too narrow
    // for the whole text; the trailing text then goes too.
    QString compact;
    int weight = 500;
    std::optional<QColor> color; // the text colour; the primary text colour without one
    std::optional<QColor> fill;  // a pill's fill; its colour at 12% without one

    static TableCell plain(QString text, int weight = 500);
    static TableCell colored(QString text, QColor color, int weight = 500);
    static TableCell withTrailing(QString text, QString trailing);
    static TableCell pill(QString text, QColor color, std::optional<QColor> fill = std::nullopt);
    static TableCell avatar(QString name);
    TableCell withCompact(QString shorter) const;

    // What the cell shows where its full text does not fit: the compact text, without
    // the trailing one. The cell itself when it has no shorter form.
    TableCell shortForm() const;
};

// A text sorted as its lower-case form (QString::toLower) by character code. The table
// folds each distinct text once, so a column of names repeated over many rows does not
// pay for a lower-case copy per row.
struct FoldedText {
    QString text;
    // Equal when they sort as equals.
    friend bool operator==(const FoldedText &a, const FoldedText &b) { return a.text.toLower() == b.text.toLower(); }
};

// A sort key: nothing (sorted last when ascending), a number, a whole number (instants
// as milliseconds), a text compared by character code, case-sensitive, or a folded text.
using TableSortKey = std::variant<std::monostate, double, qint64, QString, FoldedText>;

// One entry of a row's context menu: an action, a sub-menu (children) or a separator.
struct TableMenuEntry {
    QString text;
    std::function<void()> action;
    char16_t icon = 0;
    bool destructive = false;
    bool separator = false;
    std::vector<TableMenuEntry> children;

    static TableMenuEntry item(QString text, std::function<void()> action, char16_t icon = 0);
    static TableMenuEntry submenu(QString text, std::vector<TableMenuEntry> children, char16_t icon = 0);
    static TableMenuEntry separatorLine();
};

} // namespace corvela::desk
