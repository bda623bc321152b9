#pragma once

#include <QFrame>

namespace corvela {

// The advice beside a new branch's form: what happens before the branch opens.
class BranchNoteCard : public QFrame {
    Q_OBJECT
public:
    explicit BranchNoteCard(QWidget *parent = nullptr);
};

} // namespace corvela
