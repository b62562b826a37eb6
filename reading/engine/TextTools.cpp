#include "reading/engine/TextTools.h"

#include "core/ChineseConvert.h"
#include "core/DateTimeFormat.h"

namespace velmora {

TextTools TextTools::standard()
{
    TextTools tools;
    tools.formatDate = [](const QDateTime &moment, int n) {
        return isDateFormatNumber(n) ? formatDateTime(moment, dateFormatString(n)) : QString();
    };
    // The old detour through the 8-bit code page and back changes nothing for a Unicode string.
    tools.toTraditional = [](const QString &text) { return GB_CHT_CHS(text, LCMAP_TRADITIONAL_CHINESE); };
    return tools;
}

} // namespace velmora
