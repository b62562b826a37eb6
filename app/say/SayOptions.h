#pragma once
// The command line of velmora-say:
//   velmora-say [--voice N|NAME] [--rate R] [--volume V] [--format IDX] [--out FILE.wav|FILE.mp3]
//               [--jobs N] [--subtitles] [--show] [--list-voices] [TEXT|-]
// an audiobook:
//   velmora-say --book FILE|FOLDER --out FOLDER|FILE.mp3 [--jobs N] [--subtitles]
//               [--loudness LUFS|off] [--album NAME] [--artist NAME] [--voice …] [--rate R] [--format IDX]
// and, for the program's parallel export, the piece mode of a worker:
//   velmora-say --piece TEXTFILE [--piece-wav FILE --format IDX] [--piece-mp3 FILE --lame PROGRAM]
//               [--piece-last] [--voice N] [--rate R] [--volume V] [--prefix TEXT] [--stall MS]

#include "reading/speech/SpeechVoice.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora::say {

// 22 kHz 16-bit mono: the engine's own sample format, so a file needs no conversion. (The program's
// export defaults to another index; a batch tool is better served by the lossless one.)
constexpr int kDefaultFormatIndex = 18;
constexpr int kMinRate = -10; // the range of the rate slider and the rate-tag window
constexpr int kMaxRate = 15;

enum class Output { Speaker, Wav, Mp3 };

struct SayOptions {
    QString voice; // index or name; empty: the first voice of the list
    int rate = 0;
    int volume = 100;
    int formatIndex = kDefaultFormatIndex;
    Output output = Output::Speaker;
    QString outPath;
    bool show = false;
    bool listVoices = false;
    bool help = false;
    bool readStandardInput = true; // no TEXT, or TEXT "-"
    QString text;                  // the TEXT arguments, joined by blanks
    int jobs = 1;                  // worker processes for --out
    bool subtitles = false;        // FILE.lrc and FILE.srt beside --out
    bool jobsGiven = false;

    // The book mode: a document or a folder of them into a file per chapter, or one file.
    QString book;
    QString album, artist;
    std::optional<double> loudness = -16.0; // LUFS; nullopt: --loudness off
    bool isBook() const { return !book.isEmpty(); }
    bool wordSubtitles = false;    // --subtitles=words: the LRC times each word too
    bool marks = false;            // --marks: "start<TAB>end<TAB>text" a word on standard output
    bool plain = false;            // --plain: a file speaks the reading markup as written

    // The piece mode: the lines of TEXTFILE (each ended by a NUL) into the piece files.
    QString pieceText, pieceWav, pieceMp3, lame, prefix;
    bool pieceLast = false; // the piece that ends the file: its MP3 keeps its whole end
    bool pieceWords = false; // "W sample begin end" for each word read
    int stallMs = 30000;
    bool isPiece() const { return !pieceText.isEmpty(); }
};

constexpr int kMaxJobs = 64;

struct ParseResult {
    std::optional<SayOptions> options;
    QString error; // set when options is not
};

// args: the arguments without the program name. "--opt value" and "--opt=value" both work; "--"
// ends the options, so that a text may begin with '-' (velmora-say -- -5℃).
ParseResult parseArguments(const QStringList &args);

QString usage();

// The voice an argument names: a number is an index into voices; otherwise an exact match (any
// case) of the description, engine name, language or identifier, else a description or name that
// contains the argument, if only one does. -1 with a message when no single voice fits.
int resolveVoice(const QList<VoiceInfo> &voices, const QString &wanted, QString *error);

// One line of --show: the language, a tab, the text with backslash, tab, carriage return and line
// feed written as \\, \t, \r and \n so that every segment stays on one line.
QString showLine(const QString &language, const QString &text);

} // namespace velmora::say
