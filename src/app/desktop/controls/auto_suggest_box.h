#pragma once

#include <QLineEdit>
#include <QStringList>

#include <functional>
#include <optional>

class QCompleter;
class QStringListModel;

namespace corvela::desk {

// A text box that suggests matching entries as the user types. Only picking a
// suggestion (click, or arrows and Enter) commits one; typing alone commits nothing,
// and editing after a pick withdraws it.
class AutoSuggestBox : public QLineEdit {
    Q_OBJECT
public:
    // The entries shown for the typed text, as their positions in the suggestions.
    using Filter = std::function<QList<qsizetype>(const QString &typed)>;

    explicit AutoSuggestBox(QWidget *parent = nullptr);
    void setSuggestions(const QStringList &items);
    // Without one, the box shows the entries whose text holds the typed text, letter case
    // aside.
    void setFilter(Filter filter);
    const std::optional<QString> &chosen() const { return chosen_; }
    QCompleter *completer() const;

signals:
    void suggestionChosen(const QString &text);
    void choiceCleared();

protected:
    bool event(QEvent *event) override;

private:
    void refilter();

    QStringListModel *model_;
    QStringList items_;
    Filter filter_;
    std::optional<QString> chosen_;
    bool picking_ = false;
};

} // namespace corvela::desk
