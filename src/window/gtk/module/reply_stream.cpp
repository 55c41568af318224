#include "window/gtk/module/reply_stream.h"

#include <algorithm>

namespace {

// GIO's memory stream, with only the read size bounded: its async and
// pollable reads go through the same read function.
struct ReplyStream {
    GMemoryInputStream parent;
};
struct ReplyStreamClass {
    GMemoryInputStreamClass parent_class;
};

G_DEFINE_TYPE(ReplyStream, reply_stream, G_TYPE_MEMORY_INPUT_STREAM)

gssize read_piece(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
    auto* parent_class = G_INPUT_STREAM_CLASS(reply_stream_parent_class);
    return parent_class->read_fn(stream, buffer, std::min<gsize>(count, reply_stream_piece), cancellable, error);
}

void reply_stream_class_init(ReplyStreamClass* klass) { G_INPUT_STREAM_CLASS(klass)->read_fn = read_piece; }

void reply_stream_init(ReplyStream*) {}

}  // namespace

GInputStream* reply_stream_new(const void* bytes, std::size_t size) {
    auto* stream = G_MEMORY_INPUT_STREAM(g_object_new(reply_stream_get_type(), nullptr));
    g_memory_input_stream_add_data(stream, bytes, static_cast<gssize>(size), nullptr);
    return G_INPUT_STREAM(stream);
}
