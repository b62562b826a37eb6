#include "documents/files/TextDecoding.h"

#include "core/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include "core/LazyLibrary.h"

#include <uchardet.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace velmora {

namespace {

constexpr qsizetype kSample = 64 * 1024;
// The detector settles within the first few kilobytes of a real text; more only costs time.
constexpr qsizetype kDetectorInput = 1024 * 1024;
// Below this many non-ASCII bytes the detector often takes a few Chinese characters for Greek or
// Cyrillic; where GB18030 reads the bytes cleanly, it is the better guess for this program.
constexpr qsizetype kShortText = 256;

enum class Utf8Shape { Invalid, Ascii, TwoByteOnly, Wide };

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
Utf8Shape utf8Shape(const unsigned char *p, qsizetype n)
{
    bool nonAscii = false;
    bool wide = false;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        nonAscii = true;
        int more;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return Utf8Shape::Invalid;
        }
        if (i + more >= n)
            return Utf8Shape::Invalid;
        if (p[i + 1] < lo || p[i + 1] > hi)
            return Utf8Shape::Invalid;
        for (int k = 2; k <= more; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return Utf8Shape::Invalid;
        }
        wide = wide || more >= 2;
        i += more + 1;
    }
    if (!nonAscii)
        return Utf8Shape::Ascii;
    return wide ? Utf8Shape::Wide : Utf8Shape::TwoByteOnly;
}

// The encoding detector, loaded when a file first needs it.
struct UchardetApi {
    static UchardetApi &instance()
    {
        static UchardetApi api;
        return api;
    }
    bool complete() const { return create && destroy && handleData && dataEnd && charset; }

    LazyLibrary library{VELMORA_UCHARDET_SONAME};
    decltype(&uchardet_new) create = library.resolve<decltype(&uchardet_new)>("uchardet_new");
    decltype(&uchardet_delete) destroy = library.resolve<decltype(&uchardet_delete)>("uchardet_delete");
    decltype(&uchardet_handle_data) handleData = library.resolve<decltype(&uchardet_handle_data)>("uchardet_handle_data");
    decltype(&uchardet_data_end) dataEnd = library.resolve<decltype(&uchardet_data_end)>("uchardet_data_end");
    decltype(&uchardet_get_charset) charset = library.resolve<decltype(&uchardet_get_charset)>("uchardet_get_charset");
};

QByteArray detectorGuess(const QByteArray &bytes)
{
    UchardetApi &api = UchardetApi::instance();
    if (!api.complete())
        return {};
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(api.create(), api.destroy);
    if (!detector)
        return {};
    const qsizetype n = std::min(bytes.size(), kDetectorInput);
    if (api.handleData(detector.get(), bytes.constData(), size_t(n)) != 0)
        return {};
    api.dataEnd(detector.get());
    return QByteArray(api.charset(detector.get())).toUpper();
}

bool isGbFamily(const QByteArray &name)
{
    return name == "GB18030" || name == "GB2312" || name == "GBK" || name == "HZ-GB-2312";
}

bool isBig5Family(const QByteArray &name) { return name.startsWith("BIG5") || name == "EUC-TW"; }

bool readsCleanlyAs(const QByteArray &bytes, const char *charset)
{
    QStringDecoder decoder(charset);
    if (!decoder.isValid())
        return false;
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}

qsizetype nonAsciiBytes(const QByteArray &bytes)
{
    return std::count_if(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

FileEncoding big5Like(const QByteArray &name)
{
    if (name == "EUC-TW" && QStringDecoder("EUC-TW").isValid())
        return FileEncoding::named("EUC-TW");
    return FileEncoding::named("Big5");
}

// Bytes that are not UTF-8 and carry no byte-order mark.
FileEncoding legacyEncoding(const QByteArray &bytes)
{
    const QByteArray guess = detectorGuess(bytes);
    if (guess.isEmpty() || guess == "ASCII" || guess == "UTF-8" || isGbFamily(guess))
        return TextFileEncoding::Gb18030;
    if (isBig5Family(guess))
        return big5Like(guess);
    if (nonAsciiBytes(bytes.first(std::min(bytes.size(), kSample))) < kShortText && readsCleanlyAs(bytes, "GB18030"))
        return TextFileEncoding::Gb18030;
    if (QStringDecoder(guess.constData()).isValid())
        return FileEncoding::named(guess);
    return TextFileEncoding::Gb18030;
}

bool inCommonAlphabet(char32_t c)
{
    return (c >= 0xA0 && c <= 0x17F)     // Latin-1 signs and letters, Latin Extended-A
        || (c >= 0x386 && c <= 0x3CE)    // Greek
        || (c >= 0x400 && c <= 0x45F)    // Cyrillic
        || (c >= 0x5D0 && c <= 0x5EA)    // Hebrew
        || (c >= 0x60C && c <= 0x669);   // Arabic
}

// Valid UTF-8 whose characters all take two bytes: real text of that kind is written in one
// alphabet (a few lead bytes, letters of a common range), while GBK text that happens to be valid
// UTF-8 scatters over the whole range from U+0080 to U+07FF.
bool looksLikeTwoByteUtf8Text(const QByteArray &bytes)
{
    int leads[32] = {};
    qsizetype total = 0, common = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = std::min(bytes.size(), kSample);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (p[i] < 0xC2 || p[i] > 0xDF)
            continue;
        const char32_t c = char32_t(((p[i] & 0x1F) << 6) | (p[i + 1] & 0x3F));
        ++leads[p[i] - 0xC0];
        ++total;
        common += inCommonAlphabet(c) ? 1 : 0;
        ++i;
    }
    if (total == 0)
        return true;
    std::sort(std::begin(leads), std::end(leads), std::greater<>());
    const qsizetype topThree = leads[0] + leads[1] + leads[2];
    return topThree * 10 >= total * 9 && common * 10 >= total * 9;
}

bool startsWith(const QByteArray &bytes, const char *prefix) { return bytes.startsWith(QByteArrayView(prefix)); }

} // namespace

