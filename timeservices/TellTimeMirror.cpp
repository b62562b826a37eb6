#include "timeservices/TellTimeMirror.h"

namespace velmora {

namespace {
const QString kPlayed = QStringLiteral("√");

QStringList emptyRow() { return QStringList(TellTimeMirror::kColumns); }
} // namespace

TellTimeMirror::TellTimeMirror()
    : m_rows{emptyRow(), emptyRow()}
{
}

void TellTimeMirror::fill(const QList<TellTimeRecord> &records)
{
    if (records.isEmpty()) {
        // Row 1 is emptied too: a time the user removed from the table must not go on sounding.
        m_rows = {emptyRow(), emptyRow()};
        return;
    }
    m_rows.resize(records.size() + 1);
    m_rows[0] = emptyRow();
    for (qsizetype r = 0; r < records.size(); ++r) {
        const TellTimeRecord &t = records[r];
        m_rows[r + 1] = QStringList{QString::number(t.id), t.stime, t.text, t.vocarn.isNull() ? QString() : t.vocarn,
                                    t.isPlay ? kPlayed : QString()};
    }
}

QString TellTimeMirror::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
        return {};
    return m_rows[row][column];
}

} // namespace velmora
