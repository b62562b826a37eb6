#pragma once
// The Mandarin word-reading table (resources/readings/mandarin-words.txt): words with their
// tone-digit pinyin, or only their tones where the engine already reads them right, and single
// characters with their own tone. Immutable once built, so any thread may read it.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>
#include <string_view>
#include <vector>

namespace velmora::readings {

// True for the characters that are read syllable by syllable: the unified ideographs of the basic
// plane (with extension A and the compatibility block) and 〇.
inline bool isHan(char16_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF)
        || c == 0x3007;
}

class WordTable {
public:
    struct Entry {
        float cost = 0;           // -ln(probability) of the word in running text
        quint32 field = 0;        // offset of the reading field in the table's text
        quint16 fieldLength = 0;
        quint8 length = 0;        // characters
        bool word = false;        // false: only the beginning of longer words
        bool engineReads = false; // the engine says this word right from its characters
    };

    // Parses the table's text. Lines that cannot be read are skipped; none at all gives an empty table.
    static std::shared_ptr<const WordTable> fromText(QByteArray text);
    // Reads the file; nullptr with *error set when it cannot be read.
    static std::shared_ptr<const WordTable> load(const QString &path, QString *error);

    // Incremental lookup: hash the characters of a candidate one at a time with extend(), then
    // find() the entry. A returned entry with word == false means only longer words begin so.
    static quint64 startHash() { return 1469598103934665603ull; }
    static quint64 extend(quint64 hash, char16_t c) { return (hash ^ c) * 1099511628211ull; }
    const Entry *find(QStringView key, quint64 hash) const;
    const Entry *find(QStringView key) const;

    // Tone digit ('1'..'5') of syllable i of a word or character entry; '5' when unknown.
    char tone(const Entry &entry, int i) const;
    // The pinyin of syllable i ("hang2"); empty for entries the engine reads right.
    std::string_view syllable(const Entry &entry, int i) const;

    // The cost of a character the table does not know.
    float unknownCost() const { return m_unknownCost; }
    qsizetype wordCount() const { return m_wordCount; }
    // Bytes held by the table, for the memory budget.
    qsizetype memoryBytes() const;

private:
    void insert(QStringView key, const Entry &entry);
    std::string_view field(const Entry &entry) const
    {
        return std::string_view(m_text.constData() + entry.field, entry.fieldLength);
    }

    QByteArray m_text;                 // the table's lines; entries point into it
    std::vector<char16_t> m_keys;      // every key's characters, one after another
    std::vector<Entry> m_entries;
    std::vector<quint32> m_keyOffsets; // per entry, where its key starts in m_keys
    struct Slot {
        qint32 index = -1; // entry index, -1 when free
        quint32 tag = 0;   // high bits of the key's hash: most misses need no key comparison
    };
    static quint64 mix(quint64 hash)
    {
        hash ^= hash >> 31;
        hash *= 0x9E3779B97F4A7C15ull;
        return hash ^ (hash >> 29);
    }

    std::vector<Slot> m_slots; // open addressing
    float m_unknownCost = 20;
    qsizetype m_wordCount = 0;
};

} // namespace velmora::readings