FileReadError::FileReadError(const QString &message)
    : std::runtime_error(message.toUtf8().toStdString())
{
}

NotATextFileError::NotATextFileError(const QString &path)
    : FileReadError(QStringLiteral("\"%1\" 不是文本文件，无法打开。").arg(QDir::toNativeSeparators(path)))
{
}

bool looksBinary(const QByteArray &bytes)
{
    if (std::memchr(bytes.constData(), 0, size_t(bytes.size())) != nullptr)
        return true;
    const qsizetype n = std::min(bytes.size(), kSample);
    qsizetype controls = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(bytes.at(i));
        // Tab, line feed, vertical tab, form feed, carriage return, the old end-of-file mark and
        // escape turn up in real texts.
        if (c < 0x20 && !(c >= 0x09 && c <= 0x0D) && c != 0x1A && c != 0x1B)
            ++controls;
    }
    return controls * 20 > n;
}

FileEncoding detectEncoding(const QByteArray &bytes)
{
    if (startsWith(bytes, "\xEF\xBB\xBF"))
        return TextFileEncoding::Utf8WithBom;
    if (startsWith(bytes, "\xFF\xFE"))
        return TextFileEncoding::Utf16LittleEndian;
    if (startsWith(bytes, "\xFE\xFF"))
        return TextFileEncoding::Utf16BigEndian;

    switch (utf8Shape(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size())) {
    case Utf8Shape::Ascii:
        return TextFileEncoding::Gb18030;
    case Utf8Shape::Wide:
        // Chinese in UTF-8 takes three bytes a character; GBK text is almost never valid that way.
        return TextFileEncoding::Utf8;
    case Utf8Shape::TwoByteOnly: {
        // Two-byte UTF-8 is Latin, Greek, Cyrillic, Arabic...; GBK text can look like it by chance.
        if (looksLikeTwoByteUtf8Text(bytes) || !readsCleanlyAs(bytes, "GB18030"))
            return TextFileEncoding::Utf8;
        const QByteArray guess = detectorGuess(bytes);
        return isBig5Family(guess) ? big5Like(guess) : FileEncoding(TextFileEncoding::Gb18030);
    }
    case Utf8Shape::Invalid:
        break;
    }
    return legacyEncoding(bytes);
}

void normaliseLineBreaks(QString &text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return;
    QChar *data = text.data();
    qsizetype out = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = data[i];
        if (c == u'\r') {
            data[out++] = u'\n';
            if (i + 1 < n && data[i + 1] == u'\n')
                ++i;
        } else {
            data[out++] = c;
        }
    }
    text.truncate(out);
}

QString decodeText(const QByteArray &bytes, const FileEncoding &encoding)
{
    QString text;
    switch (encoding.form) {
    case TextFileEncoding::Gb18030:
        text = QStringDecoder("GB18030").decode(bytes);
        break;
    case TextFileEncoding::Utf8:
    case TextFileEncoding::Utf8WithBom:
        text = QStringDecoder(QStringConverter::Utf8).decode(bytes);
        break;
    case TextFileEncoding::Utf16LittleEndian:
        text = QStringDecoder(QStringConverter::Utf16LE).decode(bytes);
        break;
    case TextFileEncoding::Utf16BigEndian:
        text = QStringDecoder(QStringConverter::Utf16BE).decode(bytes);
        break;
    case TextFileEncoding::Charset:
        text = QStringDecoder(encoding.charset.constData()).decode(bytes);
        break;
    }
    // The decoders drop a leading byte-order mark of their own form only; a GB18030 or Big5 file
    // starts with its first character anyway.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    normaliseLineBreaks(text);
    return text;
}

DecodedText decodeTextFile(const QByteArray &bytes, const QString &path)
{
    const bool utf16 = startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF");
    if (!utf16 && looksBinary(bytes))
        throw NotATextFileError(path);
    const FileEncoding encoding = detectEncoding(bytes);
    return {decodeText(bytes, encoding), encoding};
}

DecodedText readTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileReadError(QStringLiteral("无法打开文件 \"%1\": %2").arg(QDir::toNativeSeparators(path), systemErrorText(file.errorString())));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileReadError(QStringLiteral("无法读取文件 \"%1\": %2").arg(QDir::toNativeSeparators(path), systemErrorText(file.errorString())));
    return decodeTextFile(bytes, path);
}

} // namespace velmora
