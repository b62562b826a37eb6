#include "reading/readings/WordTable.h"

#include <QFile>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace velmora::readings {

namespace {

// The table's words are characters of the basic plane; anything else makes the line unreadable.
bool decodeUtf8(std::string_view bytes, char16_t *out, int capacity, int *count)
{
    int n = 0;
    for (size_t i = 0; i < bytes.size();) {
        if (n == capacity)
            return false;
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            out[n++] = b0;
            i += 1;
        } else if ((b0 & 0xE0) == 0xC0 && i + 1 < bytes.size()) {
            out[n++] = char16_t(((b0 & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
            i += 2;
        } else if ((b0 & 0xF0) == 0xE0 && i + 2 < bytes.size()) {
            out[n++] = char16_t(((b0 & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F));
            i += 3;
        } else {
            return false;
        }
    }
    *count = n;
    return true;
}

constexpr int kMaxKey = 32;
constexpr float kUncountedBonus = 0.5f;

} // namespace

std::shared_ptr<const WordTable> WordTable::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return nullptr;
    }
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return nullptr;
    }
    return fromText(std::move(text));
}

std::shared_ptr<const WordTable> WordTable::fromText(QByteArray text)
{
    auto table = std::make_shared<WordTable>();
    table->m_text = std::move(text);
    const std::string_view all(table->m_text.constData(), size_t(table->m_text.size()));

    double total = 0;
    struct Parsed {
        quint32 keyStart;
        quint32 keyLength;
        Entry entry;
        double frequency;
    };
    std::vector<Parsed> parsed;
    std::vector<char16_t> keys;
    keys.reserve(all.size() / 4);
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find('\n', pos);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(pos, end - pos);
        const size_t lineStart = pos;
        pos = end + 1;
        if (line.starts_with("#total\t")) {
            std::from_chars(line.data() + 7, line.data() + line.size(), total);
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        const size_t tab1 = line.find('\t');
        if (tab1 == std::string_view::npos || tab1 == 0)
            continue;
        const size_t tab2 = line.find('\t', tab1 + 1);
        const std::string_view reading = line.substr(tab1 + 1, tab2 == std::string_view::npos ? std::string_view::npos : tab2 - tab1 - 1);
        double frequency = 0;
        if (tab2 != std::string_view::npos)
            std::from_chars(line.data() + tab2 + 1, line.data() + line.size(), frequency);
        char16_t key[kMaxKey];
        int length = 0;
        if (reading.empty() || !decodeUtf8(line.substr(0, tab1), key, kMaxKey, &length))
            continue;
        Parsed p;
        p.keyStart = quint32(keys.size());
        p.keyLength = quint32(length);
        p.entry.field = quint32(lineStart + tab1 + 1);
        p.entry.fieldLength = quint16(reading.size());
        p.entry.length = quint8(length);
        p.entry.word = true;
        p.entry.engineReads = length == 1 || reading[0] == '=';
        p.frequency = frequency > 0 ? frequency : 0;
        keys.insert(keys.end(), key, key + length);
        parsed.push_back(p);
    }
    if (total < 1)
        total = 1;
    // Every key and every beginning of a key gets an entry, so a lookup may stop at the first
    // miss: the number of key characters bounds the number of entries.
    const size_t bound = keys.size() + 1;
    table->m_slots.assign(std::bit_ceil(bound * 2), Slot{});
    table->m_entries.reserve(bound);
    table->m_keyOffsets.reserve(bound);
    table->m_keys.reserve(bound * 2);
    const double logTotal = std::log(total);
    table->m_unknownCost = float(logTotal);
    // A word jieba does not count is taken as a little likelier than its characters apart, as a
    // longest match would: it has a reading of its own for a reason. Characters go first for that.
    const auto costOf = [&](const Parsed &p) {
        if (p.frequency > 0 || p.keyLength < 2)
            return float(logTotal - std::log(std::max(p.frequency, 1.0)));
        float sum = 0;
        for (quint32 k = 0; k < p.keyLength; ++k) {
            const WordTable::Entry *c = table->find(QStringView(keys.data() + p.keyStart + k, 1));
            sum += c && c->word ? c->cost : table->m_unknownCost;
        }
        return sum - kUncountedBonus;
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (Parsed &p : parsed) {
            if ((pass == 0) != (p.keyLength == 1))
                continue;
            p.entry.cost = costOf(p);
            const QStringView key(keys.data() + p.keyStart, qsizetype(p.keyLength));
            table->insert(key, p.entry);
            if (p.keyLength >= 2)
                ++table->m_wordCount;
            Entry prefix;
            prefix.word = false;
            for (qsizetype n = 1; n < key.size(); ++n) {
                prefix.length = quint8(n);
                table->insert(key.left(n), prefix);
            }
        }
    }
    table->m_keys.shrink_to_fit();
    table->m_entries.shrink_to_fit();
    table->m_keyOffsets.shrink_to_fit();
    return table;
}

