#pragma once
// The pair of voice lists of the main window as the reading engine sees them: the shown list
// (flatComboBox1) and the hidden raw list (comb_temp) of voice descriptions. Index i of either is
// voice i of the speech engine. Implemented by the window; called on the user-interface thread only.

#include "reading/speech/SpeechVoice.h"

#include <QString>

namespace velmora {

class VoiceSelection {
public:
    virtual ~VoiceSelection() = default;

    virtual int shownIndex() const = 0;    // selected entry of the shown list; -1: none
    virtual QString shownText() const = 0; // its text as shown; blank when no voice is chosen

    virtual int rawCount() const = 0;
    virtual QString rawEntry(int index) const = 0;
    virtual int rawIndex() const = 0;       // selected entry of the raw list; -1: none
    virtual void selectRaw(int index) = 0;

    // The description of the raw list's selected entry: the current voice's name.
    QString rawText() const
    {
        const int i = rawIndex();
        return i >= 0 && i < rawCount() ? rawEntry(i) : QString();
    }
    // The raw list's entry equal to description, ignoring case; -1 when there is none.
    int findRaw(const QString &description) const
    {
        for (int i = 0; i < rawCount(); ++i) {
            if (rawEntry(i).compare(description, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
};

// Makes the voice list's current voice the speaking voice: the raw list follows the shown one and
// the engine takes voice i. Every command that speaks in "the chosen voice" (reading, export, the
// hourly announcement) starts with this.
inline void selectListedVoice(VoiceSelection &voices, SpeechVoice &voice)
{
    const int index = voices.shownIndex();
    voices.selectRaw(index);
    voice.voices(); // the engine's list as it is now, as every voice selection asks for it
    voice.setVoice(index);
}

} // namespace velmora
