// libFuzzer target: any byte sequence must end in a value or an error text,
// never in a crash, and a refusal must point inside the text. The two ways to
// read must agree: the scan refuses exactly what the tree refuses, with the
// same words and position, and hands over the very members the tree holds.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/utf8.h"
#include "json/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr std::array<std::string_view, 4> names = {"webSocketDebuggerUrl", "id", "title", "url"};
    // Each element handed over: its members decoded (nothing for none).
    std::vector<std::array<std::optional<std::string>, 4>> handed;
    const JsonSelection selection{names, [&](const JsonElement& element) {
        if (element.members.size() != names.size()) std::abort();
        auto& decoded = handed.emplace_back();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!element.members[i]) continue;
            const std::string_view escaped = element.members[i]->escaped;
            if (escaped.data() < text.data() || escaped.data() + escaped.size() > text.data() + text.size()) std::abort();
            decoded[i] = json_string_value(*element.members[i]);
            if (!is_valid_utf8(*decoded[i])) std::abort();
        }
        // Now and then no more elements are wanted, to reach both ways.
        return handed.size() % 7 != 0;
    }};
    const auto scan = scan_json(text, selection);
    const auto tree = read_json(text);
    if (scan.index() != tree.index()) std::abort();
    if (const auto* error = std::get_if<JsonError>(&tree)) {
        const JsonError& scanned = std::get<JsonError>(scan);
        if (scanned.description != error->description || scanned.line != error->line || scanned.column != error->column) {
            std::abort();
        }
        const std::string message = json_error_text(*error);
        // The position is a byte of the text, or its end.
        std::size_t lines = 1;
        for (const char c : text) lines += c == '\n';
        if (error->line < 1 || error->line > lines || error->column > size || message.empty()) std::abort();
        return 0;
    }
    const JsonValue& value = std::get<JsonValue>(tree);
    if (std::get<JsonKind>(scan) != value.kind) std::abort();
    const std::vector<JsonValue>* items = json_array(value);
    if (!items) {
        if (!handed.empty()) std::abort();
        return 0;
    }
    for (std::size_t e = 0; e < handed.size(); ++e) {
        if (e >= items->size()) std::abort();
        for (std::size_t i = 0; i < names.size(); ++i) {
            const JsonValue* member = json_member((*items)[e], names[i]);
            const std::string* expected = member ? json_string(*member) : nullptr;
            if (expected ? handed[e][i] != *expected : handed[e][i].has_value()) std::abort();
        }
    }
    return 0;
}
