#pragma once
// The voice lists of the main window, as plain data: the raw list holds the voice descriptions in
// the speech service's order, the shown list the same voices under friendly Chinese labels where
// the friendly-name table knows them. Index i of either list is voice i.

#include <QString>
#include <QStringList>

namespace velmora {

// Each line: gender and language words, two blanks, "=" and the name to look for.
const QStringList &friendlyNameTable();

// The shown entry of one voice: the first 10 GB18030 bytes of the first table line whose name
// occurs in the description (exact letter case), then "- " and the description; the description
// alone when no line matches.
QString friendlyEntry(const QString &description, const QStringList &table = friendlyNameTable());

struct VoiceLists {
    QStringList raw;   // comb_temp
    QStringList shown; // flatComboBox1
};

VoiceLists buildVoiceLists(const QStringList &descriptions, const QStringList &table = friendlyNameTable());

// The selected index for a stored [Vocarn] Vocarn: the index itself; the first voice when no voice
// has it (a damaged or hand-edited file, a voice removed since), as the settings store clamps its
// other values; -1 (no selection) only when there is no voice at all.
int selectedVoiceIndex(int stored, int voiceCount);

// The voice a role binding stands for: a friendly entry without its 12 bytes of label (bytes 11
// and 12 being "- "), any other binding whole; blanks trimmed either way.
QString roleVoiceOf(const QString &binding);

// Index of the role voice in the raw list, -1 when absent.
int indexOfVoice(const QStringList &raw, const QString &roleVoice);

// Voices whose text is converted to traditional characters before it is spoken.
bool isCantoneseVoice(const QString &voiceName);

// The volume slider's position before the settings are applied; the voice keeps the service's
// own volume until the slider leaves it (the ranges are in core/Settings.h).
inline constexpr int kVolumeDesignPosition = 95;

} // namespace velmora
