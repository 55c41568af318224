// The script text the host runs in the front-end's page: answers to the
// bridge's calls and the streamed text of a loaded resource. Both carriers run
// it as it is (WebKitGTK's evaluate_javascript, WebView2's ExecuteScript).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A JSON string literal for any bytes: invalid UTF-8 becomes U+FFFD, and
// U+2028 and U+2029 are escaped too, so the literal is also valid script.
std::string json_quote(std::string_view bytes);

// The shortest JSON number that reads back as `number` (null when it is not
// finite), whatever the process's locale.
std::string json_number(double number);

// Hands `value_json` (a JSON value) to the bridge as the answer to call `id`.
std::string page_answer_script(std::uint64_t id, std::string_view value_json);

// Tells the bridge the page's zoom factor (1 being none), which the
// front-end reads synchronously through zoomFactor().
std::string page_zoom_script(double factor);

// Writes `text` (UTF-8) into the front-end's resource stream `stream_id`.
std::string page_stream_script(std::int32_t stream_id, std::string_view text);

// The answer to loadNetworkResource: its outcome as the front-end's callback
// takes it. A status of 200 with net_error 0 is a success.
std::string network_outcome_json(int status_code, int net_error, std::string_view net_error_name,
                                 std::string_view message);

// The length of the longest prefix of `bytes` that does not end inside a
// UTF-8 sequence, for cutting a stream into chunks of whole characters.
std::size_t utf8_whole_prefix(std::string_view bytes);
