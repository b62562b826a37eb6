#include "core/ByteOffsetIndex.h"
#include "core/GbkText.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A text with ASCII, GBK characters, line breaks and characters outside the BMP.
QString mixedText(int n, QRandomGenerator &rng)
{
    static const QString pieces[] = {QStringLiteral("a"), QStringLiteral("你"), QStringLiteral("\n"),
                                     QStringLiteral("，"), QString::fromUtf8("😀"), QStringLiteral("Z9 ")};
    QString s;
    while (s.size() < n)
        s += pieces[rng.bounded(6)];
    return s;
}

struct Fixture {
    QString text;
    ByteOffsetIndex index{[this](qsizetype from, qsizetype count) { return text.mid(from, count); }};

    void check(QRandomGenerator &rng, int probes = 50)
    {
        ASSERT_EQ(index.length(), text.size());
        EXPECT_EQ(index.totalBytes(), GbkText::bytesOf(text));
        for (int k = 0; k < probes; ++k) {
            qsizetype i = rng.bounded(int(text.size() + 1));
            if (i > 0 && i < text.size() && text.at(i).isLowSurrogate())
                --i;
            const qint64 expected = GbkText::bytesOf(QStringView(text).left(i));
            ASSERT_EQ(index.byteOfIndex(i), expected) << "index " << i;
            ASSERT_EQ(index.indexOfByte(expected), i) << "byte " << expected;
        }
    }
};

} // namespace

TEST(ByteOffsetIndex, AgreesWithFullMeasureThroughEdits)
{
    QRandomGenerator rng(42);
    Fixture f;
    f.text = mixedText(50'000, rng);
    f.index.reset(f.text.size());
    f.check(rng);

    // Inserts, deletions and replacements at random places, the way an editor reports them.
    for (int round = 0; round < 200; ++round) {
        const qsizetype pos = rng.bounded(int(f.text.size() + 1));
        qsizetype removed = rng.bounded(qMin<int>(3000, int(f.text.size() - pos) + 1));
        if (pos + removed < f.text.size() && f.text.at(pos + removed).isLowSurrogate())
            ++removed;
        if (pos > 0 && f.text.at(pos).isLowSurrogate())
            continue;
        const QString inserted = mixedText(rng.bounded(2) ? rng.bounded(20) : rng.bounded(9000), rng);
        f.text.replace(pos, removed, inserted);
        f.index.contentsChanged(pos, removed, inserted.size());
        f.check(rng, 10);
    }
}

TEST(ByteOffsetIndex, ByteInsideACharacterMapsToItsStart)
{
    QRandomGenerator rng(1);
    Fixture f;
    f.text = QStringLiteral("ab你好\ncd");
    f.index.reset(f.text.size());
    EXPECT_EQ(f.index.indexOfByte(3), 2); // inside 你
    EXPECT_EQ(f.index.indexOfByte(4), 3);
    EXPECT_EQ(f.index.byteOfIndex(5), 8); // after the line break (CR LF)
    EXPECT_EQ(f.index.indexOfByte(1'000), f.text.size());
    EXPECT_EQ(f.index.byteOfIndex(-3), 0);
}

// A reading asks for places a few characters apart, one after another, in both directions and
// across surrogate pairs; edits in between must not leave a stale remembered place behind. Each
// request fetches about the distance from the last one, not the stretch between checkpoints.
TEST(ByteOffsetIndex, NearbyRequestsStayExactAndFetchLittle)
{
    QRandomGenerator rng(7);
    QString text = mixedText(60'000, rng);
    qsizetype fetched = 0;
    ByteOffsetIndex index([&](qsizetype from, qsizetype count) {
        fetched += count;
        return text.mid(from, count);
    });
    index.reset(text.size());
    const auto bytesAt = [&](qsizetype i) { return GbkText::bytesOf(QStringView(text).left(i)); };

    qsizetype i = 30'000;
    index.byteOfIndex(i);
    fetched = 0;
    int requests = 0;
    for (int step = 0; step < 400; ++step) {
        i = std::clamp<qsizetype>(i + rng.bounded(-3, 40), 0, text.size());
        if (i > 0 && i < text.size() && text.at(i).isLowSurrogate())
            --i;
        const qint64 b = bytesAt(i);
        ASSERT_EQ(index.byteOfIndex(i), b) << "index " << i;
        ASSERT_EQ(index.indexOfByte(b), i) << "byte " << b;
        // A byte inside a character (the low half of a 4-byte one, or the second of a 2-byte one).
        if (i < text.size() && GbkText::bytesOfUnit(text, i) > 1) {
            ASSERT_EQ(index.indexOfByte(b + 1), i);
        }
        requests += 3;
        if (step % 50 == 49) {
            const qsizetype at = i > 5 ? i - 5 : 0;
            if (text.at(at).isLowSurrogate())
                continue;
            text.insert(at, QString::fromUtf8("插😀"));
            index.contentsChanged(at, 0, 3);
            i = at; // the next requests start right where the change was
            index.byteOfIndex(i);
            fetched = 0;
            requests = 0;
        }
    }
    EXPECT_LT(fetched / std::max(1, requests), 200);
}
