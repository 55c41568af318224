/*
 * Checks and reads JSON by recursive descent over one text. scan_json and read_json each start a
 * Reader and call read_value, which hands arrays and objects to read_nested and comes back for
 * their contents. A step that fails fills the Reader's error and returns false, and its callers
 * pass that straight up. With an output tree the values are stored; without one they are checked
 * and dropped, except that the elements of a top-level array go to the caller's callback. Strings
 * are first taken as views of the raw text, and json_string_value decodes them where the content
 * is needed.
 */
#include "json/json_reader.h"

#include "base/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

// The reading steps follow serde_json's deserializer one for one: which byte
// has been consumed when a step refuses decides the reported column, and the
// number conversion repeats its arithmetic so that the same texts overflow.

namespace {

// Where the text ends decides which of the EOF descriptions is given: "[1" ends inside a list,
// while "[1," ends where a value was due.
constexpr const char* eof_in_list = "EOF while parsing a list";
constexpr const char* eof_in_object = "EOF while parsing an object";
constexpr const char* eof_in_string = "EOF while parsing a string";
constexpr const char* eof_in_value = "EOF while parsing a value";
constexpr const char* expected_colon = "expected `:`";
constexpr const char* expected_list_comma_or_end = "expected `,` or `]`";
constexpr const char* expected_object_comma_or_end = "expected `,` or `}`";
constexpr const char* expected_ident = "expected ident";
constexpr const char* expected_value = "expected value";
constexpr const char* invalid_escape = "invalid escape";
constexpr const char* invalid_number = "invalid number";
constexpr const char* number_out_of_range = "number out of range";
constexpr const char* invalid_code_point = "invalid unicode code point";
constexpr const char* control_character =
    "control character (\\u0000-\\u001F) found while parsing a string";
constexpr const char* key_not_string = "key must be a string";
constexpr const char* lone_surrogate = "lone leading surrogate in hex escape";
constexpr const char* hex_escape_ended = "unexpected end of hex escape";
constexpr const char* trailing_comma = "trailing comma";
constexpr const char* trailing_characters = "trailing characters";
constexpr const char* recursion_limit = "recursion limit exceeded";

// Opening the 128th nested array or object is refused.
constexpr int nesting_budget = 128;

// Outside 0 to 255, the values peek gives for real bytes, so neither a NUL nor a 0xFF in the text
// is taken for its end.
constexpr int end_of_text = -1;

// Exact decimal literals: the compiler rounds each one correctly, which the
// overflow decisions below depend on.
constexpr double powers_of_ten[] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23,
    1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35,
    1e36, 1e37, 1e38, 1e39, 1e40, 1e41, 1e42, 1e43, 1e44, 1e45, 1e46, 1e47,
    1e48, 1e49, 1e50, 1e51, 1e52, 1e53, 1e54, 1e55, 1e56, 1e57, 1e58, 1e59,
    1e60, 1e61, 1e62, 1e63, 1e64, 1e65, 1e66, 1e67, 1e68, 1e69, 1e70, 1e71,
    1e72, 1e73, 1e74, 1e75, 1e76, 1e77, 1e78, 1e79, 1e80, 1e81, 1e82, 1e83,
    1e84, 1e85, 1e86, 1e87, 1e88, 1e89, 1e90, 1e91, 1e92, 1e93, 1e94, 1e95,
    1e96, 1e97, 1e98, 1e99, 1e100, 1e101, 1e102, 1e103, 1e104, 1e105, 1e106, 1e107,
    1e108, 1e109, 1e110, 1e111, 1e112, 1e113, 1e114, 1e115, 1e116, 1e117, 1e118, 1e119,
    1e120, 1e121, 1e122, 1e123, 1e124, 1e125, 1e126, 1e127, 1e128, 1e129, 1e130, 1e131,
    1e132, 1e133, 1e134, 1e135, 1e136, 1e137, 1e138, 1e139, 1e140, 1e141, 1e142, 1e143,
    1e144, 1e145, 1e146, 1e147, 1e148, 1e149, 1e150, 1e151, 1e152, 1e153, 1e154, 1e155,
    1e156, 1e157, 1e158, 1e159, 1e160, 1e161, 1e162, 1e163, 1e164, 1e165, 1e166, 1e167,
    1e168, 1e169, 1e170, 1e171, 1e172, 1e173, 1e174, 1e175, 1e176, 1e177, 1e178, 1e179,
    1e180, 1e181, 1e182, 1e183, 1e184, 1e185, 1e186, 1e187, 1e188, 1e189, 1e190, 1e191,
    1e192, 1e193, 1e194, 1e195, 1e196, 1e197, 1e198, 1e199, 1e200, 1e201, 1e202, 1e203,
    1e204, 1e205, 1e206, 1e207, 1e208, 1e209, 1e210, 1e211, 1e212, 1e213, 1e214, 1e215,
    1e216, 1e217, 1e218, 1e219, 1e220, 1e221, 1e222, 1e223, 1e224, 1e225, 1e226, 1e227,
    1e228, 1e229, 1e230, 1e231, 1e232, 1e233, 1e234, 1e235, 1e236, 1e237, 1e238, 1e239,
    1e240, 1e241, 1e242, 1e243, 1e244, 1e245, 1e246, 1e247, 1e248, 1e249, 1e250, 1e251,
    1e252, 1e253, 1e254, 1e255, 1e256, 1e257, 1e258, 1e259, 1e260, 1e261, 1e262, 1e263,
    1e264, 1e265, 1e266, 1e267, 1e268, 1e269, 1e270, 1e271, 1e272, 1e273, 1e274, 1e275,
    1e276, 1e277, 1e278, 1e279, 1e280, 1e281, 1e282, 1e283, 1e284, 1e285, 1e286, 1e287,
    1e288, 1e289, 1e290, 1e291, 1e292, 1e293, 1e294, 1e295, 1e296, 1e297, 1e298, 1e299,
    1e300, 1e301, 1e302, 1e303, 1e304, 1e305, 1e306, 1e307, 1e308,
};
// The last index of the table above; number_from_parts checks an exponent against it before
// indexing, so the two must change together.
constexpr int largest_power = 308;

