#include "documents/files/TextDecoding.h"

#include "core/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "core/LazyLibrary.h"

#include <uchardet.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// What strict UTF-8 (no overlong forms, no surrogates, nothing beyond U+10FFFF) makes of bytes:
// valid sequences of two bytes and of three or four, and the bytes that belong to none.
struct Utf8Census {
    qsizetype twoByte = 0;
    qsizetype wide = 0;
    qsizetype invalid = 0;
};

Utf8Census utf8Census(const unsigned char *p, qsizetype n)
{
    Utf8Census census;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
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
        }
        bool valid = more > 0 && i + more < n && p[i + 1] >= lo && p[i + 1] <= hi;
        for (int k = 2; valid && k <= more; ++k)
            valid = p[i + k] >= 0x80 && p[i + k] <= 0xBF;
        if (!valid) {
            // One byte is lost; the next may start a sequence of its own.
            ++census.invalid;
            ++i;
            continue;
        }
        ++(more == 1 ? census.twoByte : census.wide);
        i += more + 1;
    }
    return census;
}

Utf8Census utf8Census(const QByteArray &bytes)
{
    return utf8Census(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
}

// GB18030 by its structure: one byte 00-7F, two bytes 81-FE 40-7E|80-FE, four bytes 81-FE 30-39
// 81-FE 30-39. Counts the bytes that fit none, and the two-byte characters, with those of the
// most frequent level of GB 2312 apart (lead B0-D7, trail A1-FE).
struct GbCensus {
    qsizetype pairs = 0;
    qsizetype common = 0;
    qsizetype invalid = 0;
};

GbCensus gbCensus(const QByteArray &bytes)
{
    GbCensus census;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c != 0x80 && c != 0xFF && i + 1 < n) {
            const unsigned char t = p[i + 1];
            if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFE)) {
                ++census.pairs;
                if (c >= 0xB0 && c <= 0xD7 && t >= 0xA1)
                    ++census.common;
                i += 2;
                continue;
            }
            if (t >= 0x30 && t <= 0x39 && i + 3 < n && p[i + 2] >= 0x81 && p[i + 2] <= 0xFE && p[i + 3] >= 0x30
                && p[i + 3] <= 0x39) {
                i += 4;
                continue;
            }
        }
        ++census.invalid;
        ++i;
    }
    return census;
}

// Big5 two-byte characters (lead A1-F9, trail 40-7E|A1-FE), with those of the frequent block
// A440-C67E apart.
struct Big5Census {
    qsizetype pairs = 0;
    qsizetype common = 0;
};

Big5Census big5Census(const QByteArray &bytes)
{
    Big5Census census;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const unsigned char c = p[i];
        if (c < 0x80)
            continue;
        const unsigned char t = p[i + 1];
        if (c >= 0xA1 && c <= 0xF9 && ((t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE))) {
            ++census.pairs;
            const unsigned code = (unsigned(c) << 8) | t;
            if (code >= 0xA440 && code <= 0xC67E)
                ++census.common;
        }
        ++i;
    }
    return census;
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

// The first part of bytes, cut after a line feed (never part of a character in the encodings the
// program reads), so that a check of the encoding does not take the cut for damage.
QByteArray checkSample(const QByteArray &bytes)
{
    if (bytes.size() <= kDetectorInput)
        return bytes;
    const qsizetype lf = bytes.lastIndexOf('\n', kDetectorInput - 1);
    return lf > 0 ? bytes.first(lf + 1) : bytes;
}

