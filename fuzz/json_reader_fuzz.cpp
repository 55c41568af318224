// libFuzzer target: any byte sequence must end in a value or an error text,
// never in a crash, and a refusal must point inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "discovery/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = read_json(text);
    if (const auto* error = std::get_if<JsonError>(&result)) {
        const std::string message = json_error_text(*error);
        // The position is a byte of the text, or its end.
        std::size_t lines = 1;
        for (const char c : text) lines += c == '\n';
        if (error->line < 1 || error->line > lines || error->column > size || message.empty()) std::abort();
        return 0;
    }
    const JsonValue& value = std::get<JsonValue>(result);
    if (const auto* items = json_array(value); items && !items->empty()) {
        if (const JsonValue* url = json_member(items->front(), "webSocketDebuggerUrl")) {
            if (const std::string* s = json_string(*url)) {
                volatile std::size_t sink = s->size();
                (void)sink;
            }
        }
    }
    return 0;
}
