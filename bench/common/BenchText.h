#pragma once
// The text of the reading and document benchmarks: Chinese in lines of about 200 GBK bytes, with
// the usual pause marks, some Latin and digits.

#include "core/GbkText.h"

#include <QString>

namespace velmora::bench {

inline QString makeText(qint64 targetBytes)
{
    const QString sentences[] = {
        QStringLiteral("今天天气很好，我们一起去公园散步。"),
        QStringLiteral("他说：这本书的第12章写得最好！"),
        QStringLiteral("请在下午3点之前把报告交给王经理；谢谢。"),
        QStringLiteral("Velmora 可以朗读中文文本，也可以导出声音文件。"),
        QStringLiteral("春眠不觉晓，处处闻啼鸟，夜来风雨声，花落知多少？"),
    };
    QString text;
    text.reserve(targetBytes / 2 + 1024);
    qint64 bytes = 0;
    int i = 0;
    while (bytes < targetBytes) {
        QString line;
        while (GbkText::bytesOf(line) < 200)
            line += sentences[i++ % 5];
        bytes += GbkText::bytesOf(line) + 2;
        text += line;
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace velmora::bench
