/*
 * Each question is recorded before it is answered from the test's queue. Both yes/no questions
 * draw on nextAnswers in the order they are asked, while the three-way question has its own queue
 * and uses up none of theirs.
 */
#include "tests/doubles/FakeMessageBoxes.h"

namespace velmora::test {

bool FakeMessageBoxes::askYesNo(const QString &text)
{
    shown.append({QStringLiteral("ask"), QStringLiteral("确认"), text});
    return nextAnswers.isEmpty() ? false : nextAnswers.takeFirst();
}

bool FakeMessageBoxes::askYesNoDefaultNo(const QString &text)
{
    shown.append({QStringLiteral("askNo"), QStringLiteral("确认"), text});
    return nextAnswers.isEmpty() ? false : nextAnswers.takeFirst();
}

} // namespace velmora::test

namespace velmora::test {

MessageBoxes::Choice FakeMessageBoxes::askYesNoCancel(const QString &text)
{
    shown.append({QStringLiteral("ask3"), QStringLiteral("确认"), text});
    return nextChoices.isEmpty() ? Choice::Cancel : nextChoices.takeFirst();
}

} // namespace velmora::test
