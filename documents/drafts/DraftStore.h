#pragma once
// The draft library: table draft of "draft.dat".

#include "core/DataModule.h"

#include <QList>
#include <QObject>
#include <QSqlTableModel>
#include <QString>

#include <optional>

namespace velmora {

struct DraftRecord {
    int id = 0;
    QString name;
    int orderNo = 0;
    QString memory; // a null QString stands for a null body
};

class DraftStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char *DraftTable = "draft"; // Q_draft: the table in its own order
    // Q_draft1; drafts of equal orderno keep the order in which they were added.
    static constexpr const char *DraftByOrderQuery = "select * from draft order by orderno  ASC, id ASC";

    explicit DraftStore(TDM &dm, QObject *parent = nullptr)
        : QObject(parent)
        , m_dm(dm)
    {
    }

    // In the table's own order, and in the order of the main window's grid.
    QList<DraftRecord> drafts() const;
    QList<DraftRecord> draftsByOrder() const;
    std::optional<DraftRecord> draft(int id) const;
    // Returns the new draft's id (record.id is ignored).
    int addDraft(const DraftRecord &record);
    // By record.id; false when there is no such draft.
    bool updateDraft(const DraftRecord &record);
    bool deleteDraft(int id);
    // Only the body of draft id; false when there is no such draft.
    bool setMemory(int id, const QString &memory);
    // The dialog's editable view of the table (Q_draft): its own order, titles and order numbers
    // edited in place and written at once; the id and the body are not edited there.
    QSqlTableModel *makeTableModel(QObject *parent) const;

Q_SIGNALS:
    // Every change made to the drafts through this store.
    void draftsChanged();

private:
    TDM &m_dm;
};

} // namespace velmora
