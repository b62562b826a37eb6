#include "reading/engine/TextTools.h"

#ifdef VELMORA_HAVE_TEXTTOOLS
#include "documents/texttools/ChineseConvert.h"
#include "documents/texttools/DateTimeFormat.h"
#endif

namespace velmora {

TextTools TextTools::standard()
{
    TextTools tools;
#ifdef VELMORA_HAVE_TEXTTOOLS
    tools.formatDate = [](const QDateTime &moment, int n) {
        return isDateFormatNumber(n) ? formatDateTime(moment, dateFormatString(n)) : QString();
    };
    // The old detour through the 8-bit code page and back changes nothing for a Unicode string.
    tools.toTraditional = [](const QString &text) { return GB_CHT_CHS(text, LCMAP_TRADITIONAL_CHINESE); };
#else
    tools.formatDate = [](const QDateTime &, int) { return QString(); };
    tools.toTraditional = [](const QString &text) { return text; };
#endif
    return tools;
}

} // namespace velmora
