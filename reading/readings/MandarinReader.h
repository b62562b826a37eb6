#pragma once
// What the Mandarin voice is given for its part of a text: each run of Chinese characters is split
// into words (the user's list first, then the most likely split by the word table), and the
// engine gets tone-digit pinyin for the words it would misread from their characters and for the
// tone changes of 一 and 不: "我去银行取钱" -> "我去yin2 hang2取钱". Everything else stays as it is.
//
// A character with several readings gets one decision: the user's list first, then the word
// table where it knows the word, then the polyphone model reading the whole sentence (choosing
// among the character's own readings), then the engine. Where the table's word and the model
// disagree, the rule below decides.

#include "reading/readings/PolyphoneModel.h"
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

// Who reads a character with several readings in a word of the table when the model reads it
// otherwise. Measured on a benchmark's sentences and on everyday phrases (bench/readings).
enum class Disagreement {
    TableWins,        // the word decides
    ModelWins,        // the sentence decides
    ModelInRareWords, // the word decides where it has a frequency, the model in words that have none
    ModelWhenSure,    // the model where it prefers its reading by a clear margin, in a sentence long
                      // enough for it to judge
};

// The default is what measured best on both: the model was trained on long written sentences and
// is often sure and wrong on a short everyday phrase, where the word table is right.
struct ReaderRules {
    Disagreement disagreement = Disagreement::ModelWhenSure;
    float margin = 6.0f;    // for ModelWhenSure: logits the model's reading must lead the word's by
    int minCharacters = 25; // and the characters its sentence must have
    // The model's reading is handed over even where the engine says it so for the character alone
    // (in a word of its own dictionary the engine may say it otherwise). Off: measured, it mends
    // a few sentences in ten thousand and fills the engine's text with pinyin.
    bool alwaysHandOver = false;
    // The readings the neighbours of a character decide (ContextRules.h), over those of the table
    // and the model.
    bool contextRules = true;
    // A word at least this common in running text (-ln of its probability; 11.5 is one word in
    // 100,000) keeps its reading however sure the model is: measured, the model overrode such words
    // (了解 in a long sentence) more often wrongly than rightly. 0: no such word.
    float commonWordCost = 11.5f;
};

class MandarinReader {
public:
    // Any part may be null: without a table only the user's words (and the model) are read.
    MandarinReader(std::shared_ptr<const WordTable> table, std::shared_ptr<const PronunciationList> user,
                   std::shared_ptr<const PolyphoneModel> model = nullptr, ReaderRules rules = {});

    // The syllables given as pinyin, in the order of the text. The views live as long as the reader.
    QList<SpokenSyllable> spokenSyllables(QStringView text) const;
    // The text with those characters replaced by their pinyin; syllables that follow one another are
    // parted by a blank.
    QString engineText(QStringView text) const;
    // The text with the given syllables in place of their characters, as engineText() makes it.
    static QString withSyllables(QStringView text, const QList<SpokenSyllable> &spoken);

    const WordTable *table() const { return m_table.get(); }
    const PronunciationList *userList() const { return m_user.get(); }
    const PolyphoneModel *model() const { return m_model.get(); }

private:
    void readSentences(QStringView text, qsizetype begin, qsizetype end, QList<SpokenSyllable> &out) const;
    void readSentence(QStringView text, qsizetype begin, qsizetype end, QList<SpokenSyllable> &out) const;
    void readRun(QStringView run, qsizetype offset, qsizetype sentenceStart, qsizetype sentenceLength) const;
    void decideWithModel(QStringView sentence) const;

    std::shared_ptr<const WordTable> m_table;
    std::shared_ptr<const PronunciationList> m_user;
    std::shared_ptr<const PolyphoneModel> m_model;
    ReaderRules m_rules;
};

} // namespace velmora::readings
