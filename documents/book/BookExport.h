#pragma once
// The export of a book: one sound file per chapter in a folder ("001 第一章 标题.mp3"), or the whole
// book in one MP3 with its chapters marked, each file spoken by the export's worker processes,
// brought to one loudness, tagged, and with its subtitles when asked. Every file is written beside
// its final name and takes it only when complete, so that a book export that is cancelled, killed
// or loses its power leaves every finished chapter whole and nothing half-written under a final
// name. A manifest beside the files holds each chapter's digest (its text, title, place and every
// setting that shapes its file): the same export started again skips the chapters already made.
// Blocking: run it on a thread of its own.

#include "documents/book/BookPlan.h"
#include "reading/export/ExportScript.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace velmora {

struct BookSettings {
    bool mp3 = true;
    int formatIndex = 18; // of the WAV files (the MP3s are made from the engine's own stream)
    int voiceIndex = 0;
    QString voiceName; // the artist's default
    int rate = 0;
    int volume = 100;
    QString prefix; // the language element in front of every line
    int jobs = 2;
    QString worker; // velmora-say
    QString lame;
    bool subtitles = false;
    std::optional<double> loudnessLufs = -16.0; // nullopt: as spoken
    QString album;  // empty: the plan's name
    QString artist; // empty: the voice's name
    QString genre = QStringLiteral("有声书");
    int year = 0; // 0: none
    int engineSampleRate = 22050;
    int encoderStallMs = 30000;
    // The reading's markup, applied to every chapter as the export of a text applies it (each
    // chapter starts in the chosen voice and rate); none: spoken as written.
    std::optional<ExportMarkup> markup;
};

struct BookProgress {
    int chapter = 0;  // 1-based, among the chapters of this export
    int chapters = 0;
    QString title;
    qsizetype charsDone = 0; // of the chapters that are made, not skipped
    qsizetype charsTotal = 0;
    int chapterPercent = 0; // of chapter k (the first of those in work)
    double secondsLeft = -1; // -1 until it can be told
};

struct BookResult {
    enum Outcome { Done, Failed, Cancelled } outcome = Done;
    int made = 0, skipped = 0;
    QStringList files; // every sound file of the book, made or skipped
    QString error;     // Failed: what went wrong, naming the chapter's file
    double loudnessSeconds = 0; // spent on the loudness alone (measuring, and encoding again to mend it)
};

// The manifest's name in a book's folder, and beside a one-file book.
QString bookManifestPath(const QString &out, bool oneFile);

class BookExport {
public:
    // out: a folder for a file per chapter, or a file name ending in ".mp3" or ".wav" for the whole
    // book in one file (with chapter marks in an MP3). progress is called on this thread. Up to
    // settings.jobs chapters are made at once, each by jobs / chapters-at-once workers.
    BookResult run(const BookPlan &plan, const BookSettings &settings, const QString &out,
                   const std::atomic<bool> &cancel, const std::function<void(const BookProgress &)> &progress = {});

    // The file names the chapters of plan get in a folder (the enabled ones, in order).
    static QStringList chapterFileNames(const BookPlan &plan, bool mp3);
    // Whether out names one file (rather than a folder).
    static bool isOneFile(const QString &out);
};

} // namespace velmora
