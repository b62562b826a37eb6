// Normalising a large Chinese text must stay well under the time of one reading chunk: 1 MB in
// under 100 ms, and linear, so that 4 MB takes about four times as long.

#include "reading/normalize/SpeechText.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>

using namespace velmora;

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

// Best of a few runs, in milliseconds.
template<typename F>
double bestMs(F &&f, int runs = 7)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main()
{
    constexpr qsizetype kMB = 1024 * 1024;
    const QString text1 = textOfBytes(kMB, kParagraph);
    const QString text4 = textOfBytes(4 * kMB, kParagraph);
    qsizetype sink = 0;

    const double normalize1 = bestMs([&] { sink += normalizeChinese(text1, ChineseVariant::Mandarin).size(); });
    const double normalize4 = bestMs([&] { sink += normalizeChinese(text4, ChineseVariant::Mandarin).size(); });
    const double prepare1 = bestMs([&] { sink += prepareSpeechText(text1, ChineseVariant::Mandarin).size(); });

    // The worst cases for the scanner: nothing but digits and separators, and one digit run of
    // a whole megabyte (every rule sees the same run; the scanner must not re-read it).
    const QString digits = textOfBytes(kMB, u"1.2.3-4:5,6789/10% 2014-04-07 13800138000 3/4 1+2=3 ");
    const QString digits4 = textOfBytes(4 * kMB, u"1.2.3-4:5,6789/10% 2014-04-07 13800138000 3/4 1+2=3 ");
    const double digits1 = bestMs([&] { sink += normalizeChinese(digits, ChineseVariant::Mandarin).size(); });
    const double digitsX4 = bestMs([&] { sink += normalizeChinese(digits4, ChineseVariant::Mandarin).size(); });
    const QString oneRun(kMB, QLatin1Char('7'));
    const double oneRun1 = bestMs([&] { sink += normalizeChinese(oneRun, ChineseVariant::Mandarin).size(); });
    // Signs and separators alone: every character may start a token.
    const QString signs = textOfBytes(kMB, u"-+=<±¥$HKD -1,2:3/4 ");
    const double signs1 = bestMs([&] { sink += normalizeChinese(signs, ChineseVariant::Mandarin).size(); });

    std::printf("normalizeChinese, 1 MB of Chinese text (%lld chars): %.1f ms (goal < 100 ms) %s\n",
                static_cast<long long>(text1.size()), normalize1, normalize1 < 100 ? "OK" : "TOO SLOW");
    std::printf("normalizeChinese, 4 MB: %.1f ms, ratio to 1 MB %.2f (linear: about 4)\n", normalize4,
                normalize4 / normalize1);
    std::printf("prepareSpeechText, 1 MB (normalise and split): %.1f ms\n", prepare1);
    std::printf("normalizeChinese, 1 MB of digits and separators: %.1f ms (goal < 100 ms) %s\n", digits1,
                digits1 < 100 ? "OK" : "TOO SLOW");
    std::printf("normalizeChinese, 4 MB of digits and separators: %.1f ms, ratio to 1 MB %.2f (linear: about 4)\n",
                digitsX4, digitsX4 / digits1);
    std::printf("normalizeChinese, one digit run of 1 MB: %.1f ms\n", oneRun1);
    std::printf("normalizeChinese, 1 MB of signs and separators: %.1f ms\n", signs1);
    return sink > 0 && normalize1 < 100 && digits1 < 100 ? 0 : 1;
}
