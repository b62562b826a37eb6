#include "reading/normalize/SpeechText.h"

namespace velmora {

QList<SpeechSegment> prepareSpeechText(const QString &text, ChineseVariant variant)
{
    return {SpeechSegment{SpeechSegment::Language::Voice, normalizeChinese(text, variant)}};
}

QString normalizeChinese(const QString &text, ChineseVariant)
{
    return text;
}

} // namespace velmora
