/*
 * Builds, stores and searches a hash table from Chinese words to their readings and costs.
 * fromText parses lines into arrays the table owns, toBinary packs these into a file, and takeFile
 * points the same views at such a file's parts, so that lookups run alike on both. An entry refers
 * to a record (the key's UTF-16 units, then the reading) and is reached through an open-addressed
 * slot array, or directly for a single character. Beginnings of words have entries too, marked as
 * no word, so callers must look at the entry's word flag.
 */
#include "reading/readings/WordTable.h"

#include "reading/readings/TableFile.h"

#include <QFile>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace velmora::readings {

namespace {

// The table's words are characters of the basic plane; anything else makes the line unreadable.
bool decodeUtf8(std::string_view bytes, char16_t *out, int capacity, int *count)
{
    int n = 0;
    for (size_t i = 0; i < bytes.size();) {
        // Bytes are left but the key is full: it is refused, not cut short.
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
            // Four-byte sequences, which stand for characters beyond the basic plane, and
            // sequences cut off at the end come here.
            return false;
        }
    }
    *count = n;
    return true;
}

// The longest key in UTF-16 units. The key buffers in fromText and toBinary have this size, and
// takeFile refuses longer entries, which toBinary could not copy.
constexpr int kMaxKey = 32;

// In units of -ln of probability: characters costing 5 and 6 make 11 apart, and the uncounted word
// of both costs 10.5, so it wins over them.
constexpr float kUncountedBonus = 0.5f;

} // namespace

// Only the size is checked here: a change of the fields that keeps 16 bytes passes, yet still
// needs a new kBinaryVersion.
static_assert(sizeof(WordTable::Entry) == 16, "the binary form holds entries as they are");

namespace {

// The order of the parts in the file: toBinary must add them in this order, as takeFile fetches
// them by these numbers.
enum Part { kMeta, kRecords, kEntries, kSlots, kCharacters, kPartCount };
// One place for every value of a UTF-16 unit, so looking up a character needs no range check.
constexpr size_t kUnits = 0x10000;
// The text form is read whole; the delivered one is about 2 MB.
constexpr qint64 kMaxTextBytes = 64 << 20;

// Stores the units in the machine's own byte order. Readings of odd length lie between the keys,
// so a key may begin at an odd address; toBinary therefore copies keys out with memcpy.
void appendKey(std::vector<char> &records, QStringView key)
{
    const char *bytes = reinterpret_cast<const char *>(key.utf16());
    records.insert(records.end(), bytes, bytes + 2 * key.size());
}

struct Meta {
    float unknownCost;
    // Fills the gap before the 8-byte wordCount, so that no undefined padding gets into the file
    // and its checksum.
    quint32 spare;
    qint64 wordCount;
};

} // namespace

// error must not be null: the refusals below write through it.
std::shared_ptr<const WordTable> WordTable::load(const QString &path, QString *error, const QString &checkedList)
{
    QFile file;
    if (!TableFile::openRegular(file, path, kMaxTextBytes, error))
        return nullptr;
    // Peeking leaves the position at the start, so readAll below still gets the whole text.
    const QByteArray start = file.peek(TableFile::kMagicSize);
    if (TableFile::looksLike(start, kBinaryMagic)) {
        file.close();
        std::shared_ptr<const TableFile> mapped = TableFile::open(path, kBinaryMagic, kBinaryVersion, kPartCount, error, checkedList);
        auto table = std::make_shared<WordTable>();
        if (!mapped || !table->takeFile(std::move(mapped), error))
            return nullptr;
        return table;
    }
    // The program's own table is always in the binary form: a file of that name that is not (empty,
    // cut before its header, anything else) is refused as a damaged table, not read as an empty text.
    if (path.endsWith(QLatin1StringView(".bin"))) {
        *error = start.isEmpty() || QByteArrayView(kBinaryMagic).first(qsizetype(start.size())) == start
            ? QStringLiteral("读音表文件不完整（%1 字节）").arg(file.size())
            : QStringLiteral("不是本程序的读音表文件");
        return nullptr;
    }
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return nullptr;
    }
    auto table = fromText(std::move(text));
    if (table->m_entries.empty()) {
        *error = QStringLiteral("不是本程序的读音表文件");
        return nullptr;
    }
    return table;
}

