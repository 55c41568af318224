// A strict JSON reader (RFC 8259) for the inspector's target list.
// Refusals read exactly as serde_json words them, positions included:
// "{description} at line {line} column {column}".
#pragma once

#include <cstddef>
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

// The whole text must be one value with only space, tab, LF or CR around it.
// Arrays and objects nest at most 127 deep. Any byte sequence is safe to pass.
std::variant<JsonValue, JsonError> read_json(std::string_view text);

// Null when the value is not an array.
const std::vector<JsonValue>* json_array(const JsonValue& value);

// Null when the value is not an object or has no member of exactly that name;
// of duplicated names the last one counts.
const JsonValue* json_member(const JsonValue& object, std::string_view name);

// Null when the value is not a string.
const std::string* json_string(const JsonValue& value);
