#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace corvela {

class PhoneNavigator;

// The side menu of the home tabs: the product tile, the management entries the session
// may use, and the version. Built afresh at each opening, so a change of session shows.
class AppDrawer : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString label;
        QString path;
        char16_t glyph;
    };
    // The entries of the current session, in order.
    static QList<Entry> entries();

    // Opens a drawer over the window that holds place; returns it.
    static AppDrawer *openOver(QWidget *place);
    // The open drawer over the window that holds place, if any.
    static AppDrawer *openDrawer(QWidget *place);

    void close();
    QWidget *panel() const { return panel_; }
    QStringList entryLabels() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppDrawer(QWidget *host, PhoneNavigator *navigator);
    void choose(const Entry &entry);

    QPointer<PhoneNavigator> navigator_;
    QWidget *panel_;
    QList<Entry> entries_;
};

} // namespace corvela
