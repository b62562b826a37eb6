#pragma once
// The Chinese names of the speech engine's voices, as the main window's voice box shows them: the
// language (and where the engine has several voices of it, the region or the way it reads), with
// the engine's own name kept as the entry's description.

#include <QString>

namespace velmora {

// The Chinese name of the voice that the engine describes so ("Chinese (Mandarin, latin as
// Pinyin)" → "普通话（拼音）"); empty for a voice the table does not know.
QString chineseVoiceName(const QString &description);

} // namespace velmora
