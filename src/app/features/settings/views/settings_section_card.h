#pragma once

#include <QFrame>
#include <QList>

class QLabel;

namespace corvela {

// A white rounded card: the section's title in small grey letter-spaced capitals, then
// the rows in order, a 1 px line starting 56 px in between two rows.
class SettingsSectionCard : public QFrame {
    Q_OBJECT
public:
    SettingsSectionCard(const QString &title, const QList<QWidget *> &rows, QWidget *parent = nullptr);

    QString title() const;
    const QList<QWidget *> &rows() const { return rows_; }
    // Shows or hides a row; the lines follow, so none is left after the last shown row.
    void setRowVisible(int index, bool visible);

    // The rule between two rows.
    static QWidget *rowDivider(QWidget *parent);

private:
    QLabel *title_;
    QList<QWidget *> rows_;
    QList<bool> shown_;
    QList<QWidget *> dividers_; // after each row but the last
};

} // namespace corvela
