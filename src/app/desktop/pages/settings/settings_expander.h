#pragma once

#include "desktop/controls/card.h"

#include <QAbstractButton>

namespace corvela::desk {

// The clickable header of a settings expander: icon, title, chevron.
class ExpanderHeader : public QAbstractButton {
    Q_OBJECT
public:
    ExpanderHeader(char16_t icon, const QString &title, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char16_t icon_;
};

// One area of the settings page: a card whose header opens and closes its content.
class SettingsExpander : public Card {
    Q_OBJECT
public:
    SettingsExpander(char16_t icon, const QString &title, QWidget *content, bool expanded, QWidget *parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    ExpanderHeader *header() const { return header_; }
    QWidget *content() const { return content_; }

private:
    ExpanderHeader *header_;
    QWidget *body_;
    QWidget *content_;
};

} // namespace corvela::desk