std::shared_ptr<const WordTable> WordTable::fromText(QByteArray text)
{
    auto table = std::make_shared<WordTable>();
    // The parsed readings are views into text, which must stay unchanged until they are copied
    // into the records.
    const std::string_view all(text.constData(), size_t(text.size()));

    double total = 0;
    struct Parsed {
        quint32 keyStart;
        quint32 keyLength;
        std::string_view reading;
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
        // Without a second tab the reading runs to the end of the line and the frequency stays 0,
        // which makes the word an uncounted one.
        const std::string_view reading = line.substr(tab1 + 1, tab2 == std::string_view::npos ? std::string_view::npos : tab2 - tab1 - 1);
        double frequency = 0;
        if (tab2 != std::string_view::npos)
            std::from_chars(line.data() + tab2 + 1, line.data() + line.size(), frequency);
        char16_t key[kMaxKey];
        int length = 0;
        // The reading's length must fit the 16 bits of fieldLength. A line that fails is skipped
        // and the rest still loads.
        if (reading.empty() || reading.size() > 0xFFFF || !decodeUtf8(line.substr(0, tab1), key, kMaxKey, &length))
            continue;
        Parsed p;
        // A position rather than a pointer, because keys may move as it grows.
        p.keyStart = quint32(keys.size());
        p.keyLength = quint32(length);
        p.reading = reading;
        p.entry.fieldLength = quint16(reading.size());
        p.entry.length = quint8(length);
        p.entry.word = true;
        // A character's field is its tone, or its pinyin where the engine says it otherwise alone.
        p.entry.engineReads = reading[0] == '=' || (length == 1 && reading.size() == 1);
        p.entry.counted = frequency > 0;
        p.frequency = frequency > 0 ? frequency : 0;
        keys.insert(keys.end(), key, key + length);
        parsed.push_back(p);
    }
    // Keeps the logarithm below from going under zero or to minus infinity when the total is
    // absent.
    if (total < 1)
        total = 1;
    // Every key and every beginning of a key gets an entry, so a lookup may stop at the first
    // miss: the number of key characters bounds the number of entries.
    const size_t bound = keys.size() + 1;
    // A power of two lets a mask replace the division, and twice the bound keeps half the slots
    // free: 10 key characters give a bound of 11 and 32 slots.
    table->m_ownSlots.assign(std::bit_ceil(bound * 2), Slot{});
    table->m_ownCharacters.assign(kUnits, 0);
    table->m_ownEntries.reserve(bound);
    table->m_ownRecords.reserve(keys.size() * 2 + all.size());
    table->useOwnArrays();
    const double logTotal = std::log(total);
    // The cost of a word counted once. With a total of 1000 that is about 6.9, while a word
    // counted 10 times costs ln(1000 / 10), about 4.6.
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
    // Single characters in the first pass, longer words in the second, whose uncounted ones add up
    // the costs of characters already inserted.
    for (int pass = 0; pass < 2; ++pass) {
        for (Parsed &p : parsed) {
            if ((pass == 0) != (p.keyLength == 1))
                continue;
            p.entry.cost = costOf(p);
            const QStringView key(keys.data() + p.keyStart, qsizetype(p.keyLength));
            p.entry.record = quint32(table->m_ownRecords.size());
            appendKey(table->m_ownRecords, key);
            table->m_ownRecords.insert(table->m_ownRecords.end(), p.reading.begin(), p.reading.end());
            // The view of the records still has its length from before the append, and insert
            // compares keys.
            table->useOwnArrays();
            table->insert(key, p.entry);
            if (p.keyLength >= 2)
                ++table->m_wordCount;
            // A beginning needs no record of its own, as its units are the first ones of the
            // word's record: a word of three characters gives entries of lengths 1 and 2 with the
            // same record.
            Entry prefix;
            prefix.record = p.entry.record;
            prefix.word = false;
            for (qsizetype n = 1; n < key.size(); ++n) {
                prefix.length = quint8(n);
                table->insert(key.left(n), prefix);
            }
        }
    }
    table->m_ownRecords.shrink_to_fit();
    table->m_ownEntries.shrink_to_fit();
    // Shrinking may have moved the arrays, which would leave the views pointing at freed memory.
    table->useOwnArrays();
    return table;
}

// The lookups read only the views, so this must follow each change to the size or place of an
// owned array before the next find.
void WordTable::useOwnArrays()
{
    m_records = std::string_view(m_ownRecords.data(), m_ownRecords.size());
    m_entries = m_ownEntries;
    m_slots = m_ownSlots;
    m_characters = m_ownCharacters;
}

