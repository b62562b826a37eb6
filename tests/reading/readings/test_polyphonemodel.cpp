// The polyphone model against the published network, its build-time form, and how its readings
// combine with the word table and the user's list.
#include "ReadingsFixture.h"
#include "reading/readings/PolyphoneModel.h"
#include "reading/readings/TableFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace velmora;
using namespace velmora::readings;

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

QByteArray deliveredBytes()
{
    QFile file(test::deliveredModelPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Each character with several readings and the network's pick, "字:pinyin ..." in the order of
// the sentence.
QString picks(const PolyphoneModel &model, const QString &sentence)
{
    std::vector<qsizetype> targets;
    for (qsizetype i = 0; i < sentence.size(); ++i) {
        if (model.polyphone(sentence[i].unicode()) >= 0)
            targets.push_back(i);
    }
    std::vector<PolyphoneModel::Choice> choices(targets.size());
    model.choose(sentence, targets, choices);
    QStringList out;
    for (size_t k = 0; k < targets.size(); ++k) {
        const int p = model.polyphone(sentence[targets[k]].unicode());
        const std::string_view r = model.reading(p, choices[k].best);
        out.append(sentence[targets[k]] + u':' + QLatin1StringView(r.data(), qsizetype(r.size())));
    }
    return out.join(u' ');
}

// Computed once from the published weights in plain floating point
// (scripts/build-polyphone-model.py --reference): the network as published, right or wrong.
const struct {
    const char16_t *sentence;
    const char16_t *picks;
} kPublished[] = {
    {u"我去银行取钱。", u"行:xing2"},
    {u"孩子长大了，他了解情况。", u"子:zi5 长:chang2 大:da4 了:le5 了:le5 解:jie3"},
    {u"他在教室里教我们唱歌，还借给我一把扇子。", u"教:jiao4 教:jiao4 还:hai2 给:gei3 把:ba3 扇:shan4 子:zi5"},
    {u"这种药只能在医生的指导下服用。", u"种:zhong3 只:zhi3 的:de5 服:fu2"},
    {u"曾先生和单老师都得去开会。", u"曾:ceng2 和:he2 单:dan1 都:dou1 得:de2 会:hui4"},
};

} // namespace

TEST(PolyphoneModel, ReadsAsThePublishedNetwork)
{
    const auto model = test::deliveredModel();
    QString error;
    const auto inMemory = PolyphoneModel::fromBinary(deliveredBytes(), &error);
    ASSERT_TRUE(inMemory) << error.toStdString();
    for (const auto &c : kPublished) {
        EXPECT_EQ(picks(*model, u(c.sentence)), u(c.picks));
        EXPECT_EQ(picks(*inMemory, u(c.sentence)), u(c.picks)); // the same file read from memory
    }
    // Only the character's own readings: 行 is xing2 or hang2, nothing else.
    const int hang = model->polyphone(u'行');
    ASSERT_GE(hang, 0);
    EXPECT_EQ(model->readingCount(hang), 2);
    EXPECT_GE(model->findReading(hang, "hang2"), 0);
    EXPECT_EQ(model->engineReading(hang), model->findReading(hang, "xing2"));
    // 一 and 不 keep the program's own tone changes; characters of one reading are not asked about.
    EXPECT_EQ(model->polyphone(u'一'), -1);
    EXPECT_EQ(model->polyphone(u'不'), -1);
    EXPECT_EQ(model->polyphone(u'我'), -1);
}

TEST(PolyphoneModel, DamagedBuildTimeFormIsRefusedAndTheVoiceStillReads)
{
    const QByteArray good = deliveredBytes();
    ASSERT_FALSE(good.isEmpty());
    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 1);
    for (const QByteArray &bad : {good.left(good.size() - 1), flipped, QByteArray("VMPOLY")}) {
        QString error;
        EXPECT_EQ(PolyphoneModel::fromBinary(bad, &error), nullptr);
        EXPECT_FALSE(error.isEmpty());
    }

    QTemporaryDir dir;
    QFile cut(dir.filePath(QStringLiteral("polyphones.bin")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(good.left(good.size() / 3));
    cut.close();
    MandarinReadings readings(test::deliveredTablePath(), dir.filePath(QStringLiteral("pronunciation.txt")),
                              cut.fileName());
    QStringList messages;
    readings.setProblemReporter([&](const QString &m) { messages.append(m); });
    const auto reader = readings.reader();
    EXPECT_EQ(reader->model(), nullptr);
    ASSERT_NE(reader->table(), nullptr);
    EXPECT_EQ(reader->engineText(u(u"我去银行")), u(u"我去yin2 hang2"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(cut.fileName())) << messages[0].toStdString();
}

namespace {

// The parts of the delivered file, changed by `change`, made into a file again with a right
// checksum: what a file made by something else could hold.
QByteArray remade(const std::function<void(std::vector<QByteArray> &)> &change)
{
    QString error;
    const auto file = TableFile::fromBytes(deliveredBytes(), PolyphoneModel::kBinaryMagic,
                                           PolyphoneModel::kBinaryVersion, PolyphoneModel::kPartCount, &error);
    if (!file)
        return {};
    std::vector<QByteArray> parts;
    for (int i = 0; i < PolyphoneModel::kPartCount; ++i)
        parts.push_back(file->part(i).toByteArray());
    change(parts);
    TableFile::Writer out;
    for (const QByteArray &p : parts)
        out.add(p);
    return out.finish(PolyphoneModel::kBinaryMagic, PolyphoneModel::kBinaryVersion);
}

template<class T>
T *items(std::vector<QByteArray> &parts, int part)
{
    return reinterpret_cast<T *>(parts[size_t(part)].data());
}

} // namespace

TEST(PolyphoneModel, AFileWhoseIndexPointsOutsideItIsRefusedThoughItsChecksumIsRight)
{
    using Parts = std::vector<QByteArray>;
    const auto count = [](Parts &parts, int part, size_t size) { return quint32(parts[size_t(part)].size() / qsizetype(size)); };
    const auto first = [](Parts &parts) -> PolyphoneModel::Polyphone & {
        return items<PolyphoneModel::Polyphone>(parts, PolyphoneModel::kPolyphones)[0];
    };
    const struct {
        const char *what;
        std::function<void(Parts &)> change;
    } cases[] = {
        {"unchanged", [](Parts &) {}},
        {"a character naming no polyphone", [&](Parts &parts) {
             items<quint16>(parts, PolyphoneModel::kPolyIndex)[u'行'] =
                 quint16(count(parts, PolyphoneModel::kPolyphones, sizeof(PolyphoneModel::Polyphone)) + 1);
         }},
        {"readings beginning past the rows", [&](Parts &parts) {
             first(parts).firstReading = count(parts, PolyphoneModel::kReadings, sizeof(PolyphoneModel::ReadingRow));
         }},
        {"readings running past the rows", [&](Parts &parts) {
             first(parts).firstReading = count(parts, PolyphoneModel::kReadings, sizeof(PolyphoneModel::ReadingRow)) - 1;
         }},
        {"no readings", [&](Parts &parts) { first(parts).count = 0; }},
        {"more readings than a choice holds", [&](Parts &parts) { first(parts).count = PolyphoneModel::kMaxReadings + 1; }},
        {"the engine's reading not among them", [&](Parts &parts) { first(parts).engine = qint8(first(parts).count); }},
        {"more tokens than projections", [&](Parts &parts) { ++items<PolyphoneModel::Meta>(parts, PolyphoneModel::kMeta)->tokens; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = remade(c.change);
        ASSERT_FALSE(bytes.isEmpty());
        QString error;
        const auto model = PolyphoneModel::fromBinary(bytes, &error);
        if (std::string_view(c.what) == "unchanged") {
            ASSERT_TRUE(model) << error.toStdString();
            EXPECT_EQ(picks(*model, u(kPublished[0].sentence)), u(kPublished[0].picks));
        } else {
            EXPECT_EQ(model, nullptr);
            EXPECT_EQ(error, QStringLiteral("读音模型文件的内容不对"));
        }
    }
}

TEST(PolyphoneModel, OneDecisionPerCharacter)
{
    // The user's list, then the table's word, then the model, then the engine; where the table
    // and the model disagree, the default rule. Each row: text, what the engine is given.
    const struct {
        const char16_t *text;
        const char16_t *given;
        const char *why;
    } cases[] = {
        {u"我去银行取钱", u"我去yin2 hang2取钱", "the word decides where the model misreads it (xing2)"},
        {u"孩子长大了", u"孩子zhang3 da4了", "the word decides where the model misreads it (chang2)"},
        {u"单老师来了", u"shan4 lao3 shi1来了", "the user's list comes first"},
        {u"他被选为班长", u"他被选wei2 ban1 zhang3", "outside a table word the model decides"},
        {u"这是我的书", u"这是我的书", "the model agrees with the engine: no pinyin"},
        {u"他买了很多东西", u"他买了很多dong1 xi5", "the word's neutral tone stays"},
        {u"一样", u"yi2样", "the tone changes of 一 stay"},
        // In a long sentence the model overrules a word when it is sure (the table has gan3 zi5).
        {u"除了三个支柱之外的其他杆子可以随时移动用来控制蒙皮的松紧度。",
         u"除了三个支柱之外的其他gan1 zi5可以随时移动用来控制蒙皮的松紧度。", "a sure model in a long sentence"},
    };
    const auto reader = test::deliveredReader(u(u"单老师\tshan4 lao3 shi1\n"));
    for (const auto &c : cases)
        EXPECT_EQ(reader->engineText(u(c.text)), u(c.given)) << c.why;

    // The rules differ where the word and the sentence disagree.
    const QString text = u(u"我去银行取钱");
    EXPECT_EQ(test::deliveredReader({}, {Disagreement::TableWins})->engineText(text), u(u"我去yin2 hang2取钱"));
    EXPECT_EQ(test::deliveredReader({}, {Disagreement::ModelWins})->engineText(text), u(u"我去yin2 xing2取钱"));
    const QString shortOne = u(u"他的杆子");
    EXPECT_EQ(test::deliveredReader()->engineText(shortOne), u(u"他的gan3 zi5")); // too short to overrule

    // A long text read on several threads reads as its sentences one by one.
    QString many;
    for (int i = 0; i < 4000; ++i)
        many += u(kPublished[i % 5].sentence);
    QString oneByOne;
    for (int i = 0; i < 4000; ++i)
        oneByOne += reader->engineText(u(kPublished[i % 5].sentence));
    EXPECT_EQ(reader->engineText(many), oneByOne);
}

TEST(MandarinReadings, ShutdownEndsTheLoaderAndLaterLoadsNeedNoThread)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("pronunciation.txt"));
    {
        MandarinReadings readings(test::deliveredTablePath(), list);
        readings.preload();
        readings.shutdown(); // waits for the load started above
        EXPECT_NE(readings.reader()->table(), nullptr);
    }
    MandarinReadings late(test::deliveredTablePath(), list);
    late.shutdown();
    late.preload(); // after shutdown: read at once, on this thread
    EXPECT_NE(late.reader()->table(), nullptr);
}