void WordTable::insert(QStringView key, const Entry &entry)
{
    quint64 hash = startHash();
    for (QChar c : key)
        hash = extend(hash, c.unicode());
    hash = mix(hash);
    const auto tag = quint32(hash >> 32);
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const qint32 index = m_slots[slot].index;
        if (index < 0) {
            if (m_entries.size() * 2 >= m_slots.size())
                return; // never fuller than half, whatever the text claims
            m_slots[slot] = Slot{qint32(m_entries.size()), tag};
            m_keyOffsets.push_back(quint32(m_keys.size()));
            m_keys.insert(m_keys.end(), key.utf16(), key.utf16() + key.size());
            m_entries.push_back(entry);
            return;
        }
        if (m_slots[slot].tag != tag)
            continue;
        Entry &existing = m_entries[size_t(index)];
        if (existing.length == key.size()
            && std::memcmp(m_keys.data() + m_keyOffsets[size_t(index)], key.utf16(), size_t(key.size()) * 2) == 0) {
            if (entry.word && !existing.word)
                existing = entry;
            return;
        }
    }
}

const WordTable::Entry *WordTable::find(QStringView key, quint64 hash) const
{
    if (m_slots.empty() || key.size() > kMaxKey)
        return nullptr;
    hash = mix(hash);
    const auto tag = quint32(hash >> 32);
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const qint32 index = m_slots[slot].index;
        if (index < 0)
            return nullptr;
        if (m_slots[slot].tag != tag)
            continue;
        const Entry &e = m_entries[size_t(index)];
        if (e.length == key.size()
            && std::memcmp(m_keys.data() + m_keyOffsets[size_t(index)], key.utf16(), size_t(key.size()) * 2) == 0)
            return &e;
    }
}

const WordTable::Entry *WordTable::find(QStringView key) const
{
    quint64 hash = startHash();
    for (QChar c : key)
        hash = extend(hash, c.unicode());
    return find(key, hash);
}

char WordTable::tone(const Entry &entry, int i) const
{
    const std::string_view f = field(entry);
    if (f.empty())
        return '5';
    if (entry.length == 1)
        return f[0] >= '1' && f[0] <= '5' ? f[0] : '5';
    if (f[0] == '=')
        return i + 1 < int(f.size()) ? f[size_t(i) + 1] : '5';
    const std::string_view s = syllable(entry, i);
    return s.empty() ? '5' : s.back();
}

std::string_view WordTable::syllable(const Entry &entry, int i) const
{
    if (entry.engineReads)
        return {};
    std::string_view f = field(entry);
    for (int k = 0; k < i; ++k) {
        const size_t blank = f.find(' ');
        if (blank == std::string_view::npos)
            return {};
        f.remove_prefix(blank + 1);
    }
    return f.substr(0, f.find(' '));
}

qsizetype WordTable::memoryBytes() const
{
    return m_text.capacity() + qsizetype(m_keys.capacity() * sizeof(char16_t) + m_entries.capacity() * sizeof(Entry)
                                         + m_keyOffsets.capacity() * sizeof(quint32) + m_slots.capacity() * sizeof(Slot));
}

} // namespace velmora::readings
