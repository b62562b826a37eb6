#include "documents/drafts/DraftStore.h"
#include "tests/doubles/DatabaseFixture.h"

#include <QSignalSpy>

using namespace velmora;
using velmora::test::DatabaseTest;
using velmora::test::kNastyTexts;

namespace {
class DraftStoreTest : public DatabaseTest {
protected:
    DraftStore drafts{dm};
};
} // namespace

TEST_F(DraftStoreTest, DraftsInTableOrderAndByOrderNumber)
{
    QSignalSpy changed(&drafts, &DraftStore::draftsChanged);
    const int first = drafts.addDraft({0, QStringLiteral("first"), 2, QStringLiteral("body 1")});
    const int second = drafts.addDraft({0, QStringLiteral("second"), 0, QString()});
    const int third = drafts.addDraft({0, QStringLiteral("third"), 2, QStringLiteral("")});
    const int fourth = drafts.addDraft({0, QStringLiteral("fourth"), 0, QStringLiteral("body 4")});
    EXPECT_EQ(changed.count(), 4);

    auto ids = [](const QList<DraftRecord> &list) {
        QList<int> out;
        for (const auto &d : list)
            out.append(d.id);
        return out;
    };
    EXPECT_EQ(ids(drafts.drafts()), (QList<int>{first, second, third, fourth}));
    // Equal numbers keep the order in which the drafts were added.
    EXPECT_EQ(ids(drafts.draftsByOrder()), (QList<int>{second, fourth, first, third}));

    // A null body stays null, an empty one empty.
    EXPECT_TRUE(drafts.draft(second)->memory.isNull());
    EXPECT_FALSE(drafts.draft(third)->memory.isNull());
    EXPECT_TRUE(drafts.draft(third)->memory.isEmpty());

    DraftRecord d = *drafts.draft(first);
    d.orderNo = -1;
    d.memory = QString();
    EXPECT_TRUE(drafts.updateDraft(d));
    EXPECT_TRUE(drafts.draft(first)->memory.isNull());
    EXPECT_EQ(ids(drafts.draftsByOrder()).first(), first);

    EXPECT_TRUE(drafts.deleteDraft(second));
    EXPECT_FALSE(drafts.deleteDraft(second));
    EXPECT_FALSE(drafts.updateDraft({second, QStringLiteral("gone"), 0, QString()}));
    EXPECT_FALSE(drafts.draft(second).has_value());
    EXPECT_EQ(changed.count(), 6);

    // Ids are never reused, so a deleted draft's id cannot come back as another draft.
    const int fifth = drafts.addDraft({0, QStringLiteral("fifth"), 0, QString()});
    EXPECT_GT(fifth, fourth);
}

TEST_F(DraftStoreTest, TextsWithQuotesBackslashesOrSqlComeBackUnchanged)
{
    for (const QString &text : kNastyTexts) {
        const int id = drafts.addDraft({0, text, 0, text});
        EXPECT_EQ(drafts.draft(id)->name, text);
        EXPECT_EQ(drafts.draft(id)->memory, text);
    }
    EXPECT_EQ(drafts.drafts().size(), int(std::size(kNastyTexts)));
    QSqlQuery q(dm.database());
    EXPECT_TRUE(q.exec(QLatin1String(DraftStore::DraftByOrderQuery)));
}
