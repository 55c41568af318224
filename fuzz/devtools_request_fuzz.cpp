// Any text as the address of a devtools request: a 200 with a file of the
// table, referred to in place, or the not-found reply; never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/content_type.h"
#include "frontend/devtools_request.h"
#include "frontend/embedded_assets.h"
#include "frontend/web_view_response.h"

namespace {

void expect(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

std::string_view as_text(std::span<const unsigned char> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void count_call(void* context, const DevtoolsReply&) { ++*static_cast<int*>(context); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view uri(reinterpret_cast<const char*>(data), size);

    // The name is the default document or a part of the address, without a leading "/".
    const std::string_view name = devtools_asset_name(uri);
    expect(!name.empty() && name.front() != '/');
    expect(name == devtools_default_document ||
           (name.data() >= uri.data() && name.data() + name.size() <= uri.data() + uri.size()));

    const DevtoolsReply reply = answer_devtools_request(uri);
    expect(reply.headers[0].name == "content-type");
    const AssetEntry* entry = embedded_asset_table.lookup(name);
    if (reply.status == 200) {
        expect(entry != nullptr);
        expect(reply.body.data() == entry->data.data() && reply.body.size() == entry->data.size());
        expect(reply.headers[0].value == content_type_for(name));
    } else {
        expect(reply.status == 404 && entry == nullptr);
        expect(reply.headers[0].value == "text/plain; charset=utf-8");
        expect(as_text(reply.body) == "Not Found");
    }

    // What a web view is handed: exactly one header line.
    const WebViewResponse response = web_view_response_for(reply);
    expect(response.headers_text == "content-type: " + std::string(reply.headers[0].value) + "\n");

    // The responder is called once, with the same reply.
    int calls = 0;
    serve_devtools_request(nullptr, DevtoolsRequest{"GET", std::string(uri), {}, {}},
                           DevtoolsResponder{&calls, count_call});
    expect(calls == 1);

    // The raw bytes as a lookup name: none, or the record whose path is the
    // name with "\" read as "/".
    if (const AssetEntry* found = embedded_asset_table.lookup(uri)) {
        expect(found->path.size() == uri.size());
        for (std::size_t i = 0; i < uri.size(); ++i) {
            expect(found->path[i] == (uri[i] == '\\' ? '/' : uri[i]));
        }
    }
    return 0;
}
