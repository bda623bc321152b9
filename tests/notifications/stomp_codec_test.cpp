/*
 * Checks that frames encode to exact bytes and that those bytes decode back, then feeds the
 * decoder input it must accept, must refuse or must stop buffering. Most tests are tables of
 * literal byte strings run through small helpers, and the last one mutates encoded frames at
 * random. The decoder carries state from one feed to the next: a frame may arrive in pieces, and a
 * failure is permanent. Every case therefore starts with a decoder of its own, and the tests read
 * its counters only after the feeding is done.
 */
#include "core/stomp/stomp_decoder.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <vector>

namespace corvela {
namespace {

// A chunk of 0 or less feeds everything in one call, a positive one feeds pieces of that size. The
// results of feed() are dropped here, so a caller that cares about refusal passes its own decoder
// in used and asks failed() afterwards.
QList<StompFrame> decodeAll(const QByteArray &bytes, qsizetype chunk = 0, StompDecoder *used = nullptr) {
    StompDecoder local;
    StompDecoder &decoder = used ? *used : local;
    QList<StompFrame> frames;
    if (chunk <= 0) {
        decoder.feed(bytes, frames);
    } else {
        // The last piece is cut to what is left: 10 bytes in chunks of 7 go in as 7 and 3. Without
        // qMin, sliced() would be asked for bytes past the end.
        for (qsizetype i = 0; i < bytes.size(); i += chunk) decoder.feed(QByteArrayView(bytes).sliced(i, qMin(chunk, bytes.size() - i)), frames);
    }
    return frames;
}

// The literal's bytes, NULs included, without the terminating one.
template <size_t N>
QByteArray wire(const char (&text)[N]) {
    // The explicit length matters, because QByteArray built from a bare pointer stops at the first
    // NUL and frames end in one. For "a\0b" N is 4 and the result holds 3 bytes.
    return QByteArray(text, qsizetype(N - 1));
}

StompFrame frame(QByteArray command, StompHeaders headers, QByteArray body = {}) {
    return StompFrame{std::move(command), std::move(headers), std::move(body)};
}

// Each row is checked in both directions. The CONNECT row has a colon inside a value that must
// stay as it is, while in the SEND row the name a:b goes out as a\cb and the line break in the
// value as the four characters \r\n.
TEST(StompCodec, FramesOnTheWire) {
    struct Case {
        const char *what;
        StompFrame frame;
        QByteArray wire;
    };
    const std::vector<Case> cases{
        {"connect keeps its headers unescaped",
         frame("CONNECT", {{"Authorization", "Bearer a.b:c"}, {"accept-version", "1.0,1.1,1.2"}, {"heart-beat", "10000,0"}}),
         wire("CONNECT\nAuthorization:Bearer a.b:c\naccept-version:1.0,1.1,1.2\nheart-beat:10000,0\n\n\0")},
        {"subscribe", frame("SUBSCRIBE", {{"destination", "/user/queue/notifications"}, {"id", "sub-0"}}),
         wire("SUBSCRIBE\ndestination:/user/queue/notifications\nid:sub-0\n\n\0")},
        {"other frames escape colon, backslash and line breaks",
         frame("SEND", {{"a:b", "x\\y\r\nz"}}, "body"),
         wire("SEND\na\\cb:x\\\\y\\r\\nz\n\nbody\0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.frame.encode(), c.wire);
        const QList<StompFrame> back = decodeAll(c.wire);
        // An assertion, not an expectation, since back[0] below needs the element to exist.
        ASSERT_EQ(back.size(), 1);
        EXPECT_EQ(back[0], c.frame);
    }
}

TEST(StompCodec, ReadsWhatTheProtocolAllows) {
    struct Case {
        const char *what;
        QByteArray wire;
        QList<StompFrame> frames;
        // Counts line ends outside frames, with CRLF as one. The first row has two before RECEIPT,
        // two between the frames and one after ERROR, which makes 5.
        qint64 heartbeats;
    };
    const std::vector<Case> cases{
        {"heart-beats before, between and after frames, LF and CRLF",
         wire("\n\r\nRECEIPT\nreceipt-id:d-0\n\n\0\n\nERROR\n\n\0\r\n"),
         {frame("RECEIPT", {{"receipt-id", "d-0"}}), frame("ERROR", {})}, 5},
        {"CRLF line ends", wire("MESSAGE\r\nid:1\r\n\r\n{}\0"), {frame("MESSAGE", {{"id", "1"}}, "{}")}, 0},
        {"a repeated header keeps both, the first one counts",
         wire("MESSAGE\nk:1\nk:2\n\n\0"), {frame("MESSAGE", {{"k", "1"}, {"k", "2"}})}, 0},
        {"content-length lets the body hold NUL",
         wire("MESSAGE\ncontent-length:3\n\na\0b\0"), {frame("MESSAGE", {{"content-length", "3"}}, wire("a\0b"))}, 0},
        {"connected values stay as sent", wire("CONNECTED\nserver:x\\y\n\n\0"),
         {frame("CONNECTED", {{"server", "x\\y"}})}, 0},
        {"an empty value", wire("MESSAGE\nk:\n\n\0"), {frame("MESSAGE", {{"k", ""}})}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // One byte at a time splits every CRLF, escape and header across two feeds, so the decoder
        // has to remember where it stood. The result may not depend on the cut.
        for (qsizetype chunk : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(7)}) {
            StompDecoder decoder;
            EXPECT_EQ(decodeAll(c.wire, chunk, &decoder), c.frames) << "chunk " << chunk;
            EXPECT_EQ(decoder.heartbeats(), c.heartbeats);
            EXPECT_FALSE(decoder.failed());
            // Each input ends with a complete frame or a heart-beat, so nothing may be left
            // waiting.
            EXPECT_EQ(decoder.buffered(), 0);
        }
    }
}

TEST(StompCodec, RefusesWhatBreaksTheProtocol) {
    struct Case {
        const char *what;
        QByteArray wire;
    };
    // Each row breaks one rule in an otherwise complete input. In the content-length:1 row the
    // byte after "a" has to be the closing NUL but is "b"; in the row cut short, the backslash is
    // the last character of its line.
    const std::vector<Case> cases{
        {"unknown command", wire("HELLO\n\n\0")},
        {"header without a colon", wire("MESSAGE\nnocolon\n\n\0")},
        {"header without a name", wire("MESSAGE\n:v\n\n\0")},
        {"undefined escape", wire("MESSAGE\nk:a\\tb\n\n\0")},
        {"escape cut short", wire("MESSAGE\nk:a\\\n\n\0")},
        {"content-length not a number", wire("MESSAGE\ncontent-length:x\n\n\0")},
        {"body longer than its content-length", wire("MESSAGE\ncontent-length:1\n\nab\0")},
        {"carriage return alone between frames", wire("\rMESSAGE\n\n\0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StompDecoder decoder;
        QList<StompFrame> frames;
        EXPECT_FALSE(decoder.feed(c.wire, frames));
        EXPECT_TRUE(frames.isEmpty());
        EXPECT_TRUE(decoder.failed());
        // A failed decoder takes nothing more.
        EXPECT_FALSE(decoder.feed(wire("MESSAGE\n\n\0"), frames));
        EXPECT_TRUE(frames.isEmpty());
        // A refused stream must not keep its bytes, nor collect those fed after the failure.
        EXPECT_EQ(decoder.buffered(), 0);
    }
}

TEST(StompCodec, BoundsTheFrameSize) {
    const qsizetype bound = 1024;
    {
        SCOPED_TRACE("a body without content-length that never ends");
        StompDecoder decoder(bound);
        QList<StompFrame> frames;
        decoder.feed(QByteArray("MESSAGE\n\n"), frames);
        // The head takes 9 bytes, so the eleventh piece of 100 brings the total to 1109 and past
        // 1024. The loop's own limit keeps the test finite should the decoder never fail.
        for (int i = 0; i < 100 && !decoder.failed(); ++i) decoder.feed(QByteArray(100, 'x'), frames);
        EXPECT_TRUE(decoder.failed());
        EXPECT_LE(decoder.buffered(), bound);
    }
    {
        SCOPED_TRACE("a head that never ends");
        StompDecoder decoder(bound);
        QList<StompFrame> frames;
        for (int i = 0; i < 100 && !decoder.failed(); ++i) decoder.feed(QByteArray("MESSAGE\nk:v\n"), frames);
        EXPECT_TRUE(decoder.failed());
    }
    {
        SCOPED_TRACE("a content-length beyond the bound fails at once");
        StompDecoder decoder(bound);
        QList<StompFrame> frames;
        // 5000 is over 1024, and the refusal has to come from the head alone, as no byte of the
        // body has been sent.
        EXPECT_FALSE(decoder.feed(QByteArray("MESSAGE\ncontent-length:5000\n\n"), frames));
    }
    {
        SCOPED_TRACE("a frame of exactly the bound passes");
        const QByteArray head("MESSAGE\n\n");
        // 9 bytes of head, 1014 of body and the closing NUL make 1024, so the bound covers the
        // whole frame and not just its body.
        const QByteArray wire = head + QByteArray(bound - head.size() - 1, 'b') + QByteArray(1, '\0');
        ASSERT_EQ(wire.size(), bound);
        StompDecoder decoder(bound);
        EXPECT_EQ(decodeAll(wire, 100, &decoder).size(), 1);
        EXPECT_FALSE(decoder.failed());
        // With the bound one byte lower the same bytes must fail, which pins the limit as
        // inclusive.
        StompDecoder smaller(bound - 1);
        EXPECT_TRUE(decodeAll(wire, 100, &smaller).isEmpty());
        EXPECT_TRUE(smaller.failed());
    }
}

TEST(StompCodec, BoundsTheHeaderCount) {
    const auto withHeaders = [](int count) {
        QByteArray wire("MESSAGE\n");
        // Three bytes is the shortest header there can be, a one-letter name with an empty value.
        // That packs the most headers into the fewest bytes: 200,000 of them take 600,000 bytes.
        for (int i = 0; i < count; ++i) wire += "k:\n";
        return wire + QByteArray("\n{}", 3) + QByteArray(1, '\0');
    };
    struct Case {
        const char *what;
        int headers;
        bool accepted;
    };
    const Case cases[] = {
        {"exactly the bound", StompDecoder::kMaxHeaders, true},
        {"one more", StompDecoder::kMaxHeaders + 1, false},
        {"a 600 KB head of empty headers", 200'000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray wire = withHeaders(c.headers);
        // Keeps the cases honest: a refusal below must come from the number of headers, not from
        // the size of the frame.
        ASSERT_LT(wire.size(), StompDecoder::kDefaultMaxFrameSize) << "within the size bound";
        for (qsizetype chunk : {qsizetype(0), qsizetype(1000)}) {
            StompDecoder decoder;
            const QList<StompFrame> frames = decodeAll(wire, chunk, &decoder);
            EXPECT_EQ(decoder.failed(), !c.accepted) << "chunk " << chunk;
            EXPECT_EQ(frames.size(), c.accepted ? 1 : 0) << "chunk " << chunk;
            if (c.accepted) {
                EXPECT_EQ(frames[0].headers.size(), c.headers);
            }
        }
    }
}

// Mutated frames in random pieces: the decoder must never crash, never hold more than
// the bound plus one slice, and a stream it accepts must decode the same however it is cut.
TEST(StompCodec, FuzzedStreamsNeitherCrashNorGrow) {
    // The seeds mix escaped and unescaped headers, bodies with and without a content-length, and
    // bare heart-beats. The JSON body is 23 characters and a line feed, which matches its
    // content-length of 24.
    const QList<QByteArray> seeds{
        StompFrame{"CONNECTED", {{"version", "1.2"}, {"heart-beat", "0,20"}}, {}}.encode(),
        StompFrame{"MESSAGE",
                   {{"destination", "/user/queue/notifications"}, {"subscription", "sub-0"}, {"content-length", "24"}},
                   R"({"id":"n1","title":"t"})" "\n"}.encode(),
        StompFrame{"MESSAGE", {{"k\\:", "v\r\n"}}, "plain"}.encode(),
        StompFrame{"RECEIPT", {{"receipt-id", "disconnect-0"}}, {}}.encode(),
        StompFrame{"ERROR", {{"message", "bad"}}, "details"}.encode(),
        QByteArray("\n\r\n"),
    };
    const qsizetype bound = 4096;
    // The fixed seed gives the same inputs on every run, so the n printed by a failure leads back
    // to the same input.
    QRandomGenerator rng(0x5707);
    const int kInputs = 8000;
    int accepted = 0;
    for (int n = 0; n < kInputs; ++n) {
        QByteArray input;
        const int parts = 1 + int(rng.bounded(6));
        for (int p = 0; p < parts; ++p) input += seeds[rng.bounded(int(seeds.size()))];
        const int edits = int(rng.bounded(5));
        // A removal can leave the input empty, and then there is no position left to pick for the
        // next edit.
        for (int e = 0; e < edits && !input.isEmpty(); ++e) {
            const int at = int(rng.bounded(int(input.size())));
            switch (rng.bounded(5)) {
            case 0: input[at] = char(rng.bounded(256)); break;
            case 1: input.remove(at, 1 + int(rng.bounded(8))); break;
            // Inserts one to four copies of a byte that means something to the parser. The index
            // stays below 6, which covers the listed characters, the leading NUL among them, but
            // not the literal's own terminator.
            case 2: input.insert(at, QByteArray(1 + int(rng.bounded(4)), "\0\n\r:\\c"[rng.bounded(6)])); break;
            case 3: input.insert(at, input.mid(int(rng.bounded(int(input.size()))), int(rng.bounded(64)))); break;
            // One run adds at most 2499 bytes, so two in the same frame can push it over the bound
            // of 4096.
            case 4: input.insert(at, QByteArray(int(rng.bounded(2500)), 'z')); break;
            }
        }
        StompDecoder whole(bound);
        QList<StompFrame> all;
        const bool ok = whole.feed(input, all);
        EXPECT_LE(whole.buffered(), bound + StompDecoder::kSlice);

        StompDecoder pieces(bound);
        QList<StompFrame> cut;
        for (qsizetype i = 0; i < input.size();) {
            const qsizetype len = qMin<qsizetype>(1 + rng.bounded(40), input.size() - i);
            pieces.feed(QByteArrayView(input).sliced(i, len), cut);
            ASSERT_LE(pieces.buffered(), bound + StompDecoder::kSlice);
            i += len;
        }
        // A refused input is checked only for what it buffered. For an accepted one the pieces
        // must give exactly the frames of the single feed.
        if (ok) {
            ++accepted;
            ASSERT_FALSE(pieces.failed()) << n;
            ASSERT_EQ(cut, all) << n;
            for (const StompFrame &f : all) {
                // What was read encodes into something that reads back the same.
                QList<StompFrame> again;
                // Escaping can turn one byte into two, so the doubled bound keeps the size limit
                // from deciding this check.
                StompDecoder check(bound * 2);
                check.feed(f.encode(), again);
                // Frames whose headers are not escaped, and frames that bring a content-length of
                // their own, are encoded and fed but not compared.
                if (f.command != "CONNECT" && f.command != "CONNECTED" && !f.value("content-length")) {
                    ASSERT_EQ(again.size(), 1) << n;
                    EXPECT_EQ(again[0], f) << n;
                }
            }
        }
    }
    // Mutations must not make every input unreadable, or the loop tests little.
    EXPECT_GT(accepted, kInputs / 10);
}

} // namespace
} // namespace corvela
