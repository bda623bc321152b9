/*
 * Fills a scrolling column with expanders taken from one static table, filtered by what the
 * session may see. arrange() runs in the constructor and on each revisionChanged signal, and has
 * ensure() create, show or hide the area of each table entry. areas_ runs parallel to the table by
 * index and holds null until an area is first shown, so widgets are built late and then kept.
 * reveal() opens an area by name and leaves the scrolling to a later turn of the event loop.
 */
#include "desktop/pages/settings/settings_page.h"

#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "desktop/controls/card.h"
#include "desktop/controls/desktop_page.h"
#include "desktop/controls/icons.h"
#include "desktop/pages/settings/about_area.h"
#include "desktop/pages/settings/business_profile_area.h"
#include "desktop/pages/settings/export_area.h"
#include "desktop/pages/settings/receipts_area.h"
#include "desktop/pages/settings/settings_expander.h"
#include "desktop/pages/settings/shift_rules_area.h"
#include "desktop/pages/settings/shop_colours_area.h"
#include "desktop/pages/settings/sync_area.h"
#include "features/settings/data/csv_export.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace corvela::desk {

namespace {

enum class Audience { owner, everyone, exporters };

struct AreaEntry {
    const char *name;
    const char *title;
    char16_t icon;
    Audience audience;
    // Builds the area's content widget under the given parent; ensure() calls it once per page,
    // when the area is first shown.
    std::function<QWidget *(QWidget *)> make;
};

// The order here is the order on screen, and an entry's index is also its slot in areas_. The name
// matters beyond display: it completes the expander's object name, and ensure() compares it to
// pick the areas that start open.
const QList<AreaEntry> &areaTable() {
    static const QList<AreaEntry> table{
        {"profile", "Business profile", glyphs::kStore, Audience::owner,
         [](QWidget *p) -> QWidget * { return new BusinessProfileArea(p); }},
        {"shifts", "Shifts and attendance", glyphs::kSchedule, Audience::owner,
         [](QWidget *p) -> QWidget * { return new ShiftRulesArea(p); }},
        {"colours", "Shop colours", 0xE40A /* palette */, Audience::owner,
         [](QWidget *p) -> QWidget * { return new ShopColoursArea(p); }},
        {"sync", "Sync", 0xE627 /* sync */, Audience::everyone, [](QWidget *p) -> QWidget * { return new SyncArea(p); }},
        {"export", "Export to spreadsheet", 0xE3EC /* grid */, Audience::exporters,
         [](QWidget *p) -> QWidget * { return new ExportArea(p); }},
        {"receipts", "Receipts", glyphs::kPrint, Audience::everyone,
         [](QWidget *p) -> QWidget * { return new ReceiptsArea(p); }},
        {"about", "About and keyboard shortcuts", glyphs::kInfo, Audience::everyone,
         [](QWidget *p) -> QWidget * { return new AboutArea(p); }},
    };
    return table;
}

bool sees(Audience audience) {
    switch (audience) {
    case Audience::owner: return AppData::isOwner();
    case Audience::exporters: return CsvExport::allowed();
    case Audience::everyone: return true;
    }
    return true;
}

QString subtitleNow() {
    return AppData::isOwner() ? QStringLiteral("Shop, team rules, colours and sync")
                              : QStringLiteral("Sync and app information");
}

} // namespace

SettingsPage::SettingsPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsPage"));
    // The column paints its cards' shadows itself, so they scroll with the cards.
    auto *column = new ShadowSurface;
    column_ = new QVBoxLayout(column);
    column_->setContentsMargins(0, 4, 24, 28);
    column_->setSpacing(8);
    // This stretch stays the last item, because areas are inserted at positions before it; it
    // takes up the spare height and keeps the cards at the top.
    column_->addStretch(1);

    auto *scroll = scroll_ = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(column);

    page_ = new DesktopPage(QStringLiteral("Settings"), subtitleNow(), {}, scroll, nullptr, this, {36, 0, 12, 0});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);

    // ensure() indexes areas_ directly, so every slot must exist before the first arrange(), as
    // must page_ and column_.
    for (int i = 0; i < areaTable().size(); ++i) areas_.append(nullptr);
    arrange();
    connect(AppData::notifier(), &AppDataNotifier::revisionChanged, this, [this] { arrange(); });
}

SettingsExpander *SettingsPage::ensure(int index, bool shown) {
    // A reference into the list, so the assignment below fills the slot itself.
    SettingsExpander *&area = areas_[index];
    // An area the session has not yet been allowed to see is not constructed at all, and its slot
    // stays null.
    if (!area && shown) {
        const AreaEntry &entry = areaTable().at(index);
        const QString name = QString::fromLatin1(entry.name);
        // This is only the starting state. Later calls leave an existing area as the user set it,
        // even if the ownership that decided it for "sync" has changed.
        bool expanded = false;
        if (name == QLatin1String("profile")) expanded = true;
        if (name == QLatin1String("sync")) expanded = !AppData::isOwner();
        QWidget *parent = column_->parentWidget();
        area = new SettingsExpander(entry.icon, QString::fromLatin1(entry.title), entry.make(parent), expanded, parent);
        area->setObjectName(QStringLiteral("expander_") + name);
        // Areas keep the table's order whatever order they were made in.
        int at = 0;
        // Hidden areas count too, since they keep their place in the layout. If only sync,
        // receipts and about exist and export (index 4) becomes allowed, only slot 3 is filled
        // below it, so export goes in at 1, between sync and receipts.
        for (int i = 0; i < index; ++i)
            if (areas_[i]) ++at;
        column_->insertWidget(at, area);
    }
    // Losing access hides the area rather than deleting it, so its state is there again if access
    // returns.
    if (area) area->setVisible(shown);
    return area;
}

void SettingsPage::arrange() {
    page_->setSubtitle(subtitleNow());
    for (int i = 0; i < areaTable().size(); ++i) ensure(i, sees(areaTable().at(i).audience));
}

// The prefix is added here, so callers pass the bare table name such as "sync". The result is null
// for an area that was never built.
SettingsExpander *SettingsPage::expander(const QString &name) const {
    return findChild<SettingsExpander *>(QStringLiteral("expander_") + name);
}

void SettingsPage::reveal(const QString &name) {
    SettingsExpander *area = expander(name);
    // isHidden() reflects the area's own flag as set by ensure(). isVisible() would also be false
    // while the page itself is not on screen, and would turn away a call made just before the page
    // is shown.
    if (!area || area->isHidden()) return;
    area->setExpanded(true);
    // A page made a moment ago has no geometry yet: scroll once its layout has run.
    QTimer::singleShot(0, this, [this, target = QPointer<SettingsExpander>(area)] {
        if (!target) return;
        // The area's top is measured in the scrolled column's coordinates, which is the scroll
        // bar's scale; setValue() clamps it when the area is too near the end to reach the top.
        scroll_->verticalScrollBar()->setValue(target->mapTo(scroll_->widget(), QPoint(0, 0)).y());
    });
}

} // namespace corvela::desk