// The whole state of one reading. The text, the names and the callback are borrowed, so they must
// outlive it. The index only moves forward, and no step goes on after a failure, so the first
// error is the one reported.
struct Reader {
    std::string_view text;
    std::size_t index = 0;  // bytes consumed so far
    int remaining_depth = nesting_budget;
    JsonError error;        // filled when a step returns false

    // What the caller wants; `on_element` is null once it wants no more.
    std::span<const std::string_view> member_names;
    const std::function<bool(const JsonElement&)>* on_element = nullptr;
    // In bytes, the longest of the names asked for; wanted_member uses it to skip long names
    // without decoding them.
    std::size_t longest_name = 0;
    JsonElement element;  // the top-level array's element being read, reused
};

JsonError error_at(std::string_view text, std::size_t end, const char* description) {
    JsonError error{description, 1, 0};
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++error.line;
            line_start = i + 1;
        }
    }
    error.column = end - line_start;
    return error;
}

// For a byte already consumed: the position ends with it.
bool fail(Reader& r, const char* description) {
    r.error = error_at(r.text, r.index, description);
    return false;
}

// For the byte looked at but not consumed: the position includes it.
bool fail_peeked(Reader& r, const char* description) {
    // At the end of the text there is no byte to include, so the position stays at the size.
    r.error = error_at(r.text, std::min(r.index + 1, r.text.size()), description);
    return false;
}

