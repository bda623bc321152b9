#pragma once

#include "core/stomp/stomp_frame.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace corvela {

// Cuts a byte stream into STOMP 1.2 frames: several frames in one piece, one frame over
// many pieces, heart-beats (LF or CRLF) between frames, header escapes, content-length
// bodies that may hold NUL. A frame larger than the bound or with more than kMaxHeaders
// headers, or bytes that break the protocol, fail the decoder for good: after that the
// stream cannot be trusted, so the connection should go. What it buffers never exceeds
// the bound by more than one slice.
class StompDecoder {
public:
    static constexpr qsizetype kDefaultMaxFrameSize = 1024 * 1024;
    // Input is taken in slices of at most this many bytes.
    static constexpr qsizetype kSlice = 64 * 1024;
    // More header lines than this fail the frame: within the size bound a head could
    // otherwise hold hundreds of thousands of empty headers.
    static constexpr int kMaxHeaders = 1000;

    explicit StompDecoder(qsizetype maxFrameSize = kDefaultMaxFrameSize);

    // Appends every frame completed by these bytes; false once the decoder has failed.
    bool feed(QByteArrayView bytes, QList<StompFrame> &frames);

    bool failed() const { return failed_; }
    const QString &error() const { return error_; }
    // Bytes held for a frame not yet complete.
    qsizetype buffered() const { return buffer_.size(); }
    // Heart-beats seen so far.
    qint64 heartbeats() const { return heartbeats_; }
    qsizetype maxFrameSize() const { return maxFrameSize_; }

    void reset();

private:
    enum class Phase { idle, head, body };

    void parse(QList<StompFrame> &frames);
    bool skipHeartbeats();
    bool scanHead();
    bool readHead();
    bool scanBody(QList<StompFrame> &frames);
    void fail(QString why);

    qsizetype maxFrameSize_;
    QByteArray buffer_;
    Phase phase_ = Phase::idle;
    qsizetype start_ = 0;     // where the current frame starts in the buffer
    qsizetype lineStart_ = 0; // where the head line being scanned starts
    qsizetype scan_ = 0;      // where the next search resumes
    qsizetype bodyStart_ = 0;
    qsizetype contentLength_ = -1;
    int headLines_ = 0; // lines of the head scanned so far, the command included
    StompFrame pending_;
    qint64 heartbeats_ = 0;
    bool failed_ = false;
    QString error_;
};

} // namespace corvela