// Whether the charset gives back exactly these bytes: some converters drop or map bytes they do
// not know without an error.
bool roundTrips(const QByteArray &sample, const char *charset)
{
    QStringDecoder decoder(charset, QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return false;
    const QString text = decoder.decode(sample);
    if (decoder.hasError() || text.contains(QChar::ReplacementCharacter))
        return false;
    QStringEncoder encoder(charset, QStringConverter::Flag::Stateless);
    const QByteArray back = encoder.encode(text);
    return !encoder.hasError() && back == sample;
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

// Bytes that are not UTF-8 and carry no byte-order mark. The detector names a character set but
// says nothing of how sure it is, and on a few characters it is often wrong (臺灣 in Big5 is
// "WINDOWS-1252" to it, 台湾 in GBK "UTF-8"); so an encoding that reads the bytes without loss
// comes first, and on short texts the one whose characters are the common ones of their set.
FileEncoding legacyEncoding(const QByteArray &bytes)
{
    const QByteArray guess = detectorGuess(bytes);
    const QByteArray sample = checkSample(bytes);
    const GbCensus gb = gbCensus(sample);
    const bool gbClean = gb.invalid == 0;
    if (isGbFamily(guess) && gbClean)
        return TextFileEncoding::Gb18030;
    const FileEncoding big5 = big5Like(guess);
    const bool big5Clean = roundTrips(sample, big5.charset.constData());
    if (isBig5Family(guess) && big5Clean)
        return big5;
    const bool unsure = guess.isEmpty() || guess == "ASCII" || guess == "UTF-8" || isGbFamily(guess)
        || isBig5Family(guess) || nonAsciiBytes(sample.first(std::min(sample.size(), kSample))) < kShortText;
    if (unsure) {
        const Big5Census b = big5Census(sample);
        if (big5Clean && b.common * 2 >= b.pairs && b.common > gb.common)
            return big5;
        if (gbClean)
            return TextFileEncoding::Gb18030;
    }
    // Latin-1, Cyrillic, Greek... as the detector names it, where that reads the bytes whole.
    if (!guess.isEmpty() && guess != "ASCII" && guess != "UTF-8" && roundTrips(sample, guess.constData()))
        return FileEncoding::named(guess);
    // Nothing reads it whole: the program's own encoding, which says how many bytes it lost.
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

// A UTF-8 text with a few damaged bytes stays UTF-8. GBK text forms a valid three-byte sequence
// now and then, but never more of them than it has bytes that fit no sequence.
bool mostlyUtf8(const Utf8Census &census, const QByteArray &bytes)
{
    if (census.invalid == 0)
        return true;
    return census.wide >= 2 * census.invalid
        || (census.wide == 0 && census.twoByte >= 8 * census.invalid && looksLikeTwoByteUtf8Text(bytes));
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

NotARegularFileError::NotARegularFileError(const QString &path)
    : FileReadError(QStringLiteral("\"%1\" 不是普通文件（而是管道、设备或套接字），无法打开。")
                        .arg(QDir::toNativeSeparators(path)))
{
}

bool isRegularFile(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// The bytes that text, decoded from them in encoding, lost.
qsizetype lostBytes(const QByteArray &bytes, QStringView text, const FileEncoding &encoding)
{
    // The decoders put U+FFFD for what they cannot read, also for a character cut off at the end.
    const qsizetype replaced = text.count(QChar::ReplacementCharacter);
    if (replaced == 0)
        return 0;
    switch (encoding.form) {
    case TextFileEncoding::Utf8:
        return utf8Census(bytes).invalid;
    case TextFileEncoding::Utf8WithBom:
        return utf8Census(bytes.sliced(std::min<qsizetype>(3, bytes.size()))).invalid;
    case TextFileEncoding::Gb18030:
        // The structure tells of bytes that fit no character; the converter may still lack a few
        // four-byte codes, which come out as U+FFFD without spelling it.
        return std::max(gbCensus(bytes).invalid, replaced - bytes.count(QByteArrayView("\x84\x31\xA4\x37")));
    case TextFileEncoding::Utf16LittleEndian:
    case TextFileEncoding::Utf16BigEndian: {
        const char lo = encoding.form == TextFileEncoding::Utf16LittleEndian ? '\xFD' : '\xFF';
        const char hi = encoding.form == TextFileEncoding::Utf16LittleEndian ? '\xFF' : '\xFD';
        qsizetype own = 0;
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            own += bytes.at(i) == lo && bytes.at(i + 1) == hi ? 1 : 0;
        return std::max<qsizetype>(replaced - own, 0);
    }
    case TextFileEncoding::Charset:
        break;
    }
    // A legacy character set has no code for U+FFFD.
    return replaced;
}

} // namespace

qsizetype unreadableBytes(const QByteArray &bytes, const FileEncoding &encoding)
{
    return lostBytes(bytes, decodeText(bytes, encoding), encoding);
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

    // The first part tells most files apart at once; the whole is looked at only where it may
    // still be UTF-8.
    const QByteArray sample = checkSample(bytes);
    if (sample.size() < bytes.size() && !mostlyUtf8(utf8Census(sample), sample))
        return legacyEncoding(bytes);
    const Utf8Census utf8 = utf8Census(bytes);
    if (utf8.invalid == 0 && utf8.twoByte == 0 && utf8.wide == 0)
        return TextFileEncoding::Gb18030; // ASCII
    if (utf8.invalid == 0) {
        // Chinese in UTF-8 takes three bytes a character; GBK text is almost never valid that way.
        if (utf8.wide > 0)
            return TextFileEncoding::Utf8;
        // Two-byte UTF-8 is Latin, Greek, Cyrillic, Arabic...; GBK text can look like it by chance.
        if (looksLikeTwoByteUtf8Text(bytes) || gbCensus(checkSample(bytes)).invalid > 0)
            return TextFileEncoding::Utf8;
        const QByteArray guess = detectorGuess(bytes);
        return isBig5Family(guess) ? big5Like(guess) : FileEncoding(TextFileEncoding::Gb18030);
    }
    return mostlyUtf8(utf8, bytes) ? FileEncoding(TextFileEncoding::Utf8) : legacyEncoding(bytes);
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

namespace {

// The converters of legacy character sets keep a character cut off at the end of their input for
// the next call, and a file has none: a line feed after the end makes them give it up as U+FFFD.
QString decodeWhole(const char *charset, const QByteArray &bytes)
{
    QStringDecoder decoder(charset);
    QString text = decoder.decode(bytes);
    const QByteArrayView tail = QByteArrayView(bytes).last(std::min<qsizetype>(3, bytes.size()));
    if (std::any_of(tail.begin(), tail.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        const QString rest = decoder.decode(QByteArrayView("\n"));
        text += QStringView(rest).first(rest.size() - 1);
    }
    return text;
}

} // namespace

QString decodeText(const QByteArray &bytes, const FileEncoding &encoding)
{
    QString text;
    switch (encoding.form) {
    case TextFileEncoding::Gb18030:
        text = decodeWhole("GB18030", bytes);
        break;
    case TextFileEncoding::Utf8:
    case TextFileEncoding::Utf8WithBom:
        // Stateless: a character cut off at the end comes out as U+FFFD.
        text = QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless).decode(bytes);
        break;
    case TextFileEncoding::Utf16LittleEndian:
        text = QStringDecoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless).decode(bytes);
        break;
    case TextFileEncoding::Utf16BigEndian:
        text = QStringDecoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless).decode(bytes);
        break;
    case TextFileEncoding::Charset:
        text = decodeWhole(encoding.charset.constData(), bytes);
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
    DecodedText decoded;
    decoded.encoding = detectEncoding(bytes);
    decoded.text = decodeText(bytes, decoded.encoding);
    decoded.unreadableBytes = lostBytes(bytes, decoded.text, decoded.encoding);
    if (decoded.unreadableBytes > 0)
        decoded.original = bytes;
    decoded.lineBreak = lineBreakOf(bytes, decoded.encoding);
    return decoded;
}

LineBreak lineBreakOf(const QByteArray &bytes, const FileEncoding &encoding)
{
    bool lf = false;
    const auto look = [&lf](char16_t unit) {
        if (unit == u'\r')
            return false; // any CR: the program's own CR LF
        lf = lf || unit == u'\n';
        return true;
    };
    const bool utf16 = encoding.form == TextFileEncoding::Utf16LittleEndian
        || encoding.form == TextFileEncoding::Utf16BigEndian;
    if (utf16) {
        // By whole code units: a byte 0x0A or 0x0D is often half of another character.
        const bool little = encoding.form == TextFileEncoding::Utf16LittleEndian;
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
            const auto lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
            const auto hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
            if (!look(char16_t(hi << 8 | lo)))
                return LineBreak::CrLf;
        }
    } else {
        // The other encodings read keep CR and LF as single bytes that no character contains.
        for (const char c : bytes) {
            if (!look(char16_t(static_cast<unsigned char>(c))))
                return LineBreak::CrLf;
        }
    }
    return lf ? LineBreak::Lf : LineBreak::CrLf;
}

DecodedText readTextFile(const QString &path)
{
    // Opened without waiting for a writer, and looked at before a byte is read: a FIFO would
    // block the read for good, a device never end it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        throw FileReadError(QStringLiteral("无法打开文件 \"%1\": %2")
                                .arg(QDir::toNativeSeparators(path), systemErrorText(errno)));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw NotARegularFileError(path);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw FileReadError(QStringLiteral("无法打开文件 \"%1\": %2").arg(QDir::toNativeSeparators(path), systemErrorText(file.errorString())));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileReadError(QStringLiteral("无法读取文件 \"%1\": %2").arg(QDir::toNativeSeparators(path), systemErrorText(file.errorString())));
    return decodeTextFile(bytes, path);
}

} // namespace velmora