// The cast keeps bytes from 0x80 up positive; as a negative char, 0xFF would equal end_of_text.
int peek(const Reader& r) {
    return r.index < r.text.size() ? static_cast<unsigned char>(r.text[r.index]) : end_of_text;
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Returns the next byte without consuming it, or end_of_text, which also ends the loop. Calling it
// twice in a row is harmless, and read_element relies on that.
int skip_whitespace(Reader& r) {
    for (;;) {
        const int c = peek(r);
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return c;
        ++r.index;
    }
}

// ---- literals ----------------------------------------------------------

bool read_rest_of_literal(Reader& r, std::string_view rest) {
    // The wrong byte is consumed before it is refused, so the column includes it: "nxll" fails at
    // column 2. Bytes after a complete literal are left to the caller, which refuses "nullx" as
    // trailing characters.
    for (const char expected : rest) {
        if (r.index == r.text.size()) return fail(r, eof_in_value);
        if (r.text[r.index++] != expected) return fail(r, expected_ident);
    }
    return true;
}

// ---- numbers -------------------------------------------------------------

// Whether accumulating one more decimal digit would pass `limit`.
template <class T>
bool digit_overflows(T accumulated, T digit, T limit) {
    // Decides before multiplying, so nothing wraps. For the 64-bit limit 18446744073709551615, an
    // accumulated 1844674407370955161 still takes the digit 5 but not 6.
    return accumulated >= limit / 10 && (accumulated > limit / 10 || digit > limit % 10);
}

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
    // The sum of two 32-bit values fits in 64 bits. Clamping keeps its sign, so a huge exponent
    // stays huge and a tiny one stays tiny.
    const std::int64_t sum = std::int64_t{a} + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Wraps as serde_json's release build does; only reachable past 2^31 digits.
std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
    // Added as unsigned because overflow of a signed addition is undefined.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// significand * 10^exponent by one multiplication or division by an exact
// power of ten (in steps of 10^308 below the table); an infinite product is
// refused.
bool number_from_parts(Reader& r, bool positive, std::uint64_t significand, std::int32_t exponent,
                       double& out) {
    // Above 2^53 this conversion may already round; the power of ten below then rounds a second
    // time.
    double f = static_cast<double>(significand);
    for (;;) {
        if (exponent >= -largest_power && exponent <= largest_power) {
            const double power = powers_of_ten[exponent >= 0 ? exponent : -exponent];
            if (exponent >= 0) {
                f *= power;
                // Catches products that pass the largest double although the exponent is in the
                // table: 10e308 gives infinity here, while 1e309 is refused further down.
                if (std::isinf(f)) return fail(r, number_out_of_range);
            } else {
                f /= power;
            }
            break;
        }
        // Zero stays zero under any exponent, so 0e999 is accepted instead of being refused by the
        // next line. It also ends the loop once repeated division has reached zero.
        if (f == 0.0) break;
        if (exponent >= 0) return fail(r, number_out_of_range);
        // Here the exponent is below -308. For 1e-310 the first round gives 1e-308 with -2 left,
        // and the next divides by 100. A 64-bit significand reaches zero within a few rounds,
        // however low the exponent.
        f /= 1e308;
        exponent += largest_power;
    }
    // Negating at the end keeps the sign of zero, so "-0.0" reads as negative zero.
    out = positive ? f : -f;
    return true;
}

bool read_exponent(Reader& r, bool positive, std::uint64_t significand, std::int32_t starting_exponent,
                   double& out);

// A significand that no longer fits: the remaining digits are dropped.
bool read_fraction_overflow(Reader& r, bool positive, std::uint64_t significand, std::int32_t exponent,
                            double& out) {
    while (is_digit(peek(r))) ++r.index;
    // The exponent goes on unchanged: digits dropped after the point add precision but do not
    // shift the value, unlike those dropped by read_long_integer.
    const int c = peek(r);
    if (c == 'e' || c == 'E') return read_exponent(r, positive, significand, exponent, out);
    return number_from_parts(r, positive, significand, exponent, out);
}

// Digits after the point join the significand, and each lowers the exponent by one: 12.34 becomes
// 1234 with exponent -2. The exponent passed in is above zero only when read_long_integer has
// already dropped integer digits.
bool read_fraction(Reader& r, bool positive, std::uint64_t significand, std::int32_t exponent_before_point,
                   double& out) {
    ++r.index;  // '.'
    std::int32_t exponent_after_point = 0;
    while (is_digit(peek(r))) {
        const auto digit = static_cast<std::uint64_t>(peek(r) - '0');
        if (digit_overflows(significand, digit, std::numeric_limits<std::uint64_t>::max())) {
            // The digit that does not fit is still unread; read_fraction_overflow skips it with
            // the rest.
            return read_fraction_overflow(r, positive, significand,
                                          wrapping_add(exponent_before_point, exponent_after_point), out);
        }
        ++r.index;
        significand = significand * 10 + digit;
        exponent_after_point = wrapping_add(exponent_after_point, -1);
    }
    // Still zero means that no digit followed the point, which JSON does not allow: "1." ends too
    // early and "1.x" is an invalid number. The byte was only looked at, hence the peeked form.
    if (exponent_after_point == 0) {
        return fail_peeked(r, r.index < r.text.size() ? invalid_number : eof_in_value);
    }
    const std::int32_t exponent = wrapping_add(exponent_before_point, exponent_after_point);
    const int c = peek(r);
    if (c == 'e' || c == 'E') return read_exponent(r, positive, significand, exponent, out);
    return number_from_parts(r, positive, significand, exponent, out);
}

bool read_exponent(Reader& r, bool positive, std::uint64_t significand, std::int32_t starting_exponent,
                   double& out) {
    ++r.index;  // 'e' or 'E'
    bool positive_exponent = true;
    if (peek(r) == '+') {
        ++r.index;
    } else if (peek(r) == '-') {
        ++r.index;
        positive_exponent = false;
    }
    if (r.index == r.text.size()) return fail(r, eof_in_value);
    // Consumed before it is judged, so the error's column includes it: "1ex" fails at column 3. At
    // least one digit is needed, also after a sign.
    const int first = static_cast<unsigned char>(r.text[r.index++]);
    if (!is_digit(first)) return fail(r, invalid_number);
    std::int32_t exponent = first - '0';
    while (is_digit(peek(r))) {
        const std::int32_t digit = peek(r) - '0';
        ++r.index;
        // Checked before the multiplication, which would overflow a signed value: 2147483647 fits
        // and 2147483648 does not.
        if (digit_overflows(exponent, digit, std::numeric_limits<std::int32_t>::max())) {
            // An exponent this large gives zero or infinity.
            if (significand != 0 && positive_exponent) return fail(r, number_out_of_range);
            while (is_digit(peek(r))) ++r.index;
            // Reached for a negative exponent, or for a zero significand with any exponent. The
            // remaining digits had to be skipped first, or the caller would find them where a
            // comma, a bracket or the end is due.
            out = positive ? 0.0 : -0.0;
            return true;
        }
        exponent = exponent * 10 + digit;
    }
    // The exponent read is at least 0, so its negation cannot overflow. For 12.5e3 the starting
    // exponent -1 and 3 give 2, and 125 * 100 is 12500.
    const std::int32_t final_exponent = positive_exponent ? saturating_add(starting_exponent, exponent)
                                                          : saturating_add(starting_exponent, -exponent);
    return number_from_parts(r, positive, significand, final_exponent, out);
}

// An integer part too long for 64 bits: later digits only scale it.
bool read_long_integer(Reader& r, bool positive, std::uint64_t significand, double& out) {
    // Counts the digits dropped. For 18446744073709551616 the significand is the first 19 digits,
    // the last digit makes the exponent 1, and the value becomes 1844674407370955161 * 10.
    std::int32_t exponent = 0;
    for (;;) {
        const int c = peek(r);
        if (is_digit(c)) {
            ++r.index;
            exponent = wrapping_add(exponent, 1);
        } else if (c == '.') {
            return read_fraction(r, positive, significand, exponent, out);
        } else if (c == 'e' || c == 'E') {
            return read_exponent(r, positive, significand, exponent, out);
        } else {
            return number_from_parts(r, positive, significand, exponent, out);
        }
    }
}

// Without a fraction or an exponent the integer converts directly, with no power of ten involved.
// Negating after the conversion turns "-0" into negative zero, which an integer could not hold.
bool read_after_integer(Reader& r, bool positive, std::uint64_t significand, double& out) {
    const int c = peek(r);
    if (c == '.') return read_fraction(r, positive, significand, 0, out);
    if (c == 'e' || c == 'E') return read_exponent(r, positive, significand, 0, out);
    out = positive ? static_cast<double>(significand) : -static_cast<double>(significand);
    return true;
}

// Reads from the first digit; a leading '-' has been consumed already.
bool read_number(Reader& r, bool positive, double& out) {
    // Only a lone "-" at the end of the text gets here; without a sign, read_value has already
    // seen a digit.
    if (r.index == r.text.size()) return fail(r, eof_in_value);
    const int first = static_cast<unsigned char>(r.text[r.index++]);
    if (first == '0') {
        // A leading zero must stand alone: "01" is refused at column 2, while "0", "0.5" and "0e1"
        // go on.
        if (is_digit(peek(r))) return fail_peeked(r, invalid_number);
        return read_after_integer(r, positive, 0, out);
    }
    if (first < '1' || first > '9') return fail(r, invalid_number);
    std::uint64_t significand = static_cast<std::uint64_t>(first - '0');
    while (is_digit(peek(r))) {
        const auto digit = static_cast<std::uint64_t>(peek(r) - '0');
        if (digit_overflows(significand, digit, std::numeric_limits<std::uint64_t>::max())) {
            // Called before the digit is consumed, so that read_long_integer counts it in the
            // exponent; consuming it first would make the value ten times too small.
            return read_long_integer(r, positive, significand, out);
        }
        ++r.index;
        significand = significand * 10 + digit;
    }
    return read_after_integer(r, positive, significand, out);
}

// ---- strings -------------------------------------------------------------

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits after "\u"; all four are consumed before a bad one is reported.
bool read_hex4(Reader& r, std::uint32_t& out) {
    // The index is at most the size, so the subtraction cannot wrap. With fewer than four bytes
    // left the error stands at the end of the text, even if one of those bytes is a closing quote.
    if (r.text.size() - r.index < 4) {
        r.index = r.text.size();
        return fail(r, eof_in_string);
    }
    std::uint32_t value = 0;
    bool valid = true;
    for (int i = 0; i < 4; ++i) {
        const int digit = hex_digit_value(r.text[r.index + i]);
        if (digit < 0) valid = false;
        // The mask turns the -1 of a bad digit into 15, which keeps the arithmetic defined; the
        // value is then discarded because valid is false.
        value = (value << 4) | static_cast<std::uint32_t>(digit & 0xF);
    }
    r.index += 4;
    if (!valid) return fail(r, invalid_escape);
    out = value;
    return true;
}

bool read_unicode_escape(Reader& r) {
    std::uint32_t unit = 0;
    if (!read_hex4(r, unit)) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return fail(r, lone_surrogate);
    if (unit < 0xD800 || unit > 0xDBFF) return true;
    // A leading surrogate needs "\u" and a trailing surrogate right after it.
    for (const char expected : {'\\', 'u'}) {
        if (r.index == r.text.size()) return fail(r, eof_in_string);
        if (r.text[r.index++] != expected) return fail(r, hex_escape_ended);
    }
    std::uint32_t trailing = 0;
    if (!read_hex4(r, trailing)) return false;
    if (trailing < 0xDC00 || trailing > 0xDFFF) return fail(r, lone_surrogate);
    return true;
}

// The backslash has been consumed.
bool read_escape(Reader& r) {
    if (r.index == r.text.size()) return fail(r, eof_in_string);
    switch (r.text[r.index++]) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
            return true;
        case 'u':
            return read_unicode_escape(r);
        default:
            return fail(r, invalid_escape);
    }
}

