// Normalising a large Chinese text must stay well under the time of one reading chunk: 1 MB in
// under 100 ms, and linear up to 16 MB. Judged on the worst case for the scanner (nothing but
// digits and separators) as well as on ordinary text.

#include "reading/normalize/SpeechText.h"
#include "bench/common/BenchSupport.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>

using namespace velmora;
using namespace velmora::bench;

namespace {

// A news-like paragraph: plain Chinese with the shapes the rules look for and some English.
const char16_t kParagraph[] =
    u"现在是北京时间08:00正。据新华社2014年04月07日电，今年一季度全国居民人均可支配收入为6,796元，"
    u"同比增长12.5%，扣除价格因素实际增长9.8%。气温-5℃到12℃，风速25km/h，"
    u"报名电话13800138000或010-12345678，会议于9:30-11:00举行，地点在第3会议室。"
    u"他用iPhone 15 Pro拍摄了4K视频，版本1.2.3已发布，服务器地址10.0.0.1，比分3:2。"
    u"比分2:3，主队1-2客队；3/4的人认为1+2=3，误差±0.5，得分≥90分，9:30am开会，8:00 p.m.结束。"
    u"HKD 50、A$20、€30、¥100元，时延10ms，容量8GB，拨打12345，尾号1234，IP 192.168.1.1，我选1,2,3号。"
    u"这是一段没有数字的普通文字，用来占据大部分篇幅，就像一般的文章那样，读起来平平常常。"
    u"春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。白日依山尽，黄河入海流。\n";

QString textOfBytes(qsizetype utf8Bytes, const char16_t *paragraph)
{
    const QString p = QString::fromUtf16(paragraph);
    const qsizetype perParagraph = p.toUtf8().size();
    QString text;
    text.reserve((utf8Bytes / perParagraph + 1) * p.size());
    while (text.size() / p.size() * perParagraph < utf8Bytes)
        text += p;
    return text;
}

} // namespace

int main()
{
    constexpr qsizetype kMB = 1024 * 1024;
    constexpr double kBarMs = 100;
    constexpr double kLinearSlack = 1.25; // 16 MB may take up to 1.25 x sixteen times 1 MB
    qsizetype sink = 0;
    bool ok = true;

    struct Case {
        const char *name;
        const char16_t *paragraph;
    };
    const Case cases[] = {
        {"Chinese text", kParagraph},
        {"digits and separators (worst case)", u"1.2.3-4:5,6789/10% 2014-04-07 13800138000 "},
    };
    for (const Case &c : cases) {
        double ms[3] = {};
        const qsizetype sizes[3] = {1, 4, 16};
        for (int k = 0; k < 3; ++k) {
            const QString text = textOfBytes(sizes[k] * kMB, c.paragraph);
            ms[k] = bestMs([&] { sink += normalizeChinese(text, ChineseVariant::Mandarin).size(); }, k == 2 ? 3 : 7);
        }
        const bool fast = ms[0] < kBarMs;
        const bool linear = ms[2] / ms[0] <= 16 * kLinearSlack;
        ok = ok && fast && linear;
        std::printf("normalizeChinese, %s: 1 MB %.1f ms (bar < %.0f ms: %s); 4 MB %.1f ms (x%.2f); 16 MB %.1f ms "
                    "(x%.2f, bar <= %.0f: %s)\n",
                    c.name, ms[0], kBarMs, fast ? "met" : "MISSED", ms[1], ms[1] / ms[0], ms[2], ms[2] / ms[0],
                    16 * kLinearSlack, linear ? "met" : "MISSED");
    }
    const QString text1 = textOfBytes(kMB, kParagraph);
    const double prepare1 = bestMs([&] { sink += prepareSpeechText(text1, ChineseVariant::Mandarin).size(); });

    // More shapes of the worst case, shown for information: one digit run of a whole megabyte
    // (every rule sees the same run; the scanner must not re-read it), and signs alone.
    const QString oneRun(kMB, QLatin1Char('7'));
    const double oneRun1 = bestMs([&] { sink += normalizeChinese(oneRun, ChineseVariant::Mandarin).size(); });
    const QString signs = textOfBytes(kMB, u"-+=<±¥$HKD -1,2:3/4 3/4 1+2=3 ");
    const double signs1 = bestMs([&] { sink += normalizeChinese(signs, ChineseVariant::Mandarin).size(); });
    // Match reports look around each pair of numbers after a name for a sports word: a text full of
    // such pairs, with and without one, with service numbers and months with their year.
    const QString reports = textOfBytes(kMB, u"世预赛中国1-2叙利亚，拉齐奥 2/2 罗马。甲乙1-2丙丁3/4戊己，G102次，"
                                             u"CA1234航班，08/2008，2008.08，1 / 2，2<=4，10公里/小时。");
    const double reports1 = bestMs([&] { sink += normalizeChinese(reports, ChineseVariant::Mandarin).size(); });
    std::printf("normalizeChinese, one digit run of 1 MB: %.1f ms\n", oneRun1);
    std::printf("normalizeChinese, 1 MB of match reports, service numbers and month-years: %.1f ms\n", reports1);
    std::printf("normalizeChinese, 1 MB of signs and separators: %.1f ms\n", signs1);
    std::printf("prepareSpeechText, 1 MB of Chinese text (normalise and split): %.1f ms\n", prepare1);
    std::printf("bar: ");
    std::printf("%s\n", sink > 0 && ok ? "PASS" : "FAIL");
    return sink > 0 && ok ? 0 : 1;
}
