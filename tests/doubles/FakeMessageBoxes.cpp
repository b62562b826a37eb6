#include "tests/doubles/FakeMessageBoxes.h"

namespace velmora::test {

bool FakeMessageBoxes::askYesNo(const QString &text)
{
    shown.append({QStringLiteral("ask"), QStringLiteral("Confirm"), text});
    return nextAnswers.isEmpty() ? false : nextAnswers.takeFirst();
}

} // namespace velmora::test
