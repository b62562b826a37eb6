#pragma once
// The ID3v2.4 tag of an exported MP3, written by TagLib: title, album, artist, track n/N, year,
// genre and a cover picture, and for a whole book in one file its chapters (CHAP frames, one per
// chapter with its title, and a CTOC frame listing them in order) that players show as chapters.
// The tag goes in front of the MP3's own information frame, which stays the first frame of the
// sound, so that its length, seek table and gapless trim still hold.

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmora {

struct Mp3ChapterMark {
    QString title;
    qint64 startMs = 0;
    qint64 endMs = 0;
};

struct Mp3TagInfo {
    QString title, album, artist, genre;
    int track = 0, trackCount = 0; // 0: none
    int year = 0;                  // 0: none
    QByteArray cover;              // the image's bytes; empty: none
    QString coverMime;             // "image/jpeg" or "image/png"
    QList<Mp3ChapterMark> chapters;
};

// Writes the tag into the MP3 file at path (in place: give it a new file that is not yet under its
// final name). False with the reason when the file is no MP3 or the tag could not be written.
bool writeMp3Tags(const QString &path, const Mp3TagInfo &info, QString *error);

} // namespace velmora
