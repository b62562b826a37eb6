#pragma once
// The voice lists of the three voices of FakeSpeechVoice: their descriptions, and the labels the
// window's list shows for them.

#include <QStringList>

namespace velmora::test {

inline QStringList fakeVoiceDescriptions()
{
    return {QStringLiteral("Chinese (Mandarin, latin as Pinyin)"), QStringLiteral("Chinese (Cantonese)"),
            QStringLiteral("English (America)")};
}

inline QStringList fakeVoiceLabels()
{
    return {QStringLiteral("男声 国语 - Chinese (Mandarin, latin as Pinyin)"), QStringLiteral("男声 粤语 - Chinese (Cantonese)"),
            QStringLiteral("English (America)")};
}

} // namespace velmora::test
