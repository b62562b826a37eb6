#pragma once
// What the Mandarin voice is given for its part of a text: each run of Chinese characters is split
// into words (the user's list first, then the most likely split by the word table), and the
// engine gets tone-digit pinyin for the words it would misread from their characters and for the
// tone changes of 一 and 不: "我去银行取钱" -> "我去yin2 hang2取钱". Everything else stays as it is.

#include "reading/readings/PronunciationList.h"
#include "reading/readings/WordTable.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <string_view>

namespace velmora::readings {

// Character `position` of the text is spoken as `pinyin` ("hang2").
struct SpokenSyllable {
    qsizetype position = 0;
    std::string_view pinyin;
    bool operator==(const SpokenSyllable &) const = default;
};

class MandarinReader {
public:
    // Either part may be null: without a table only the user's words are read.
    MandarinReader(std::shared_ptr<const WordTable> table, std::shared_ptr<const PronunciationList> user);

    // The syllables given as pinyin, in the order of the text. The views live as long as the reader.
    QList<SpokenSyllable> spokenSyllables(QStringView text) const;
    // The text with those characters replaced by their pinyin; syllables that follow one another are
    // parted by a blank.
    QString engineText(QStringView text) const;

    const WordTable *table() const { return m_table.get(); }
    const PronunciationList *userList() const { return m_user.get(); }

private:
    void readRun(QStringView run, qsizetype offset, QList<SpokenSyllable> &out) const;

    std::shared_ptr<const WordTable> m_table;
    std::shared_ptr<const PronunciationList> m_user;
};

} // namespace velmora::readings
