#pragma once

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QWidget>

#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace corvela {

class BottomSheet;

// "Business time zone": a search field over the list of zones, filtered at every key;
// a tapped zone is the answer, "Cancel" none.
class ZonePickerSheet : public QWidget {
    Q_OBJECT
public:
    ZonePickerSheet(BottomSheet *sheet, const QString &current);

    static QCoro::Task<std::optional<QString>> pick(QWidget *place, QString current);

    QLineEdit *searchEdit() const { return search_; }
    QListWidget *list() const { return list_; }
    QPushButton *cancelButton() const { return cancel_; }
    // The zones listed now, in order.
    QStringList shownZones() const;

private:
    void filter(const QString &text);

    BottomSheet *sheet_;
    QString current_;
    QLineEdit *search_;
    QListWidget *list_;
    QPushButton *cancel_;
};

} // namespace corvela
