/*
 * Checks the HTTP exchange that fetches the target list: the request bytes, the body taken from a
 * finished reply, and the decision when a reply still being received is complete. For the latter,
 * scan_reply is called with the growing reply and keeps its progress in a ReplyScan, which
 * check_reply_size then uses to enforce the limits. Where no usable length is declared, only the
 * end of the stream completes the reply.
 */
#include <gtest/gtest.h>

#include "discovery/inspector_reply.h"

namespace {

// The address goes into the Host line as given. HTTP/1.0 with "Connection: close" asks for a reply
// that is not chunked and ends when the connection closes.
TEST(InspectorReply, RequestBytes) {
    EXPECT_EQ(target_list_request("/json", "127.0.0.1:9229"),
              "GET /json HTTP/1.0\r\nHost: 127.0.0.1:9229\r\nAccept: application/json\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(target_list_request("/json", "localhost:9229"),
              "GET /json HTTP/1.0\r\nHost: localhost:9229\r\nAccept: application/json\r\nConnection: close\r\n\r\n");
}

TEST(InspectorReply, Checks) {
    struct Case {
        const char* name;
        std::string reply;
        const char* body;   // null: refused
        const char* error;  // the only link when refused
    };
    // The status line passes if it contains "200" anywhere, so "500 Error 200" is accepted, but a
    // 200 in a later header does not help. Only CR LF CR LF separates head and body, and the first
    // one counts. UTF-8 is checked before the separator is looked for: a lone C3 byte is reported
    // as invalid UTF-8, not as a malformed response.
    const Case cases[] = {
        {"plain 200", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n[]", "[]", nullptr},
        {"empty body", "HTTP/1.0 200 OK\r\n\r\n", "", nullptr},
        {"separator again in body", "HTTP/1.0 200 OK\r\n\r\na\r\n\r\nb", "a\r\n\r\nb", nullptr},
        {"200 outside the status code", "HTTP/1.1 500 Error 200\r\n\r\nx", "x", nullptr},
        {"200 only in a header is not enough", "HTTP/1.1 404 Not Found\r\nX: 200\r\n\r\n", nullptr,
         "inspector returned non-200: HTTP/1.1 404 Not Found"},
        {"status line only, no headers", "200\r\n\r\nbody", "body", nullptr},
        {"head without line feed is its own status line", "HTTP/1.1 404 Not Found\r\n\r\n", nullptr,
         "inspector returned non-200: HTTP/1.1 404 Not Found"},
        {"empty head", "\r\n\r\n[]", nullptr, "inspector returned non-200: "},
        {"one carriage return removed", "HTTP/1.1 404 x\r\r\nA: b\r\n\r\n", nullptr,
         "inspector returned non-200: HTTP/1.1 404 x\r"},
        {"status line ends at bare LF", "HTTP/1.1 403 No\nA: 200\r\n\r\n", nullptr,
         "inspector returned non-200: HTTP/1.1 403 No"},
        {"bare LF lines", "HTTP/1.1 200 OK\nContent-Type: application/json\n\n[]", nullptr,
         "malformed HTTP response from inspector"},
        {"nothing received", "", nullptr, "malformed HTTP response from inspector"},
        {"invalid UTF-8 in body", "HTTP/1.1 200 OK\r\n\r\n[\"\xFF\"]", nullptr, "stream did not contain valid UTF-8"},
        {"invalid UTF-8 without separator", "\xC3", nullptr, "stream did not contain valid UTF-8"},
        {"UTF-8 body passes", "HTTP/1.1 200 OK\r\n\r\n\xE2\x80\x94", "\xE2\x80\x94", nullptr},
        {"NUL bytes are valid UTF-8", std::string("HTTP/1.1 200 OK\r\n\r\na\0b", 22), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        Result<std::string> body = body_from_reply(c.reply);
        if (c.error) {
            ASSERT_FALSE(body.ok()) << c.name;
            EXPECT_EQ(body.error().links, std::vector<std::string>{c.error}) << c.name;
        } else {
            ASSERT_TRUE(body.ok()) << c.name << ": " << body.error().links[0];
            // The row with the NUL byte has neither body nor error, because a C string cannot hold
            // its body; the check after the loop compares it.
            if (c.body) {
                EXPECT_EQ(body.value(), c.body) << c.name;
            }
        }
    }
    // The length 22 is 19 bytes of head and separator plus the three body bytes a, NUL and b.
    EXPECT_EQ(body_from_reply(std::string("HTTP/1.1 200 OK\r\n\r\na\0b", 22)).value(), std::string("a\0b", 3));
}

}  // namespace

namespace {

TEST(InspectorReply, DeclaredLength) {
    struct Case {
        const char* name;
        std::string received;
        // Length of the whole reply, with head and separator, not the header's value alone. In the
        // first row 85 bytes of head and separator plus 2 of body give 87.
        std::optional<std::size_t> length;
    };
    // The body need not have arrived: "same length twice" has 43 bytes and declares 1 more, so the
    // answer is 44. Lengths that contradict each other, or that do not parse as a number, count as
    // none.
    const Case cases[] = {
        {"node's reply", "HTTP/1.0 200 OK\r\nContent-Type: application/json; charset=UTF-8\r\nContent-Length: 2\r\n\r\n[]",
         87},
        {"head incomplete", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n", std::nullopt},
        {"no length: read to the end", "HTTP/1.0 200 OK\r\nA: b\r\n\r\n[]", std::nullopt},
        {"name in any case, spaces around value", "HTTP/1.0 200 OK\r\ncontent-LENGTH:\t 0 \r\n\r\n", 40},
        {"not a number", "HTTP/1.0 200 OK\r\nContent-Length: 1x\r\n\r\n", std::nullopt},
        {"negative", "HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\n", std::nullopt},
        {"empty value", "HTTP/1.0 200 OK\r\nContent-Length:\r\n\r\n", std::nullopt},
        {"absurdly long", "HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", std::nullopt},
        {"two different lengths", "HTTP/1.0 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", std::nullopt},
        {"same length twice", "H\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n", 44},
        {"in the status line it does not count", "Content-Length: 5\r\n\r\n", std::nullopt},
        {"in the body it does not count", "H\r\n\r\nContent-Length: 5\r\n\r\n", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(declared_reply_length(c.received), c.length) << c.name;
    }
}

}  // namespace

namespace {

// Feeds `reply` in pieces of the given sizes (the rest in the last) and
// answers where the scan said the reply ends, and after how many bytes.
struct ScanOutcome {
    std::optional<std::size_t> end;
    std::size_t fed = 0;
};

// Each call passes the whole reply received so far, not just the new piece, and the same
// ReplyScan, as a reader with a growing buffer would.
ScanOutcome scan_in_pieces(const std::string& reply, const std::vector<std::size_t>& pieces) {
    ReplyScan scan;
    std::size_t fed = 0;
    // The extra round after the last piece feeds what remains: pieces of 10 and 10 for a 40-byte
    // reply give prefixes of 10, 20 and 40 bytes.
    for (std::size_t i = 0; i <= pieces.size() && fed < reply.size(); ++i) {
        fed = i < pieces.size() ? std::min(reply.size(), fed + pieces[i]) : reply.size();
        // Stopping at the first answer makes the number of fed bytes show whether the end was
        // reported too early.
        if (std::optional<std::size_t> end = scan_reply(scan, std::string_view(reply).substr(0, fed))) return {end, fed};
    }
    return {std::nullopt, fed};
}

TEST(InspectorReply, ScanFindsTheHeadEndHoweverTheBytesAreSplit) {
    // 38 bytes of head and separator, then a 2-byte body.
    const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\n[]";
    ASSERT_EQ(reply.size(), 40u);
    // Together the first piece and the step put a piece border at every position, also inside the
    // four separator bytes, where a search of only the new bytes would miss the separator.
    for (std::size_t first = 1; first < reply.size(); ++first) {
        for (std::size_t step : {1u, 2u, 3u, 5u}) {
            std::vector<std::size_t> pieces{first};
            // More steps than needed; the feeding loop stops once the reply is used up.
            for (std::size_t i = 0; i < reply.size(); ++i) pieces.push_back(step);
            ScanOutcome outcome = scan_in_pieces(reply, pieces);
            EXPECT_EQ(outcome.end, 40u) << "first piece " << first << ", then " << step;
            EXPECT_EQ(outcome.fed, 40u) << "first piece " << first << ", then " << step << ": ended early";
        }
    }
}

TEST(InspectorReply, ScanWithoutUsableLengthWaitsForTheEnd) {
    struct Case {
        const char* name;
        std::string reply;
    };
    const Case cases[] = {
        {"no length", "HTTP/1.0 200 OK\r\n\r\n[]"},
        {"head never ends", "HTTP/1.0 200 OK\r\n" + std::string(100000, 'x') + "\r\n\r"},
        {"declared more than arrives", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n[]"},
        {"two different lengths", "HTTP/1.0 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n[]"},
        {"a length in the body does not count", "HTTP/1.0 200 OK\r\nA: b\r\n\r\n\r\n\r\nContent-Length: 0\r\n\r\n"},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {1u, 7u, 16384u}) {
            // As many pieces as the reply has bytes, so that even pieces of one byte reach its
            // end. For the long head this means about 100000 calls, which would be very slow if
            // each one searched from the start again.
            std::vector<std::size_t> pieces(c.reply.size(), piece);
            EXPECT_EQ(scan_in_pieces(c.reply, pieces).end, std::nullopt) << c.name << ", pieces of " << piece;
        }
    }
}

TEST(InspectorReply, ScanCutsBytesBeyondTheDeclaredLength) {
    // Head and separator take 38 bytes and the body 3, so the reply ends at 41 of 44 bytes. With
    // pieces of 10 the scan sees 40 bytes, one too few, and then all 44, and must still answer 41.
    const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\n[1]xyz";
    EXPECT_EQ(scan_in_pieces(reply, {reply.size()}).end, reply.size() - 3);
    EXPECT_EQ(scan_in_pieces(reply, {10, 10, 10, 10, 10}).end, reply.size() - 3);
}

}  // namespace

namespace {

// What a reply may hold: a body of 16 MiB, a head of 64 KiB; past either,
// reading stops with an error, also while the head has not ended yet.
TEST(InspectorReply, SizeLimits) {
    constexpr std::size_t mib16 = 16 * 1024 * 1024;
    const std::string status = "HTTP/1.0 200 OK\r\n";
    struct Case {
        const char* name;
        std::string received;
        const char* error;  // null: more may be read
    };
    // The body limit applies to bytes that have arrived, so a huge declared length alone is no
    // error. The head limit includes the status line but not the separator. An unended head of
    // 65536 bytes followed by CR LF CR passes because one more LF would end it exactly at the
    // limit; with one byte more it can no longer fit.
    const Case cases[] = {
        {"body at the limit", status + "\r\n" + std::string(mib16, '0'), nullptr},
        {"body past the limit", status + "\r\n" + std::string(mib16 + 1, '0'), "inspector reply body larger than 16 MiB"},
        {"a declared length past the limit, little arrived",
         status + "Content-Length: 999999999\r\n\r\n[]", nullptr},
        {"a declared length past the limit, and as much arrived",
         status + "Content-Length: 999999999\r\n\r\n" + std::string(mib16 + 1, '0'),
         "inspector reply body larger than 16 MiB"},
        {"head of 64 KiB", status + std::string(65536 - status.size(), 'x') + "\r\n\r\n", nullptr},
        {"head past 64 KiB", status + std::string(65537 - status.size(), 'x') + "\r\n\r\n",
         "malformed HTTP response from inspector"},
        {"unended head that may still end at 64 KiB", status + std::string(65536 - status.size(), 'x') + "\r\n\r",
         nullptr},
        {"unended head past 64 KiB", status + std::string(65537 - status.size(), 'x') + "\r\n\r",
         "malformed HTTP response from inspector"},
    };
    for (const Case& c : cases) {
        ReplyScan scan;
        // No row is complete by its declared length, so each one reaches the size check. The scan
        // has to run first, since the check relies on what it recorded about the head.
        EXPECT_EQ(scan_reply(scan, c.received), std::nullopt) << c.name;
        Result<void> checked = check_reply_size(scan, c.received.size());
        if (c.error) {
            ASSERT_FALSE(checked.ok()) << c.name;
            EXPECT_EQ(checked.error().links, std::vector<std::string>{c.error}) << c.name;
        } else {
            EXPECT_TRUE(checked.ok()) << c.name << ": " << checked.error().links[0];
        }
    }
}

// The body is the reply's own buffer: a reply of megabytes is not held twice.
TEST(InspectorReply, BodyIsTheReplyBuffer) {
    // A megabyte is far more than a string stores inside its own object, so the text lies in an
    // allocated buffer whose address can survive a move.
    std::string reply = "HTTP/1.0 200 OK\r\n\r\n" + std::string(1 << 20, '0');
    // Taken before the move, since the reply must not be relied on afterwards.
    const char* buffer = reply.data();
    Result<std::string> body = body_from_reply(std::move(reply));
    ASSERT_TRUE(body.ok());
    EXPECT_EQ(body.value().size(), 1u << 20);
    // The same start address, although the head came first, shows that the head was removed in
    // place and the body moved to the front of the buffer.
    EXPECT_EQ(body.value().data(), buffer);
}

}  // namespace
