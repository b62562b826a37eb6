/*
 * Builds the lookup from character to pause that decides where a chunk ends.
 */
#include "reading/engine/PauseTable.h"

namespace velmora {

PauseTable PauseTable::fromRecords(const QList<DelayRecord> &records)
{
    PauseTable table;
    for (const DelayRecord &r : records) {
        if (!r.candelete)
            continue;
        const QString symbol = r.descript.trimmed();
        table.m_symbols.append(symbol);
        // Each character of a symbol text gets its own entry: "。！" with 500 makes both pause 500
        // ms, unless an earlier record named one.
        for (char32_t c : symbol.toUcs4()) {
            if (!table.m_delays.contains(c))
                table.m_delays.insert(c, r.delaytime);
        }
    }
    return table;
}

std::optional<int> PauseTable::pauseOf(char32_t character) const
{
    const auto it = m_delays.constFind(character);
    if (it == m_delays.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace velmora
