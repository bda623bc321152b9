#include "desktop/controls/auto_suggest_box.h"

#include "desktop/desktop_theme.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QStringListModel>

namespace corvela::desk {

AutoSuggestBox::AutoSuggestBox(QWidget *parent) : QLineEdit(parent), model_(new QStringListModel(this)) {
    auto *c = new QCompleter(model_, this);
    c->setCaseSensitivity(Qt::CaseInsensitive);
    c->setFilterMode(Qt::MatchContains);
    c->setCompletionMode(QCompleter::PopupCompletion);
    c->setMaxVisibleItems(8);
    c->popup()->setProperty("role", QStringLiteral("suggestions"));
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
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (picking_ || !chosen_ || text() == *chosen_) return;
        chosen_.reset();
        emit choiceCleared();
    });
}

void AutoSuggestBox::setSuggestions(const QStringList &items) { model_->setStringList(items); }

QCompleter *AutoSuggestBox::completer() const { return QLineEdit::completer(); }

} // namespace corvela::desk
