#pragma once
// A copy of the delivered "draft.dat" in a private program folder, opened by a data module with a
// fake clock: the fixture of every store's tests.

#include "core/DataModule.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/FakeClock.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/TestSupport.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace velmora::test {

// Texts that would break a statement built by pasting values into SQL.
inline const QString kNastyTexts[] = {
    QStringLiteral("O'Brien's \"draft\""),
    QStringLiteral("C:\\docs\\报价单.txt"),
    QStringLiteral("x'); DROP TABLE draft; --"),
    QStringLiteral("%_* ? :name @p $1 \\' \\\" ;"),
    QStringLiteral("line1\nline2\r\n\ttab 𠀀"),
};

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(copyDeliveredDatabase(folder).isEmpty()) << "the build makes draft.dat";
        ASSERT_TRUE(dm.open());
        ASSERT_TRUE(boxes.shown.isEmpty());
    }
    void exec(const QString &sql)
    {
        QSqlQuery q(dm.database());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }

    ProgramFolder folder;
    FakeMessageBoxes boxes;
    FakeClock clock;
    TDM dm{DataModuleOptions{QString(), QStringLiteral("284062"), &clock}};
};

} // namespace velmora::test
