#include "desktop/controls/auto_suggest_box.h"

#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"
#include "ui/popup_windows.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QListView>
#include <QPainter>
#include <QStringListModel>

namespace corvela::desk {

namespace {

// The completer's list as a rounded white panel: a translucent window gets no
// background from the style sheet, so the list paints its own.
class SuggestionList : public QListView {
public:
    using QListView::QListView;

protected:
    bool event(QEvent *event) override {
        if (event->type() != QEvent::Paint) return QListView::event(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kLine, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        return true;
    }
};

} // namespace

AutoSuggestBox::AutoSuggestBox(QWidget *parent) : QLineEdit(parent), model_(new QStringListModel(this)) {
    auto *c = new QCompleter(model_, this);
    c->setCaseSensitivity(Qt::CaseInsensitive);
    c->setFilterMode(Qt::MatchContains);
    c->setCompletionMode(QCompleter::PopupCompletion);
    c->setMaxVisibleItems(8);
    c->setPopup(new SuggestionList);
    QWidget *list = c->popup();
    list->setProperty("role", QStringLiteral("suggestions"));
    // A rounded list with no window corners behind it; set before its window exists.
    list->setAttribute(Qt::WA_TranslucentBackground);
    keepRoundedMask(list, 8);
    c->popup()->setFont(desktopTextStyles().body.font());
    setCompleter(c);
    setClearButtonEnabled(true);
    connect(c, qOverload<const QString &>(&QCompleter::activated), this, [this](const QString &text) {
        picking_ = true;
        setText(text);
        picking_ = false;
        chosen_ = text;
        emit suggestionChosen(text);
    });
    // Picks the entries before the completion that follows every edit shows them.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (filter_) refilter();
    });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (picking_ || !chosen_ || text() == *chosen_) return;
        chosen_.reset();
        emit choiceCleared();
    });
}

bool AutoSuggestBox::event(QEvent *event) {
    // The completer takes its list out of every parent, so the theme does not reach it
    // through the widget tree; the list takes the box's theme before it can open.
    if (event->type() == QEvent::Show || event->type() == QEvent::FocusIn)
        adoptDesktopTheme(completer()->popup(), this);
    return QLineEdit::event(event);
}

void AutoSuggestBox::setSuggestions(const QStringList &items) {
    items_ = items;
    if (filter_) refilter();
    else model_->setStringList(items);
}

void AutoSuggestBox::setFilter(Filter filter) {
    filter_ = std::move(filter);
    // The list holds what the filter picked, and the completer shows all of it.
    completer()->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    refilter();
}

void AutoSuggestBox::refilter() {
    QStringList shown;
    for (qsizetype i : filter_(text())) shown << items_[i];
    model_->setStringList(shown);
}

QCompleter *AutoSuggestBox::completer() const { return QLineEdit::completer(); }

} // namespace corvela::desk
