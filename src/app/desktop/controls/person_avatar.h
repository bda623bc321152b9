#pragma once

#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString initials_;
};

} // namespace corvela::desk
