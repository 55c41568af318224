// The stream a devtools reply's body is handed to WebKit in.
#pragma once

#include <cstddef>

#include <gio/gio.h>

// The most a read gives. WebKit passes each read of a reply on to the web
// process as one message, and it reads 8 KiB at a time. A message of up to
// 4096 bytes travels inline on the socket; a larger one costs a shared-memory
// segment created, mapped and unmapped on both sides, which is most of the
// cost of moving the front-end's 5 MB. The rest leaves room for the message's
// own fields (under 128 bytes in WebKitGTK 2.50).
inline constexpr std::size_t reply_stream_piece = 4096 - 256;

// A stream over constant bytes, which it reads in place and never frees:
// never more than reply_stream_piece bytes a read.
GInputStream* reply_stream_new(const void* bytes, std::size_t size);