// The opening quote has been consumed. Escapes only ever decode to whole
// characters, so the raw runs between them are checked one by one, and a bad
// one is reported once the string is complete, as when the whole decoded
// string is checked.
bool read_string(Reader& r, JsonStringText& out) {
    const std::size_t start = r.index;
    std::size_t run_start = r.index;
    bool valid = true;
    for (;;) {
        while (r.index < r.text.size()) {
            const auto c = static_cast<unsigned char>(r.text[r.index]);
            // Stops at a quote, a backslash or a control byte. Bytes from 0x80 up pass here and
            // are judged by the UTF-8 check of the run.
            if (c == '"' || c == '\\' || c < 0x20) break;
            ++r.index;
        }
        if (r.index == r.text.size()) return fail(r, eof_in_string);
        const char c = r.text[r.index];
        // Checks the run up to the stopping byte. After one bad run the later ones are not
        // checked, but reading continues, so a control character or a bad escape further on is
        // reported instead.
        if (valid) valid = is_valid_utf8(r.text.substr(run_start, r.index - run_start));
        ++r.index;
        if (c == '"') {
            if (!valid) return fail(r, invalid_code_point);
            // The index is already past the closing quote, hence the -1: for "ab" at the start of
            // the text, start is 1, the index is 4 and the length is 2. The view still holds its
            // escapes.
            out.escaped = r.text.substr(start, r.index - 1 - start);
            return true;
        }
        if (c != '\\') return fail(r, control_character);
        if (!read_escape(r)) return false;
        run_start = r.index;
    }
}

