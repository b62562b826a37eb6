#pragma once
// What the engine is given for a text: the leading language element is taken off and obeyed, the
// text is normalised for the chosen voice, and each piece is bound to the engine voice that speaks
// it. Pure functions, so that the command-line speaker can show the plan without speaking.

#include "reading/normalize/SpeechText.h"
#include "reading/readings/MandarinReader.h"
#include "reading/speech/SpeechVoice.h"

#include <QList>
#include <QString>

namespace velmora {

struct EngineSegment {
    QString language;   // the speaking voice's language: "cmn-latn-pinyin", "en-us", ...
    QString identifier; // the engine voice it is spoken with: "sit/cmn-Latn-pinyin", ...
    QString text;       // exactly what the engine receives
    bool operator==(const EngineSegment &) const = default;
};

struct LanguagePrefix {
    bool present = false; // a leading <LANG LANGID="..."> element was found
    int languageId = 0;   // its hexadecimal id; 0 when empty or unreadable
    QString rest;         // the text after the element (the whole text when there is none)
};

// Splits a leading <LANG LANGID="804"> (any case, either quote, optional blanks) from the text.
// A closing </LANG> at the very end goes with it.
LanguagePrefix splitLanguagePrefix(const QString &text);

// The voice a language id asks for: the current voice when its id or primary language matches,
// else the first voice with that exact id, else the first with the same primary language, else the
// current voice.
int voiceForLanguageId(const QList<VoiceInfo> &voices, int current, int languageId);

// Binds normalised segments to engine voices: English segments go to the English voice, the others
// to the given voice. Blank segments are dropped, NUL characters become blanks.
QList<EngineSegment> toEngineSegments(const QList<SpeechSegment> &segments, const VoiceInfo &voice,
                                      const VoiceInfo &english);

// The word readings of a Mandarin voice: its segments get pinyin where the engine would misread
// the characters or miss a tone change. English segments stay as they are.
void applyMandarinReadings(QList<SpeechSegment> &segments, const readings::MandarinReader &reader);

// The whole plan for a text spoken with voices[current] (index 0 when current is out of range).
// A Mandarin voice that reads pinyin reads with the given readings, or the program's own when
// there are none.
QList<EngineSegment> planEngineSegments(const QString &text, const QList<VoiceInfo> &voices,
                                        int current, const readings::MandarinReader *mandarin = nullptr);

} // namespace velmora
