/*
 * Builds a fixed column of label and value rows once, in the constructor: three facts about the
 * app and the session, then one row for each entry of a constant table. Nothing here listens for
 * changes, so the values stay as they were when the widget was made.
 */
#include "desktop/pages/settings/about_area.h"

#include "core/config/app_config.h"
#include "core/data/app_data.h"
#include "desktop/controls/field_row.h"
#include "desktop/controls/section_label.h"

#include <QVBoxLayout>

namespace corvela::desk {

namespace {
// Plain character pointers let the table be a compile-time constant; the text becomes QString when
// the rows are built.
struct Shortcut {
    const char *keys;
    const char *meaning;
};
// These entries are display text and bind no keys, so a change to a shortcut elsewhere has to be
// repeated here by hand.
constexpr Shortcut kShortcuts[] = {
    {"Ctrl+N", "New order"},
    {"Ctrl+F", "Search the current list"},
    {"Ctrl+S", "Save the order you are writing"},
    {"F5", "Refresh from the server"},
    {"Ctrl+1 \u2026 Ctrl+9", "Jump to a section in the sidebar"},
    {"\u2191 / \u2193, Enter", "Move through a list and open a row"},
    {"Esc", "Close the details panel or cancel"},
    {"Del", "Delete the selected order (owners)"},
};
} // namespace

AboutArea::AboutArea(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("aboutArea"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new FieldRow(QStringLiteral("Version"), QStringLiteral("1.0.0"), false, this));
    layout->addWidget(new FieldRow(QStringLiteral("Support"), AppConfig::supportEmail(), false, this));
    // The role is read at this moment; a different sign-in shows after the area is built again.
    layout->addWidget(new FieldRow(QStringLiteral("Signed in as"),
                                   AppData::isOwner() ? QStringLiteral("Shop owner") : QStringLiteral("Staff"), false,
                                   this));
    layout->addWidget(new SectionLabel(QStringLiteral("Keyboard shortcuts"), this));
    // The arrows, dashes and ellipsis in the table are outside ASCII, which is why both texts are
    // decoded as UTF-8.
    for (const Shortcut &s : kShortcuts)
        layout->addWidget(new FieldRow(QString::fromUtf8(s.keys), QString::fromUtf8(s.meaning), false, this));
}

} // namespace corvela::desk
