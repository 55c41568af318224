// The stream a reply's body reaches WebKit in: every byte arrives, in order,
// in reads that never exceed the piece size, by both ways WebKit may read it
// (it reads asynchronously, 8 KiB at a time).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/gtk/module/reply_stream.h"

namespace {

constexpr gsize webkit_read_size = 8192;

// The step of 7 alone would repeat every 26 bytes. Adding i / 251 shifts the pattern every 251
// bytes, so lost, repeated or swapped pieces are likely to show: byte 251 is 'q' where the plain
// pattern has 'p'.
std::string body_of(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return body;
}

// Empty, one byte, both sides of the piece boundary, a short last piece, and a body far larger
// than one read.
const std::size_t sizes[] = {0, 1, reply_stream_piece - 1, reply_stream_piece, reply_stream_piece + 1,
                             3 * reply_stream_piece + 17, 518 * 1024};

// The reads it took, and what they gave.
struct Reading {
    std::vector<gssize> lengths;
    std::string bytes;
    bool failed = false;
};

void expect_whole_in_pieces(const std::string& body, const Reading& reading) {
    EXPECT_FALSE(reading.failed);
    EXPECT_EQ(reading.bytes, body);
    // Rounds up: an empty body takes 0 reads, exactly one piece 1, one byte more 2, and three
    // pieces and 17 bytes 4. The count holds only while reply_stream_piece is no larger than the
    // 8192 bytes asked for per read.
    const std::size_t full_pieces = (body.size() + reply_stream_piece - 1) / reply_stream_piece;
    EXPECT_EQ(reading.lengths.size(), full_pieces) << "each read but the last gives a whole piece";
    for (gssize length : reading.lengths) {
        EXPECT_GT(length, 0);
        EXPECT_LE(static_cast<std::size_t>(length), reply_stream_piece);
    }
}

TEST(ReplyStream, BlockingReadsGiveEveryByteInPieces) {
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string body = body_of(size);
        GInputStream* stream = reply_stream_new(body.data(), body.size());
        Reading reading;
        std::vector<char> buffer(webkit_read_size);
        for (;;) {
            GError* error = nullptr;
            const gssize length = g_input_stream_read(stream, buffer.data(), buffer.size(), nullptr, &error);
            if (length < 0) {
                reading.failed = true;
                g_error_free(error);
                break;
            }
            // Zero is the end of the stream, not an error, and is not recorded; that is why each
            // recorded length must be above zero.
            if (length == 0) break;
            reading.lengths.push_back(length);
            reading.bytes.append(buffer.data(), static_cast<std::size_t>(length));
        }
        expect_whole_in_pieces(body, reading);
        g_object_unref(stream);
    }
}

// Carries one asynchronous reading from callback to callback. It must stay in place until the loop
// has quit, because the pending read writes into buffer and on_read gets a pointer to the whole.
struct AsyncReading {
    GInputStream* stream = nullptr;
    std::vector<char> buffer = std::vector<char>(webkit_read_size);
    Reading reading;
    GMainLoop* loop = nullptr;
};

void read_next(AsyncReading* state);

// Takes one finished read and starts the next, until the end or an error quits the loop.
void on_read(GObject*, GAsyncResult* result, gpointer data) {
    auto* state = static_cast<AsyncReading*>(data);
    GError* error = nullptr;
    const gssize length = g_input_stream_read_finish(state->stream, result, &error);
    if (length <= 0) {
        if (length < 0) {
            state->reading.failed = true;
            g_error_free(error);
        }
        g_main_loop_quit(state->loop);
        return;
    }
    state->reading.lengths.push_back(length);
    // The bytes are copied out before the next read starts, since that read fills the same buffer.
    state->reading.bytes.append(state->buffer.data(), static_cast<std::size_t>(length));
    read_next(state);
}

void read_next(AsyncReading* state) {
    g_input_stream_read_async(state->stream, state->buffer.data(), state->buffer.size(), G_PRIORITY_DEFAULT, nullptr,
                              on_read, state);
}

TEST(ReplyStream, AsynchronousReadsGiveEveryByteInPieces) {
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string body = body_of(size);
        GMainContext* context = g_main_context_new();
        // GIO delivers a read's callback to the context that is the thread's default when the read
        // starts. It must be pushed before the first read and be the one the loop runs, or the
        // loop would wait forever.
        g_main_context_push_thread_default(context);
        AsyncReading state;
        state.stream = reply_stream_new(body.data(), body.size());
        state.loop = g_main_loop_new(context, FALSE);
        read_next(&state);
        g_main_loop_run(state.loop);
        expect_whole_in_pieces(body, state.reading);
        g_main_loop_unref(state.loop);
        g_object_unref(state.stream);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }
}

}  // namespace