// ---- arrays, objects, values -----------------------------------------------

enum class Role {
    plain,    // nothing of it is selected
    top,      // the whole text: an array's elements go to the caller
    element,  // an element of the top-level array: an object's members are looked at
};

// `out`, when given, receives the value (read_json's tree); scan_json passes none.
bool read_value(Reader& r, Role role, JsonValue* out);

// An element of the top-level array, handed to the caller once read.
bool read_element(Reader& r) {
    // Noted from the first byte, before the element is read, and left unconsumed for read_value.
    r.element.is_object = skip_whitespace(r) == '{';
    // The element is reused, so its slots must be emptied each time; otherwise a member missing
    // here would show the previous element's text.
    r.element.members.assign(r.member_names.size(), std::nullopt);
    if (!read_value(r, Role::element, nullptr)) return false;
    // The element is complete, but the text after it is unchecked: a caller may have been given
    // elements of a text that scan_json then refuses. The views in it point into that text.
    if (!(*r.on_element)(r.element)) r.on_element = nullptr;
    return true;
}

// The '[' has been consumed.
bool read_array_items(Reader& r, bool elements_wanted, JsonValue* out) {
    bool first = true;
    for (;;) {
        int c = skip_whitespace(r);
        // Accepted before the first item or after one. A "]" straight after a comma is caught
        // below as a trailing comma.
        if (c == ']') {
            ++r.index;
            return true;
        }
        if (c == end_of_text) return fail_peeked(r, eof_in_list);
        if (first) {
            first = false;
        } else if (c == ',') {
            ++r.index;
            c = skip_whitespace(r);
            if (c == ']') return fail_peeked(r, trailing_comma);
            if (c == end_of_text) return fail_peeked(r, eof_in_value);
        } else {
            return fail_peeked(r, expected_list_comma_or_end);
        }
        // Once the callback wants no more, the remaining elements are still read as plain values,
        // so the whole text is checked either way.
        if (elements_wanted && r.on_element) {
            if (!read_element(r)) return false;
            continue;
        }
        // The pointer stays valid while the item is read, because nested values grow the item's
        // own containers and not this array.
        JsonValue* item = out ? &out->array.emplace_back() : nullptr;
        if (!read_value(r, Role::plain, item)) return false;
    }
}

