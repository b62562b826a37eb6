#include "core/ChineseConvert.h"

#include <QStringDecoder>

#include "core/LazyLibrary.h"

#include <opencc.h>

#include <mutex>

namespace velmora {

namespace {

// The part of OpenCC the converter uses, loaded with its dictionaries' library on first use.
struct OpenCcApi {
    OpenCcApi()
        : library(VELMORA_OPENCC_SONAME)
        , open(library.resolve<decltype(&opencc_open)>("opencc_open"))
        , convert(library.resolve<decltype(&opencc_convert_utf8)>("opencc_convert_utf8"))
        , free(library.resolve<decltype(&opencc_convert_utf8_free)>("opencc_convert_utf8_free"))
    {
    }
    bool complete() const { return open && convert && free; }

    LazyLibrary library;
    decltype(&opencc_open) open;
    decltype(&opencc_convert_utf8) convert;
    decltype(&opencc_convert_utf8_free) free;
};

// One converter for the whole program: loading the dictionaries takes far longer than a
// conversion, and the reading thread converts chunk by chunk.
class TraditionalConverter {
public:
    static TraditionalConverter &instance()
    {
        static TraditionalConverter converter;
        return converter;
    }

    bool isValid() const { return m_handle != invalidHandle(); }

    // OpenCC does not promise that one handle may be used by several threads at once, and the
    // reading thread and the user-interface thread both convert; chunks are short, so a plain lock
    // costs nothing worth measuring.
    QString convert(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        std::lock_guard<std::mutex> lock(m_mutex);
        char *result = m_api.convert(m_handle, utf8.constData(), size_t(utf8.size()));
        if (!result)
            return text;
        const QString converted = QString::fromUtf8(result);
        m_api.free(result);
        return converted;
    }

private:
    TraditionalConverter()
    {
        // OpenCC finds a bare configuration name in its own data folder; the full path covers a
        // library built without that search.
        if (!m_api.complete())
            return;
        m_handle = m_api.open("s2t.json");
        if (m_handle == invalidHandle())
            m_handle = m_api.open("/usr/share/opencc/s2t.json");
    }
    // Deliberately never closed: the reading thread may still convert while static objects are
    // destroyed at exit.
    ~TraditionalConverter() = default;

    static opencc_t invalidHandle() { return reinterpret_cast<opencc_t>(-1); }

    OpenCcApi m_api;
    std::mutex m_mutex;
    opencc_t m_handle = invalidHandle();
};

bool isHan(QStringView text, qsizetype i)
{
    const char32_t ucs = text.at(i).isHighSurrogate() && i + 1 < text.size()
        ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
        : text.at(i).unicode();
    return QChar::script(ucs) == QChar::Script_Han;
}

qsizetype unitLength(QStringView text, qsizetype i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

QString convertRun(const std::function<QString(const QString &)> &convert, QStringView run)
{
    QString whole = convert(run.toString());
    if (whole.size() == run.size())
        return whole;
    QString out;
    out.reserve(run.size());
    for (qsizetype i = 0; i < run.size();) {
        const qsizetype len = unitLength(run, i);
        const QStringView one = run.mid(i, len);
        const QString converted = convert(one.toString());
        out += converted.size() == len ? QStringView(converted) : one;
        i += len;
    }
    return out;
}

} // namespace

QString convertHanKeepingLength(const QString &text, const std::function<QString(const QString &)> &convert)
{
    // Only runs of Han characters are converted: the tables also hold a few punctuation marks and
    // variants that must stay as typed.
    const QStringView view(text);
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < view.size()) {
        const qsizetype start = i;
        const bool han = isHan(view, i);
        while (i < view.size() && isHan(view, i) == han)
            i += unitLength(view, i);
        const QStringView run = view.mid(start, i - start);
        if (han)
            out += convertRun(convert, run);
        else
            out += run;
    }
    return out;
}

QString GB_CHT_CHS(const QString &text, quint32 flags)
{
    if (!(flags & LCMAP_TRADITIONAL_CHINESE) || text.isEmpty())
        return text;
    TraditionalConverter &converter = TraditionalConverter::instance();
    if (!converter.isValid())
        return text;
    return convertHanKeepingLength(text, [&converter](const QString &piece) { return converter.convert(piece); });
}

QString MultiByteToUniCode(const QByteArray &text, int codePage)
{
    const char *encoding = nullptr;
    switch (codePage) {
    case 936:
    case 54936:
        encoding = "GB18030";
        break;
    case 65001:
        encoding = "UTF-8";
        break;
    default:
        return QString();
    }
    const qsizetype zero = text.indexOf('\0');
    const QByteArrayView bytes = zero < 0 ? QByteArrayView(text) : QByteArrayView(text).first(zero);
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace velmora
