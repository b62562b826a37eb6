#pragma once
// The program's voice list made from the engine's: a fixed order with the Chinese voices first, the
// Mandarin voice that reads tone digits as English left out, and mbrola voices only when installed.

#include "reading/speech/SpeechVoice.h"

#include <QList>
#include <QString>

#include <functional>

namespace velmora {

// One voice as the engine lists it.
struct EngineVoiceEntry {
    QString name;       // "Chinese (Mandarin, latin as Pinyin)"
    QString identifier; // "sit/cmn-Latn-pinyin"
    QString language;   // its first language, "cmn-latn-pinyin"
};

inline constexpr char kMandarinLanguage[] = "cmn-latn-pinyin";
inline constexpr char kCantoneseLanguage[] = "yue";
inline constexpr char kEnglishLanguage[] = "en-us";

// Mandarin ("cmn-latn-pinyin") first, then Cantonese ("yue"), then the rest in the engine's order.
// The plain "cmn" voice is not offered; a voice whose identifier starts with "mb/" is kept only
// when mbrolaInstalled(identifier) says so.
QList<VoiceInfo> arrangeVoices(const QList<EngineVoiceEntry> &engineVoices,
                               const std::function<bool(const QString &identifier)> &mbrolaInstalled);

// Whether the mbrola database that the engine's voice file names is installed, together with the
// mbrola program. dataPath is the engine's data folder (the one holding "voices/").
bool mbrolaVoiceInstalled(const QString &identifier, const QString &dataPath);

} // namespace velmora
