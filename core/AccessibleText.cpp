#include "core/AccessibleText.h"

namespace velmora {

QString withoutMnemonic(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c != QLatin1Char('&')) {
            out.append(c);
            continue;
        }
        // "&&" is a literal ampersand; a single one marks the next character and is not shown.
        if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
            out.append(c);
            ++i;
        }
    }
    return out;
}

} // namespace velmora
