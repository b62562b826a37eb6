#include "dialogs/AddSymbolRule.h"

namespace velmora {

std::optional<SymbolRefusal> refuseNewSymbol(const QString &name, const QString &symbol,
                                             const QStringList &existingSymbols)
{
    if (symbol.isEmpty())
        return SymbolRefusal{false, QStringLiteral("请输入标点符号!")};
    if (symbol.contains(QChar(kDelaySymbol)))
        return SymbolRefusal{true, QStringLiteral("该符号为系统功能符号，不能添加!")};
    if (name.trimmed().isEmpty())
        return SymbolRefusal{false, QStringLiteral("请输入名称!")};
    // The engine trims a row's symbol before it uses it, so " ，" would be the same symbol again.
    const QString trimmed = symbol.trimmed();
    for (const QString &existing : existingSymbols) {
        if (existing == symbol || (!trimmed.isEmpty() && existing.trimmed() == trimmed))
            return SymbolRefusal{true, QStringLiteral("该符号已在表格中，不能重复添加!")};
    }
    return std::nullopt;
}

} // namespace velmora
