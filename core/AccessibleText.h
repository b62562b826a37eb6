#pragma once
// What a screen reader announces for a control: its caption without the mnemonic marker, so that
// "&I.插       入" is read as "I.插       入" and "A && B" as "A & B".

#include <QString>

namespace velmora {

QString withoutMnemonic(const QString &caption);

} // namespace velmora
