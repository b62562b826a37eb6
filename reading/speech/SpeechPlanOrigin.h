#pragma once
// The engine's pieces for a text together with where each of their characters came from in that
// text, so that a word the engine reports can be found in what the caller gave it. The same pieces
// as planEngineSegments(); each step of that plan (the language element taken off, the text
// normalised, pinyin handed over) is recorded where it is made.

#include "reading/normalize/TextOrigin.h"
#include "reading/speech/SpeechPlan.h"

#include <QList>

namespace velmora {

struct TracedSegment {
    EngineSegment segment;
    TextOrigin origin; // segment.text's characters -> the planned text's
};

QList<TracedSegment> planTracedSegments(const QString &text, const QList<VoiceInfo> &voices, int current,
                                        const readings::MandarinReader *mandarin = nullptr);

// The engine counts positions in code points from 1; the index in the UTF-16 text of code point
// `position` (1-based), clamped to the text.
qsizetype indexOfEnginePosition(QStringView text, int position);

} // namespace velmora
