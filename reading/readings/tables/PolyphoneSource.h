#pragma once
// The polyphone model's source form (resources/polyphones/: the published tensors with their
// names and shapes, the vocabulary and each character's readings) made into the form the program
// maps into memory. Run by the build only: the program itself reads nothing but that form.

#include <QByteArray>
#include <QString>

namespace velmora::readings {

// The bytes of polyphones.bin made from the source files in folder; empty with *error set when a
// file is missing, a tensor is missing or of another shape, or a reading names no output class.
QByteArray polyphoneModelFromSource(const QString &folder, QString *error);

} // namespace velmora::readings