// Which of the names asked for `name` is, if any.
std::optional<std::size_t> wanted_member(const Reader& r, JsonStringText name) {
    // Each decoded byte takes at most six bytes of text ("\u0041"): a longer
    // name cannot be one of those asked for, and is not decoded.
    if (name.escaped.size() > 6 * r.longest_name) return std::nullopt;
    // Filled only for a name with a backslash; other names are compared in place without a copy.
    // It must outlive the comparison, since decoded may point into it.
    std::string decoded_storage;
    std::string_view decoded = name.escaped;
    if (decoded.find('\\') != std::string_view::npos) {
        decoded_storage = json_string_value(name);
        decoded = decoded_storage;
    }
    // The first match wins, so if a name is asked for twice only its first slot is filled.
    for (std::size_t i = 0; i < r.member_names.size(); ++i) {
        if (r.member_names[i] == decoded) return i;
    }
    return std::nullopt;
}

// The '{' has been consumed. With `selected`, the members asked for are noted
// in the element being read; of a repeated name the last one counts.
bool read_object_members(Reader& r, bool selected, JsonValue* out) {
    bool first = true;
    for (;;) {
        int c = skip_whitespace(r);
        if (c == '}') {
            ++r.index;
            return true;
        }
        if (c == end_of_text) return fail_peeked(r, eof_in_object);
        if (first) {
            first = false;
        } else if (c == ',') {
            ++r.index;
            c = skip_whitespace(r);
        } else {
            return fail_peeked(r, expected_object_comma_or_end);
        }
        // A "}" before the first member was accepted above, so one seen here follows a comma.
        if (c == '}') return fail_peeked(r, trailing_comma);
        if (c == end_of_text) return fail_peeked(r, eof_in_value);
        if (c != '"') return fail_peeked(r, key_not_string);
        ++r.index;
        JsonStringText name;
        if (!read_string(r, name)) return false;
        JsonMember* member = nullptr;
        if (out) {
            // Repeated names are each kept, in order; json_member makes the last one count. The
            // pointer holds while the value is read, as nested members go into the value's own
            // list.
            member = &out->object.emplace_back();
            member->name = json_string_value(name);
        }
        const std::optional<std::size_t> wanted = selected ? wanted_member(r, name) : std::nullopt;

        c = skip_whitespace(r);
        if (c == end_of_text) return fail_peeked(r, eof_in_object);
        if (c != ':') return fail_peeked(r, expected_colon);
        ++r.index;
        if (!wanted) {
            if (!read_value(r, Role::plain, member ? &member->value : nullptr)) return false;
            continue;
        }
        std::optional<JsonStringText>& slot = r.element.members[*wanted];
        // Emptied before the value is read, so a later value that is no string removes an earlier
        // one: {"id":"a","id":1} leaves the slot empty.
        slot.reset();
        // A wanted string is read here because read_value without a tree drops its text. Other
        // kinds are checked and leave the slot empty.
        if (skip_whitespace(r) == '"') {
            ++r.index;
            JsonStringText value;
            if (!read_string(r, value)) return false;
            slot = value;
        } else if (!read_value(r, Role::plain, nullptr)) {
            return false;
        }
    }
}

