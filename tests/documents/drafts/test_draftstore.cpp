/*
 * Runs DraftStore against the fixture's database: adding, reading, changing and deleting drafts,
 * their two orders, awkward texts, and order numbers edited through the table model. The tests
 * work with the ids that addDraft returns and count the draftsChanged signals to see which calls
 * changed something. Where the stored form matters, a direct query on the same database looks past
 * the store and the model. Refused edits are observed through the message boxes that the fixture
 * records.
 */
#include "documents/drafts/DraftStore.h"
#include "tests/doubles/DatabaseFixture.h"

#include <QSignalSpy>
#include <QSqlRecord>

using namespace velmora;
using velmora::test::DatabaseTest;
using velmora::test::kNastyTexts;

namespace {
class DraftStoreTest : public DatabaseTest {
protected:
    // dm comes from the base class, so it is already constructed when the store is built from it.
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

    // Reduces a list to its ids, so that a whole order is compared in one check.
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
    // isEmpty() is true of a null QString too, so both checks are needed to tell an empty body
    // from a null one.
    EXPECT_FALSE(drafts.draft(third)->memory.isNull());
    EXPECT_TRUE(drafts.draft(third)->memory.isEmpty());

    DraftRecord d = *drafts.draft(first);
    // -1 sorts before the two drafts numbered 0, which moves this one from third place to the
    // front.
    d.orderNo = -1;
    d.memory = QString();
    EXPECT_TRUE(drafts.updateDraft(d));
    EXPECT_TRUE(drafts.draft(first)->memory.isNull());
    EXPECT_EQ(ids(drafts.draftsByOrder()).first(), first);

    EXPECT_TRUE(drafts.deleteDraft(second));
    EXPECT_FALSE(drafts.deleteDraft(second));
    EXPECT_FALSE(drafts.updateDraft({second, QStringLiteral("gone"), 0, QString()}));
    EXPECT_FALSE(drafts.draft(second).has_value());
    // Four adds, one update and one successful delete make 6. The repeated delete and the update
    // of a missing draft change nothing and must stay silent.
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
    // The query constant is run on its own to show that the database accepts it as it stands.
    QSqlQuery q(dm.database());
    EXPECT_TRUE(q.exec(QLatin1String(DraftStore::DraftByOrderQuery)));
}

TEST_F(DraftStoreTest, AnOrderNumberThatIsNoWholeNumberIsRefusedAndTheOldOneStays)
{
    const int id = drafts.addDraft({0, QStringLiteral("通知"), 3, QString()});
    QObject parent;
    QSqlTableModel *model = drafts.makeTableModel(&parent);
    // The column is found by its field name, so the test does not depend on the order of the
    // columns.
    const QModelIndex orderNo = model->index(0, model->record().indexOf(QStringLiteral("orderno")));
    // Returns value and storage type, such as "3 integer". SQLite can keep text in an integer
    // column when it does not convert, so the type has to be checked as well as the value.
    const auto stored = [&] {
        QSqlQuery q(dm.database());
        q.prepare(QStringLiteral("select orderno, typeof(orderno) from draft where id = ?"));
        q.addBindValue(id);
        EXPECT_TRUE(q.exec() && q.next());
        return q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    };

    // 1.5 and 12abc start with digits that a lenient conversion might accept; 99999999999 is whole
    // but beyond the 2147483647 a 32-bit int can hold.
    for (const QString &refused : {QStringLiteral("abc"), QStringLiteral(""), QStringLiteral("1.5"),
                                   QStringLiteral("12abc"), QStringLiteral("99999999999")}) {
        SCOPED_TRACE(refused.toStdString());
        boxes.shown.clear();
        EXPECT_FALSE(model->setData(orderNo, refused));
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown.at(0).kind, QStringLiteral("warning"));
        EXPECT_TRUE(boxes.shown.at(0).text.contains(QStringLiteral("顺序号")));
        EXPECT_EQ(stored(), QStringLiteral("3 integer"));
        // The model's own cell must show the old number again, not the refused text.
        EXPECT_EQ(orderNo.data().toInt(), 3);
    }
    // A number, also typed with spaces around it, is stored as a number.
    EXPECT_TRUE(model->setData(orderNo, QStringLiteral(" 12 ")));
    EXPECT_EQ(stored(), QStringLiteral("12 integer"));
    EXPECT_TRUE(model->setData(orderNo, -2));
    EXPECT_EQ(drafts.draft(id)->orderNo, -2);
}
