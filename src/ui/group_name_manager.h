#pragma once

#include "session/group_name_lists.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace brindle {

// "Grabbed Groups": looks at and edits the lists of group names and addresses (the
// two data files, the names collected by downloads) and the group cache of every
// account. Every change is stored at once; the lists' rules are GroupNameLists'.
class GroupNameManager : public QDialog {
    Q_OBJECT
public:
    explicit GroupNameManager(QWidget *owner = nullptr);

    // Lists the sources, selects the first and shows its names.
    void fill();

    void addName();
    void editName();
    void deleteName();

private:
    void showSource();
    const NameSource *currentSource() const;
    bool refused(NameProblem problem, const QString &duplicateText);

    QList<NameSource> m_sources;
    QListWidget *m_sourceList = nullptr;
    QListWidget *m_names = nullptr;
};

} // namespace brindle
