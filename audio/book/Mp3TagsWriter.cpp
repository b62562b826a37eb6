// The tag writer over TagLib, built as a module of its own that the program loads on the first tag
// it writes: TagLib's half a megabyte of relocated C++ stays out of every start that writes none.
#include "audio/book/Mp3Tags.h"

#include <QFile>

#include <taglib/attachedpictureframe.h>
#include <taglib/chapterframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>

namespace velmora {

namespace {

// The encoding is named because TagLib reads a plain char pointer as Latin-1 by default, which
// would garble Chinese titles.
TagLib::String toTag(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return TagLib::String(utf8.constData(), TagLib::String::UTF8);
}

// Removing first makes the call a replacement: an old frame never stays beside the new one, and an
// empty text just clears the field.
void setText(TagLib::ID3v2::Tag *tag, const char *id, const QString &text)
{
    tag->removeFrames(id);
    if (text.isEmpty())
        return;
    auto *frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF8);
    frame->setText(toTag(text));
    // The tag owns the frame from here on and deletes it, so there is no delete in this code.
    tag->addFrame(frame);
}

// Chapter and contents frames carry their title as an embedded TIT2 frame; the frame that receives
// this list takes over the ownership of its contents.
TagLib::ID3v2::FrameList titleFrame(const QString &title)
{
    TagLib::ID3v2::FrameList frames;
    auto *frame = new TagLib::ID3v2::TextIdentificationFrame("TIT2", TagLib::String::UTF8);
    frame->setText(toTag(title));
    frames.append(frame);
    return frames;
}

} // namespace

} // namespace velmora

// The unmangled, exported name is what the loader's resolve() looks up. The loader casts the
// address without any check, so a changed parameter list here must be matched in its WriteTags
// type.
extern "C" __attribute__((visibility("default"))) bool velmora_writeMp3Tags(const QString &path,
                                                                             const velmora::Mp3TagInfo &info,
                                                                             QString *error)
{
    using namespace velmora;
    const QByteArray name = QFile::encodeName(path);
    // False skips the reading of length and bitrate, which tagging does not need.
    TagLib::MPEG::File file(name.constData(), false);
    if (!file.isValid() || file.readOnly()) {
        *error = QStringLiteral("无法写入 %1 的标签").arg(path);
        return false;
    }
    // True creates the tag when the file has none, so the pointer can be used without a null
    // check; it belongs to file.
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
    setText(tag, "TIT2", info.title);
    setText(tag, "TALB", info.album);
    setText(tag, "TPE1", info.artist);
    setText(tag, "TCON", info.genre);
    // Track 3 of 12 becomes "3/12", track 3 with no count "3", and track 0 an empty text, which
    // removes the frame.
    setText(tag, "TRCK", info.track > 0 ? (info.trackCount > 0 ? QStringLiteral("%1/%2").arg(info.track).arg(info.trackCount)
                                                             : QString::number(info.track))
                                        : QString());
    setText(tag, "TDRC", info.year > 0 ? QString::number(info.year) : QString());
    tag->removeFrames("APIC");
    if (!info.cover.isEmpty()) {
        auto *picture = new TagLib::ID3v2::AttachedPictureFrame;
        picture->setMimeType(toTag(info.coverMime));
        picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        picture->setPicture(TagLib::ByteVector(info.cover.constData(), unsigned(info.cover.size())));
        tag->addFrame(picture);
    }
    tag->removeFrames("CHAP");
    tag->removeFrames("CTOC");
    if (!info.chapters.isEmpty()) {
        TagLib::ByteVectorList children;
        for (qsizetype i = 0; i < info.chapters.size(); ++i) {
            const Mp3ChapterMark &mark = info.chapters[i];
            // The ids run ch1, ch2 and so on; the contents frame refers to the chapters by these
            // same bytes, so they must be unique within the tag.
            const QByteArray id = "ch" + QByteArray::number(i + 1);
            const TagLib::ByteVector elementId(id.constData(), unsigned(id.size()));
            children.append(elementId);
            // The byte offsets are left unset (all ones): players go by the times.
            tag->addFrame(new TagLib::ID3v2::ChapterFrame(elementId, unsigned(mark.startMs), unsigned(mark.endMs),
                                                          0xFFFFFFFFu, 0xFFFFFFFFu, titleFrame(mark.title)));
        }
        // Built after the loop because it needs the full list of ids; their order is the chapter
        // order that setIsOrdered declares.
        auto *toc = new TagLib::ID3v2::TableOfContentsFrame("toc", children, titleFrame(info.album));
        toc->setIsTopLevel(true);
        toc->setIsOrdered(true);
        tag->addFrame(toc);
    }
    // Only the ID3v2 tag is written: StripOthers drops ID3v1 and APE tags, whose old values could
    // contradict it, and DoNotDuplicate keeps TagLib from copying values between tags. Version 4
    // fits TDRC, a frame that 2.3 does not have.
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate)) {
        *error = QStringLiteral("无法写入 %1 的标签").arg(path);
        return false;
    }
    return true;
}
