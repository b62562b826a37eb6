#pragma once
// The names sound files are given from a save dialog's answer.

#include <QString>

namespace velmora {

// The save dialog's types, MP3 first; the 1-based filter index of the dialog chooses.
inline constexpr char kSoundFileFilter[] = "MP3文件(*.mp3);;WAV文件(*.wav)";
inline constexpr int kMp3FilterIndex = 1;

// The stem the files are named from: the chosen name without a ".mp3" or ".wav" ending (any
// letter case), so that "a.mp3" gives a.wav and a.mp3, never a.mp3.wav or a.mp3.mp3.
inline QString soundFileStem(const QString &chosen)
{
    for (const QLatin1String ending : {QLatin1String(".mp3"), QLatin1String(".wav")}) {
        if (chosen.endsWith(ending, Qt::CaseInsensitive))
            return chosen.chopped(ending.size());
    }
    return chosen;
}

} // namespace velmora