// Recursion is bounded by the nesting budget, so the stack stays small.
bool read_nested(Reader& r, JsonKind kind, Role role, JsonValue* out) {
    // Checked before the bracket is consumed, so the peeked position includes it.
    if (--r.remaining_depth == 0) return fail_peeked(r, recursion_limit);
    ++r.index;  // '[' or '{'
    if (out) out->kind = kind;
    // The role is narrowed here: only the outermost array hands out elements, and only an object
    // that is such an element has members selected. A top-level object is checked but delivers
    // nothing.
    const bool ok = kind == JsonKind::array ? read_array_items(r, role == Role::top, out)
                                            : read_object_members(r, role == Role::element, out);
    // Given back on leaving, so the budget limits depth and not the number of arrays and objects:
    // "[[],[]]" uses two levels.
    ++r.remaining_depth;
    return ok;
}

// Reads one value with any whitespace before it; what follows is left to the caller. The kind may
// be set before the value proves valid, so the output is meaningful only when this returns true.
bool read_value(Reader& r, Role role, JsonValue* out) {
    const int c = skip_whitespace(r);
    // Numbers are converted even when nobody keeps them, so scan_json refuses an out-of-range
    // number just as read_json does.
    JsonValue ignored;  // what scan_json reads and does not keep
    JsonValue& value = out ? *out : ignored;
    JsonStringText string;
    switch (c) {
        case end_of_text:
            return fail_peeked(r, eof_in_value);
        case 'n':
            ++r.index;
            value.kind = JsonKind::null;
            return read_rest_of_literal(r, "ull");
        case 't':
            ++r.index;
            value.kind = JsonKind::boolean;
            value.boolean = true;
            return read_rest_of_literal(r, "rue");
        case 'f':
            ++r.index;
            value.kind = JsonKind::boolean;
            value.boolean = false;
            return read_rest_of_literal(r, "alse");
        case '-':
            ++r.index;
            value.kind = JsonKind::number;
            return read_number(r, false, value.number);
        case '"':
            ++r.index;
            if (!read_string(r, string)) return false;
            // Decoding allocates, so it is done only when a tree is being built; the check is
            // complete without it.
            if (out) {
                out->kind = JsonKind::string;
                out->string = json_string_value(string);
            }
            return true;
        case '[':
            return read_nested(r, JsonKind::array, role, out);
        case '{':
            return read_nested(r, JsonKind::object, role, out);
        default:
            if (is_digit(c)) {
                value.kind = JsonKind::number;
                return read_number(r, true, value.number);
            }
            return fail_peeked(r, expected_value);
    }
}

// Guesses from the first byte alone. scan_json returns the guess only after the text has been read
// successfully, when a digit or "-" is all that can be left for the default.
JsonKind kind_starting_with(int c) {
    switch (c) {
        case 'n': return JsonKind::null;
        case 't': case 'f': return JsonKind::boolean;
        case '"': return JsonKind::string;
        case '[': return JsonKind::array;
        case '{': return JsonKind::object;
        default: return JsonKind::number;
    }
}

