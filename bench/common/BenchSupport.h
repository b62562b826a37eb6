#pragma once
// Small pieces every benchmark needs: a plain Chinese text of a given length, the median of a set
// of runs, and the best of a few timed runs.

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <vector>

namespace velmora::bench {

// Everyday sentences repeated to exactly `characters` characters.
inline QString chineseText(int characters)
{
    const QString sentences = QString::fromUtf16(u"我们一起去公园散步，看看湖边的风景，再回家吃晚饭。"
                                                 u"春天来了，花开了，小鸟在树上唱歌。");
    QString text;
    while (text.size() < characters)
        text += sentences;
    text.truncate(characters);
    return text;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Best of a few runs of f, in milliseconds.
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

} // namespace velmora::bench
