// A strict JSON reader (RFC 8259). Refusals read exactly as serde_json words
// them, positions included: "{description} at line {line} column {column}".
// Two ways to read, with the same checks:
// - scan_json, for the inspector's target list: it checks the whole text but
//   builds no value of it. The program needs a few string members of a few
//   targets, and a tree of every value costs about 50 times the text (a reply
//   may hold 16 MiB); the caller names the members it wants and is handed
//   them, element by element of a top-level array, as views into the text.
// - read_json, for a small text needed whole (a message from the
//   front-end's page): the value as a tree.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum class JsonKind { null, boolean, number, string, array, object };

struct JsonMember;

// One parsed value; only the field that belongs to `kind` is meaningful.
struct JsonValue {
    JsonKind kind = JsonKind::null;
    bool boolean = false;
    double number = 0.0;             // integers beyond 2^53 are rounded
    std::string string;              // decoded, valid UTF-8
    std::vector<JsonValue> array;
    std::vector<JsonMember> object;  // in text order, duplicates kept
};

struct JsonMember {
    std::string name;
    JsonValue value;
};

// A string as it stands in the text, between its quotes and still escaped;
// the reader has checked it, so it always decodes.
struct JsonStringText {
    std::string_view escaped;
};

// The decoded string: escapes resolved, valid UTF-8.
std::string json_string_value(JsonStringText text);

// One element of a top-level array once it has been read: whether it is an
// object, and for each name asked for (same order) the value of the last
// member of that name when that value is a string; nothing when the element
// has no such member or the last one holds another kind of value. Names are
// compared after unescaping, case-sensitively.
struct JsonElement {
    bool is_object = false;
    std::vector<std::optional<JsonStringText>> members;
};

// What the caller wants of the text. `on_element` sees each element of a
// top-level array in order, as soon as it has been read, and answers whether
// it wants the next ones; the rest of the text is still checked. A refusal
// found later makes the whole text refused, so keep what it was handed only
// once the reader accepted.
struct JsonSelection {
    std::span<const std::string_view> member_names;
    std::function<bool(const JsonElement&)> on_element;
};

// Lines count from 1. The column counts the bytes of the line up to and
// including the byte where reading stopped; at the end of the text it is the
// length of the last line.
struct JsonError {
    std::string description;
    std::size_t line = 1;
    std::size_t column = 0;
};

// "{description} at line {line} column {column}"
std::string json_error_text(const JsonError& error);

// For both: the whole text must be one value with only space, tab, LF or CR
// around it. Arrays and objects nest at most 127 deep. Any byte sequence is
// safe to pass.

// Answers the kind of the value. Memory use does not grow with the text.
std::variant<JsonKind, JsonError> scan_json(std::string_view text, const JsonSelection& selection = {});

std::variant<JsonValue, JsonError> read_json(std::string_view text);

// Null when the value is not an array.
const std::vector<JsonValue>* json_array(const JsonValue& value);

// Null when the value is not an object or has no member of exactly that name;
// of duplicated names the last one counts.
const JsonValue* json_member(const JsonValue& object, std::string_view name);

// Null when the value is not a string.
const std::string* json_string(const JsonValue& value);
