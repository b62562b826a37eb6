#pragma once
// Which new pause symbols the add-symbol window takes. Any text is a symbol, as the table allows;
// refused are an empty symbol, the delay symbol "※" (the markup's own), an empty name, and a
// symbol the table already holds (the reading engine would only ever use the first row of it).

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

inline constexpr char16_t kDelaySymbol = u'※';

struct SymbolRefusal {
    bool warning = false; // false: an information box
    QString text;
};

// existingSymbols: the descript field of every row of delaytime.
std::optional<SymbolRefusal> refuseNewSymbol(const QString &name, const QString &symbol,
                                             const QStringList &existingSymbols);

} // namespace velmora
