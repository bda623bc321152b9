/*
 * Turns a stream of bytes into frames with a three-phase state machine over one buffer. feed()
 * appends a slice and parse() repeats the step of the current phase until it needs more bytes:
 * skipHeartbeats finds the start of a frame, scanHead and readHead take its head, and scanBody
 * cuts the body and returns to idle. The positions are indexes into buffer_, so they have to move
 * together when consumed bytes are removed. A failure lasts until reset().
 */
#include "core/stomp/stomp_decoder.h"

#include <algorithm>

namespace corvela {

namespace {

bool knownCommand(const QByteArray &command) {
    static const QByteArray commands[] = {"CONNECT", "STOMP",  "CONNECTED", "SEND",    "SUBSCRIBE",
                                          "UNSUBSCRIBE", "ACK", "NACK",     "BEGIN",   "COMMIT",
                                          "ABORT",   "DISCONNECT", "MESSAGE", "RECEIPT", "ERROR"};
    return std::find(std::begin(commands), std::end(commands), command) != std::end(commands);
}

QByteArray chompCr(QByteArray line) {
    // Takes off one carriage return at most, the one that belongs to a CRLF line end.
    if (line.endsWith('\r')) line.chop(1);
    return line;
}

} // namespace

// The floor of 16 keeps a zero or negative bound out of the size arithmetic.
StompDecoder::StompDecoder(qsizetype maxFrameSize) : maxFrameSize_(std::max<qsizetype>(maxFrameSize, 16)) {}

void StompDecoder::reset() {
    buffer_.clear();
    phase_ = Phase::idle;
    start_ = lineStart_ = scan_ = bodyStart_ = 0;
    contentLength_ = -1;
    headLines_ = 0;
    pending_ = {};
    heartbeats_ = 0;
    failed_ = false;
    error_.clear();
}

void StompDecoder::fail(QString why) {
    failed_ = true;
    error_ = std::move(why);
    // The positions go back to 0 together with the buffer, so none points past its end. Frames
    // completed before the failure stay in the caller's list.
    buffer_.clear();
    buffer_.squeeze();
    pending_ = {};
    start_ = lineStart_ = scan_ = bodyStart_ = 0;
}

bool StompDecoder::feed(QByteArrayView bytes, QList<StompFrame> &frames) {
    while (!failed_ && !bytes.isEmpty()) {
        // Parsing after each slice lets finished frames leave the buffer before more is added.
        // 200000 bytes are taken as three slices of 65536 and one of 3392.
        const qsizetype n = std::min(bytes.size(), kSlice);
        buffer_.append(bytes.first(n));
        bytes = bytes.sliced(n);
        parse(frames);
    }
    return !failed_;
}

void StompDecoder::parse(QList<StompFrame> &frames) {
    for (;;) {
        bool progressed = false;
        switch (phase_) {
        case Phase::idle: progressed = skipHeartbeats(); break;
        // readHead relies on bodyStart_, which scanHead sets only when it has found the empty
        // line.
        case Phase::head: progressed = scanHead() && readHead(); break;
        case Phase::body: progressed = scanBody(frames); break;
        }
        if (failed_) return;
        if (!progressed) break;
    }
    // What is left belongs to the frame in progress; everything before it is done with.
    if (start_ > 0) {
        // With start_ at 10 and scan_ at 25, they become 0 and 15. In idle the other positions may
        // turn negative, which does no harm: they are set again before they are next read.
        // contentLength_ is a length, not a position, and stays.
        buffer_.remove(0, start_);
        lineStart_ -= start_;
        scan_ -= start_;
        bodyStart_ -= start_;
        start_ = 0;
    }
    // In idle at most a lone carriage return is left over, so only a frame in progress is
    // measured.
    if (phase_ != Phase::idle && buffer_.size() > maxFrameSize_)
        fail(QStringLiteral("A frame is larger than ") + QString::number(maxFrameSize_) + QStringLiteral(" bytes."));
}

bool StompDecoder::skipHeartbeats() {
    while (start_ < buffer_.size()) {
        const char c = buffer_[start_];
        if (c == '\n') {
            ++heartbeats_;
            ++start_;
        } else if (c == '\r') {
            // The line feed may come with the next slice, so the carriage return is left
            // unconsumed.
            if (start_ + 1 >= buffer_.size()) return false;
            if (buffer_[start_ + 1] != '\n') {
                fail(QStringLiteral("A carriage return without a line feed between frames."));
                return false;
            }
            ++heartbeats_;
            start_ += 2;
        } else {
            phase_ = Phase::head;
            lineStart_ = scan_ = start_;
            headLines_ = 0;
            // No byte was consumed, but the phase changed, so parse() has to go round again.
            return true;
        }
    }
    return false;
}

// Finds the empty line that ends the head; true once it is found.
bool StompDecoder::scanHead() {
    for (;;) {
        const qsizetype eol = buffer_.indexOf('\n', scan_);
        if (eol < 0) {
            // The next search starts at the new bytes, while lineStart_ stays at the beginning of
            // the unfinished line.
            scan_ = buffer_.size();
            return false;
        }
        const qsizetype length = eol - lineStart_;
        const bool empty = length == 0 || (length == 1 && buffer_[lineStart_] == '\r');
        scan_ = lineStart_ = eol + 1;
        if (empty) {
            bodyStart_ = eol + 1;
            return true;
        }
        // The extra one is the command line: 1000 headers pass and the 1001st fails.
        if (++headLines_ > kMaxHeaders + 1) {
            fail(QStringLiteral("A frame with more than ") + QString::number(kMaxHeaders) + QStringLiteral(" headers."));
            return false;
        }
    }
}

bool StompDecoder::readHead() {
    // "SEND\na:b\n\n" splits into "SEND", "a:b" and two empty pieces, so the loop below stops
    // after "a:b".
    const QList<QByteArray> lines = buffer_.sliced(start_, bodyStart_ - start_).split('\n');
    // The last two pieces are the empty line and what follows its line feed.
    StompFrame frame;
    frame.command = chompCr(lines.value(0));
    if (!knownCommand(frame.command)) {
        fail(QStringLiteral("Unknown command."));
        return false;
    }
    const bool escaped = stomp::escapesHeaders(frame.command);
    for (qsizetype i = 1; i + 2 < lines.size(); ++i) {
        const QByteArray line = chompCr(lines[i]);
        const qsizetype colon = line.indexOf(':');
        // Only the first colon divides the line; later ones stay in the value. An empty value is
        // accepted, an empty name is not.
        if (colon <= 0) {
            fail(QStringLiteral("A header line without a name."));
            return false;
        }
        QByteArray name = line.first(colon);
        QByteArray value = line.sliced(colon + 1);
        if (escaped) {
            std::optional<QByteArray> n = stomp::unescapeHeader(name);
            std::optional<QByteArray> v = stomp::unescapeHeader(value);
            if (!n || !v) {
                fail(QStringLiteral("A header with an undefined escape."));
                return false;
            }
            name = std::move(*n);
            value = std::move(*v);
        }
        frame.headers.append({std::move(name), std::move(value)});
    }
    contentLength_ = -1;
    if (const std::optional<QByteArray> length = frame.value("content-length")) {
        const QByteArray digits = length->trimmed();
        // Digits are checked by hand because toLongLong would also take a sign. A number too large
        // for it clears ok and fails as unreadable.
        bool ok = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        const qlonglong value = ok ? digits.toLongLong(&ok) : -1;
        const qsizetype head = bodyStart_ - start_;
        // Refused before the body is buffered. The 1 is the closing NUL: with a bound of 1048576
        // and a head of 100 bytes, the largest body is 1048475.
        if (!ok || value < 0 || value > maxFrameSize_ - head - 1) {
            fail(ok ? QStringLiteral("A frame is larger than the bound.") : QStringLiteral("An unreadable content-length."));
            return false;
        }
        contentLength_ = qsizetype(value);
    }
    pending_ = std::move(frame);
    phase_ = Phase::body;
    scan_ = bodyStart_;
    return true;
}

bool StompDecoder::scanBody(QList<StompFrame> &frames) {
    qsizetype nul = -1;
    if (contentLength_ >= 0) {
        const qsizetype end = bodyStart_ + contentLength_;
        // end is the index of the closing NUL, so the body alone is not enough; that byte must
        // have arrived too.
        if (end >= buffer_.size()) return false;
        if (buffer_[end] != '\0') {
            fail(QStringLiteral("A body longer than its content-length."));
            return false;
        }
        nul = end;
    } else {
        // Without a content-length the first NUL ends the body. The search resumes at scan_, past
        // the bytes already looked at.
        nul = buffer_.indexOf('\0', scan_);
        if (nul < 0) {
            scan_ = buffer_.size();
            return false;
        }
    }
    // parse() measures only unfinished frames, so one that was completed by the last slice has to
    // be measured here.
    if (nul + 1 - start_ > maxFrameSize_) {
        fail(QStringLiteral("A frame is larger than the bound."));
        return false;
    }
    pending_.body = buffer_.sliced(bodyStart_, nul - bodyStart_);
    frames.append(std::move(pending_));
    pending_ = {};
    start_ = nul + 1;
    phase_ = Phase::idle;
    return true;
}

} // namespace corvela