// For digits that read_hex4 has already accepted; the length test only keeps a shorter text from
// being read past its end.
std::uint32_t hex4_value(std::string_view digits) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && i < digits.size(); ++i) {
        value = (value << 4) | static_cast<std::uint32_t>(hex_digit_value(digits[i]) & 0xF);
    }
    return value;
}

}  // namespace

// Expects text that read_string accepted and does not report errors. Copies the runs between
// backslashes whole and decodes each escape in between.
std::string json_string_value(JsonStringText text) {
    const std::string_view s = text.escaped;
    std::string out;
    // Enough for the whole result, since an escape is longer than what it decodes to: "\n" takes
    // two bytes for one, and a surrogate pair twelve for four.
    out.reserve(s.size());
    std::size_t at = 0;
    while (at < s.size()) {
        const std::size_t backslash = s.find('\\', at);
        if (backslash == std::string_view::npos || backslash + 1 >= s.size()) {
            out.append(s.substr(at));
            break;
        }
        out.append(s.substr(at, backslash - at));
        const char kind = s[backslash + 1];
        at = backslash + 2;
        switch (kind) {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t unit = hex4_value(s.substr(at));
                at += 4;
                // Checked: a leading surrogate has "\u" and its trailing one next.
                if (unit >= 0xD800 && unit <= 0xDBFF && at + 6 <= s.size()) {
                    unit = 0x10000 + (((unit - 0xD800) << 10) | (hex4_value(s.substr(at + 2)) - 0xDC00));
                    at += 6;
                }
                append_utf8(out, unit);
                break;
            }
            default: out += kind; break;  // '"', '\\', '/'
        }
    }
    return out;
}

std::string json_error_text(const JsonError& error) {
    return error.description + " at line " + std::to_string(error.line) + " column " +
           std::to_string(error.column);
}

std::variant<JsonKind, JsonError> scan_json(std::string_view text, const JsonSelection& selection) {
    Reader r;
    r.text = text;
    r.member_names = selection.member_names;
    // An empty callback stays null here, so the elements are then read as plain values. The
    // pointer refers to the caller's selection, which outlives this call.
    if (selection.on_element) r.on_element = &selection.on_element;
    for (std::string_view name : selection.member_names) r.longest_name = std::max(r.longest_name, name.size());
    // Taken before reading, while the first byte is still at hand; for an empty text the guess is
    // unused, as read_value fails.
    const JsonKind kind = kind_starting_with(skip_whitespace(r));
    if (!read_value(r, Role::top, nullptr)) return std::move(r.error);
    if (skip_whitespace(r) != end_of_text) {
        // Called for the error it fills in; its result is false and not needed.
        fail_peeked(r, trailing_characters);
        return std::move(r.error);
    }
    return kind;
}

// Needs no names or callback, so the role is plain throughout and the values go into the tree. On
// failure the partly built tree is dropped and only the error is returned.
std::variant<JsonValue, JsonError> read_json(std::string_view text) {
    Reader r;
    r.text = text;
    JsonValue value;
    if (!read_value(r, Role::plain, &value)) return std::move(r.error);
    if (skip_whitespace(r) != end_of_text) {
        fail_peeked(r, trailing_characters);
        return std::move(r.error);
    }
    return value;
}

// Like the two functions below, gives a pointer into the value passed in, valid while that value
// lives unchanged, and null when the kind differs.
const std::vector<JsonValue>* json_array(const JsonValue& value) {
    return value.kind == JsonKind::array ? &value.array : nullptr;
}

const JsonValue* json_member(const JsonValue& object, std::string_view name) {
    if (object.kind != JsonKind::object) return nullptr;
    // Searched from the back so that the last of a repeated name counts, as in scan_json:
    // {"a":1,"a":2} gives 2.
    for (auto it = object.object.rbegin(); it != object.object.rend(); ++it) {
        if (it->name == name) return &it->value;
    }
    return nullptr;
}

const std::string* json_string(const JsonValue& value) {
    return value.kind == JsonKind::string ? &value.string : nullptr;
}
