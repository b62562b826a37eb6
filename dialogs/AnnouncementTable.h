#pragma once
// The announcement grid's rows (table telltime, ordered by time) as the settings dialog sees them,
// and the string table of the hidden mirror that the hourly announcement reads. The table itself
// belongs to the time services; the program hands the dialog a source over it.

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

struct AnnouncementRow {
    int id = 0;
    QString stime;
    QString text;
    QString vocarn; // empty where the table holds null
    bool isPlay = false;
};

class AnnouncementSource {
public:
    virtual ~AnnouncementSource() = default;
    // By time. Throws on a database failure.
    virtual QList<AnnouncementRow> rows() = 0;
    // Throws on a database failure; false when the row is gone.
    virtual bool setPlay(int id, bool isPlay) = 0;
};

// The mirror's cells: row 0 empty, row r (1-based) record r: id, stime, text, vocarn, "√" when it
// plays. One row more than records; two rows (the second left as `previous` held it) when there
// are none.
QList<QStringList> announcementMirror(const QList<AnnouncementRow> &rows, const QList<QStringList> &previous = {});

class AnnouncementTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { IdColumn, TimeColumn, TextColumn, PlayColumn, ColumnCount };

    explicit AnnouncementTableModel(AnnouncementSource &source, QObject *parent = nullptr);

    // Reads the table again; a failure shows the standard error box and leaves the grid empty.
    void reload();
    const QList<AnnouncementRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Only the "是否播放" mark; stored at once.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    AnnouncementSource &m_source;
    QList<AnnouncementRow> m_rows;
};

} // namespace velmora