QByteArray WordTable::toBinary() const
{
    // Only the records the entries use are kept, a word's first; the beginning of a word keeps
    // sharing that word's record. The slots are made again for the entries there are, at most
    // three quarters of them taken.
    std::vector<char> records;
    std::vector<Entry> entries(m_entries.begin(), m_entries.end());
    std::unordered_map<quint32, quint32> moved; // a word's record: where it was, where it is
    for (Entry &e : entries) {
        if (!e.word)
            continue;
        const auto at = quint32(records.size());
        records.insert(records.end(), m_records.data() + e.record, m_records.data() + e.record + 2 * e.length);
        const std::string_view f = field(e);
        records.insert(records.end(), f.begin(), f.end());
        moved.emplace(e.record, at);
        e.record = at;
        e.fieldLength = quint16(f.size());
    }
    // Runs after the words, since moved must already know their new places. A beginning whose word
    // has no entry gets a copy of its key alone.
    for (Entry &e : entries) {
        if (e.word)
            continue;
        const auto word = moved.find(e.record);
        if (word != moved.end()) {
            e.record = word->second;
        } else {
            const auto at = quint32(records.size());
            records.insert(records.end(), m_records.data() + e.record, m_records.data() + e.record + 2 * e.length);
            e.record = at;
        }
        e.fieldLength = 0;
    }
    // A power of two with at least one slot free, which ends every failed search: 5 entries ask
    // for 7 and get 8. An empty table still gets 2 slots, and takeFile accepts it.
    std::vector<Slot> slots(std::bit_ceil(std::max<size_t>(2, entries.size() * 4 / 3 + 1)), Slot{});
    const size_t mask = slots.size() - 1;
    for (size_t i = 0; i < entries.size(); ++i) {
        char16_t key[kMaxKey];
        // Read from the old records at the old place, as the copied entry already points into the
        // new ones.
        std::memcpy(key, m_records.data() + m_entries[i].record, 2 * size_t(entries[i].length));
        const quint64 hash = mix(hashOf(QStringView(key, entries[i].length)));
        size_t slot = hash & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = slotOf(i, hash);
    }
    std::vector<quint32> characters(kUnits, 0);
    // Beginnings of one character count as well, or a search that grows character by character
    // would stop before the longer word. The index is stored plus one, leaving 0 for none.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].length == 1) {
            char16_t c;
            std::memcpy(&c, records.data() + entries[i].record, 2);
            characters[c] = quint32(i + 1);
        }
    }
    const Meta meta{m_unknownCost, 0, m_wordCount};
    TableFile::Writer out;
    out.add(QByteArrayView(reinterpret_cast<const char *>(&meta), sizeof meta));
    out.add(QByteArrayView(records.data(), qsizetype(records.size())));
    out.addArray(std::span<const Entry>(entries));
    out.addArray(std::span<const Slot>(slots));
    out.addArray(std::span<const quint32>(characters));
    return out.finish(kBinaryMagic, kBinaryVersion);
}

std::shared_ptr<const WordTable> WordTable::fromBinary(QByteArray bytes, QString *error)
{
    auto table = std::make_shared<WordTable>();
    // A null file from fromBytes is passed on: takeFile then fails without touching the reason
    // already in error.
    if (!table->takeFile(TableFile::fromBytes(std::move(bytes), kBinaryMagic, kBinaryVersion, kPartCount, error), error))
        return nullptr;
    return table;
}

// Takes over the file only after all checks have passed; until then the table's members stay as
// they were.
bool WordTable::takeFile(std::shared_ptr<const TableFile> file, QString *error)
{
    if (!file)
        return false;
    const auto meta = file->array<Meta>(kMeta);
    const QByteArrayView records = file->part(kRecords);
    const auto entries = file->array<Entry>(kEntries);
    const auto slots = file->array<Slot>(kSlots);
    const auto characters = file->array<quint32>(kCharacters);
    // The checksum vouches for the bytes; these checks for what a lookup relies on, so that a file
    // made by something else cannot lead it astray.
    bool ok = meta.size() == 1 && std::has_single_bit(slots.size()) && entries.size() < slots.size()
        && entries.size() <= kMaxEntries;
    for (size_t i = 0; ok && i < entries.size(); ++i) {
        // Key and reading must lie wholly inside the records. The sum is made in size_t, so that a
        // large record offset does not wrap round in 32 bits.
        ok = entries[i].length >= 1 && entries[i].length <= kMaxKey
            && size_t(entries[i].record) + 2 * size_t(entries[i].length) + entries[i].fieldLength <= size_t(records.size());
    }
    size_t free = 0;
    for (size_t i = 0; ok && i < slots.size(); ++i) {
        if (slots[i] == 0)
            ++free;
        else
            ok = (slots[i] & kIndexMask) - 1 < entries.size();
    }
    ok = ok && characters.size() == kUnits;
    for (size_t c = 0; ok && c < characters.size(); ++c)
        ok = characters[c] <= entries.size();
    // Without a free slot, a search for a key that is not there would go round forever.
    if (!ok || free == 0) {
        *error = QStringLiteral("读音表文件的内容不对");
        return false;
    }
    m_records = std::string_view(records.data(), size_t(records.size()));
    m_entries = entries;
    m_slots = slots;
    m_characters = characters;
    m_unknownCost = meta[0].unknownCost;
    m_wordCount = meta[0].wordCount;
    // The views set above point into the file's bytes, so the table must hold the file for as long
    // as it lives.
    m_file = std::move(file);
    return true;
}

