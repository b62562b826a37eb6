#pragma once
// The pause symbols: characters that end a chunk, each with the pause that follows it.

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// One record of the table delaytime, in the order of "select * from delaytime".
struct DelayRecord {
    QString name;     // shown in the settings dialog only
    QString descript; // the symbol text
    int delaytime = 0; // ms
    bool candelete = false; // true: the symbol ends a chunk
};

class PauseTable {
public:
    PauseTable() = default;
    // Only records with candelete take part; a character named by several records gets the delay
    // of the first of them.
    static PauseTable fromRecords(const QList<DelayRecord> &records);

    // The delay after the character (a code point), or nothing when it is not a pause symbol.
    std::optional<int> pauseOf(char32_t character) const;
    bool isEmpty() const { return m_delays.isEmpty(); }
    // The symbol texts of the records that take part, trimmed, in table order.
    const QStringList &symbols() const { return m_symbols; }

private:
    QStringList m_symbols;
    QHash<char32_t, int> m_delays;
};

} // namespace velmora
