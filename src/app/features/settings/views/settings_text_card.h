#pragma once

#include <QFrame>

class QLabel;

namespace corvela {

// A white rounded card with a bold title and a wrapped text under it; not tappable.
class SettingsTextCard : public QFrame {
    Q_OBJECT
public:
    SettingsTextCard(const QString &title, const QString &text, QWidget *parent = nullptr);
    QString title() const;
    QString text() const;

    // The small grey wrapped note that the settings screens close with.
    static QLabel *note(const QString &text, QWidget *parent);

private:
    QLabel *title_;
    QLabel *text_;
};

} // namespace corvela