// Adds the entry at the first free slot from its hash on. A word replaces a beginning with the
// same key in place, so its slot and index stay valid; otherwise the existing entry stays, and of
// two lines for one word the first wins.
void WordTable::insert(QStringView key, const Entry &entry)
{
    const quint64 hash = mix(hashOf(key));
    const size_t mask = m_ownSlots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot taken = m_ownSlots[slot];
        if (taken == 0) {
            if (m_ownEntries.size() * 2 >= m_ownSlots.size() || m_ownEntries.size() >= kMaxEntries)
                return; // never fuller than half, whatever the text claims
            // Must come before push_back: the present size is the index the new entry will get.
            m_ownSlots[slot] = slotOf(m_ownEntries.size(), hash);
            if (key.size() == 1)
                m_ownCharacters[key[0].unicode()] = quint32(m_ownEntries.size() + 1);
            m_ownEntries.push_back(entry);
            useOwnArrays();
            return;
        }
        // The tag spares most comparisons of keys; equal tags prove nothing, so the key itself is
        // compared below.
        if (taken >> kIndexBits != tagOf(hash))
            continue;
        Entry &existing = m_ownEntries[(taken & kIndexMask) - 1];
        if (existing.length == key.size() && sameKey(existing, key)) {
            if (entry.word && !existing.word)
                existing = entry;
            return;
        }
    }
}

// hash is the running value from startHash and extend, not yet mixed, so that a caller can
// lengthen a key by one character without hashing it anew. A single character is looked up
// directly and its hash ignored. The result points into the table's entries and must not outlive
// the table.
const WordTable::Entry *WordTable::find(QStringView key, quint64 hash) const
{
    if (m_slots.empty() || key.size() > kMaxKey)
        return nullptr;
    if (key.size() == 1) {
        const quint32 index = m_characters[key[0].unicode()];
        // takeFile checks only the range of these indexes, so the entry's length is checked here.
        return index && m_entries[index - 1].length == 1 ? &m_entries[index - 1] : nullptr;
    }
    hash = mix(hash);
    const quint32 tag = tagOf(hash);
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot taken = m_slots[slot];
        if (taken == 0)
            return nullptr;
        if (taken >> kIndexBits != tag)
            continue;
        const Entry &e = m_entries[(taken & kIndexMask) - 1];
        if (e.length == key.size() && sameKey(e, key))
            return &e;
    }
}

const WordTable::Entry *WordTable::find(QStringView key) const
{
    return find(key, hashOf(key));
}

// The tone digit of character i, with '5' where none is found. For a single character it is the
// field's last character, so both "3" and "hao3" give '3'. A field "=34" gives '3' for i = 0 and
// '4' for i = 1; "ni3 hao3" gives '3' for both.
char WordTable::tone(const Entry &entry, int i) const
{
    const std::string_view f = field(entry);
    if (f.empty())
        return '5';
    if (entry.length == 1) {
        const char t = f.back();
        return t >= '1' && t <= '5' ? t : '5';
    }
    if (f[0] == '=')
        return i + 1 < int(f.size()) ? f[size_t(i) + 1] : '5';
    const std::string_view s = syllable(entry, i);
    return s.empty() ? '5' : s.back();
}

// The pinyin of character i, empty where the engine reads the characters itself or the field has
// too few syllables. In "ni3 hao3", i = 1 drops the four characters up to and with the blank and
// leaves "hao3".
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
    // A mapped table counts as its whole file, however much of it is in memory at the time.
    if (m_file)
        return m_file->size();
    return qsizetype(m_ownRecords.capacity() + m_ownEntries.capacity() * sizeof(Entry) + m_ownSlots.capacity() * sizeof(Slot)
                     + m_ownCharacters.capacity() * sizeof(quint32));
}

} // namespace velmora::readings
