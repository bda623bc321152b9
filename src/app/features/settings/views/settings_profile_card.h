#pragma once

#include <QAbstractButton>

class QLabel;

namespace corvela {

// The shop's card at the top of the settings list, in the palette's panel colour.
class SettingsProfileCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsProfileCard(QWidget *parent = nullptr);

    // Takes the current profile, session and palette.
    void refresh();
    QString name() const;
    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *iconTile_;
    QLabel *name_;
    QLabel *subtitle_;
    QLabel *arrow_;
};

} // namespace corvela
