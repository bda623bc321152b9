#pragma once

#include <QColor>
#include <QMargins>
#include <QString>

#include <functional>

class QFrame;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace corvela {

// The panel above a phone list: what the screen adds (an error line, its search field),
// then a row of two filter pills. The screen checks the pills; a click reports which.
struct ListTools {
    explicit ListTools(QWidget *parent);

    struct Pill {
        QString text;
        char16_t icon;
        QString name;
    };
    void addFilterPills(const Pill &first, const Pill &second, const std::function<void(bool second)> &chosen);

    QWidget *panel;
    QVBoxLayout *column;
    QPushButton *first = nullptr;
    QPushButton *second = nullptr;
};

// The top of a phone form: a spaced overline in the shop's colour, the heading, and a
// muted lead paragraph under it.
struct FormHeading {
    QColor accent; // the overline's colour
    QString overline;
    QString heading;
    QString lead;
    QString headingName;
    qreal overlineSpacing = 0; // pixels between the overline's letters
};
void addFormHeading(QVBoxLayout *column, QWidget *parent, const FormHeading &texts);

// A white card with a hairline border and round corners, laid out top to bottom.
struct FormCard {
    QFrame *frame;
    QVBoxLayout *layout;
};
FormCard formCard(QWidget *parent, const QString &name, QMargins margins, int spacing);

} // namespace corvela
