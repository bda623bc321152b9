#pragma once

#include <QWidget>

class QPainter;

namespace corvela::desk {

// The initials circle of a person: the accent at 15% with the initials in its darker
// shade, at 0.36 of the diameter.
class PersonAvatar : public QWidget {
    Q_OBJECT
public:
    PersonAvatar(const QString &name, int size, QWidget *parent = nullptr);
    // "?" for a blank name; first letter of the first word and, with two or more words,
    // of the last word, upper-cased.
    static QString initials(const QString &name);
    QString shownInitials() const { return initials_; }
    // The circle on any painter, in the theme in force at `place` (tables paint avatars
    // without a widget).
    static void paintAvatar(QPainter &p, const QRectF &r, const QString &initials, const QWidget *place);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString initials_;
};

} // namespace corvela::desk
