// The host bridge's checking of the page's messages and its decisions. The
// message form is the bridge's contract ({"id":N,"method":"name","args":[...]});
// the methods and their arguments are those of the front-end's
// InspectorFrontendHost; the error numbers and names are Chromium's, as the
// front-end words its reports from them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

#include "json/json_reader.h"
#include "window/host_bridge/host_decisions.h"
#include "window/host_bridge/host_message.h"
#include "window/host_bridge/page_reply.h"
#include "window/host_bridge/page_scripts.h"

namespace {

constexpr const char* frontend = "devtools://localhost";

std::string message(const std::string& id, const std::string& method, const std::string& args) {
    return "{\"id\":" + id + ",\"method\":\"" + method + "\",\"args\":[" + args + "]}";
}

std::string quoted_run(char c, std::size_t count) { return "\"" + std::string(count, c) + "\""; }

TEST(HostMessage, BadMessagesAreDroppedWithTheirReason) {
    struct Case {
        const char* what;
        std::string sender;
        std::string frontend_origin;
        std::string text;
        HostMessageDrop expected;
    };
    const std::string nested = std::string(1000, '[') + std::string(1000, ']');
    const Case cases[] = {
        {"another origin", "http://evil.example", frontend, message("0", "copyText", "\"x\""),
         HostMessageDrop::other_origin},
        {"an origin that only begins like it", "devtools://localhost.evil", frontend,
         message("0", "copyText", "\"x\""), HostMessageDrop::other_origin},
        {"no sender origin", "", frontend, message("0", "copyText", "\"x\""), HostMessageDrop::other_origin},
        {"a front-end without an origin (data:)", "", "", message("0", "copyText", "\"x\""),
         HostMessageDrop::other_origin},
        {"unknown method", frontend, frontend, message("0", "showItemInFolder", "\"/etc\""),
         HostMessageDrop::unknown_method},
        {"method named like an object key", frontend, frontend, message("0", "__proto__", ""),
         HostMessageDrop::unknown_method},
        {"method in another case", frontend, frontend, message("0", "CopyText", "\"x\""),
         HostMessageDrop::unknown_method},
        {"empty method", frontend, frontend, message("0", "", ""), HostMessageDrop::unknown_method},
        {"a number for a string", frontend, frontend, message("0", "copyText", "42"),
         HostMessageDrop::wrong_arguments},
        {"null for a string", frontend, frontend, message("0", "openInNewTab", "null"),
         HostMessageDrop::wrong_arguments},
        {"a string for a flag", frontend, frontend, message("1", "save", "\"a.log\",\"true\""),
         HostMessageDrop::wrong_arguments},
        {"an argument missing", frontend, frontend, message("1", "save", "\"a.log\""),
         HostMessageDrop::wrong_arguments},
        {"an argument too many", frontend, frontend, message("0", "close", "\"a.log\",1"),
         HostMessageDrop::wrong_arguments},
        {"an object for the url", frontend, frontend, message("0", "close", "{\"toString\":1}"),
         HostMessageDrop::wrong_arguments},
        {"an argument to a zoom", frontend, frontend, message("0", "zoomIn", "1"), HostMessageDrop::wrong_arguments},
        {"save without an id to answer", frontend, frontend, message("0", "save", "\"a.log\",true"),
         HostMessageDrop::wrong_arguments},
        {"base64 that is not", frontend, frontend, message("0", "write", "\"a\",\"abc\",true"),
         HostMessageDrop::wrong_arguments},
        {"base64 padded inside", frontend, frontend, message("0", "write", "\"a\",\"AA==AAAA\",true"),
         HostMessageDrop::wrong_arguments},
        {"stream id not whole", frontend, frontend, message("2", "loadNetworkResource", "\"file:///a\",\"\",1.5"),
         HostMessageDrop::wrong_arguments},
        {"stream id zero", frontend, frontend, message("2", "loadNetworkResource", "\"file:///a\",\"\",0"),
         HostMessageDrop::wrong_arguments},
        {"stream id beyond 32 bits", frontend, frontend,
         message("2", "loadNetworkResource", "\"file:///a\",\"\",2147483648"), HostMessageDrop::wrong_arguments},
        {"stream id as text", frontend, frontend, message("2", "loadNetworkResource", "\"file:///a\",\"\",\"7\""),
         HostMessageDrop::wrong_arguments},
        {"negative id", frontend, frontend, message("-1", "copyText", "\"x\""), HostMessageDrop::not_json},
        {"fractional id", frontend, frontend, message("1.5", "copyText", "\"x\""), HostMessageDrop::not_json},
        {"id beyond 2^53", frontend, frontend, message("9007199254740993", "copyText", "\"x\""),
         HostMessageDrop::not_json},
        {"id as text", frontend, frontend, message("\"1\"", "copyText", "\"x\""), HostMessageDrop::not_json},
        {"args not an array", frontend, frontend, R"({"id":0,"method":"copyText","args":"x"})",
         HostMessageDrop::not_json},
        {"args missing", frontend, frontend, R"({"id":0,"method":"copyText"})", HostMessageDrop::not_json},
        {"a fourth member", frontend, frontend, R"({"id":0,"method":"copyText","args":["x"],"more":1})",
         HostMessageDrop::not_json},
        {"an array", frontend, frontend, R"([0,"copyText",["x"]])", HostMessageDrop::not_json},
        {"empty text", frontend, frontend, "", HostMessageDrop::not_json},
        {"cut short", frontend, frontend, R"({"id":0,"method":"copyText","args":["x")", HostMessageDrop::not_json},
        {"bytes after the object", frontend, frontend, message("0", "copyText", "\"x\"") + "x",
         HostMessageDrop::not_json},
        {"invalid UTF-8", frontend, frontend, message("0", "copyText", "\"\xff\xfe\""), HostMessageDrop::not_json},
        {"a lone surrogate", frontend, frontend, message("0", "copyText", "\"\\ud800\""),
         HostMessageDrop::not_json},
        {"nesting a thousand deep", frontend, frontend, message("0", "copyText", nested),
         HostMessageDrop::not_json},
        {"clipboard text beyond its limit", frontend, frontend,
         message("0", "copyText", quoted_run('x', host_copy_text_max_bytes + 1)), HostMessageDrop::too_large},
        {"a url beyond its limit", frontend, frontend,
         message("0", "openInNewTab", quoted_run('x', host_url_max_bytes + 1)), HostMessageDrop::too_large},
        {"a piece beyond its limit", frontend, frontend,
         message("0", "write", "\"a.log\"," + quoted_run('x', host_piece_max_bytes + 1) + ",false"),
         HostMessageDrop::too_large},
        {"a key report without whether the page left it", frontend, frontend,
         message("0", "windowKey", "\"w\",\"KeyW\",true,false,false,false"), HostMessageDrop::wrong_arguments},
        {"a key report with a number for a modifier", frontend, frontend,
         message("0", "windowKey", "\"w\",\"KeyW\",1,false,false,false,true"), HostMessageDrop::wrong_arguments},
        {"a key report with null for the key", frontend, frontend,
         message("0", "windowKey", "null,\"KeyW\",true,false,false,false,true"), HostMessageDrop::wrong_arguments},
        {"a key name beyond its limit", frontend, frontend,
         message("0", "windowKey", quoted_run('w', host_key_name_max_bytes + 1) + ",\"KeyW\",true,false,false,false,true"),
         HostMessageDrop::too_large},
        {"a key report from another origin", "http://evil.example", frontend,
         message("0", "windowKey", "\"w\",\"KeyW\",true,false,false,false,true"), HostMessageDrop::other_origin},
        {"the zoom factor asked without an id to answer", frontend, frontend, message("0", "zoomFactor", ""),
         HostMessageDrop::wrong_arguments},
        {"the zoom factor asked with an argument", frontend, frontend, message("3", "zoomFactor", "1"),
         HostMessageDrop::wrong_arguments},
        {"a message beyond its limit", frontend, frontend,
         message("0", "copyText", "\"x\"") + std::string(host_message_max_bytes, ' '), HostMessageDrop::too_large},
    };
    for (const Case& c : cases) {
        const auto result = read_host_message(c.sender, c.frontend_origin, c.text);
        ASSERT_EQ(result.index(), 1u) << c.what;
        EXPECT_EQ(std::get<1>(result), c.expected) << c.what;
    }
}

HostMessage taken(const std::string& text) {
    auto result = read_host_message(frontend, frontend, text);
    EXPECT_EQ(result.index(), 0u) << text;
    if (result.index() != 0) return {};
    return std::get<0>(std::move(result));
}

TEST(HostMessage, GoodMessagesAreDecoded) {
    {
        const HostMessage m = taken(message("7", "save", "\"console-1700000000000.log\",true"));
        EXPECT_EQ(m.id, 7u);
        const auto* call = std::get_if<SaveCall>(&m.call);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->url, "console-1700000000000.log");
        EXPECT_TRUE(call->force_save_as);
    }
    {
        const HostMessage m = taken(message("0", "write", "\"a.log\",\"h\\u00e9llo\\n\",false"));
        const auto* call = std::get_if<WriteCall>(&m.call);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->url, "a.log");
        EXPECT_EQ(call->bytes, "h\xC3\xA9llo\n");
    }
    {
        const struct {
            const char* base64;
            std::string bytes;
        } pieces[] = {{"AAEC/w==", std::string("\x00\x01\x02\xff", 4)},
                      {"+/+/", "\xfb\xff\xbf"},
                      {"YQ==", "a"},
                      {"YWI=", "ab"},
                      {"", ""}};
        for (const auto& piece : pieces) {
            const HostMessage m = taken(message("9007199254740991", "write",
                                                std::string("\"a.bin\",\"") + piece.base64 + "\",true"));
            EXPECT_EQ(m.id, 9007199254740991u);
            const auto* call = std::get_if<WriteCall>(&m.call);
            ASSERT_NE(call, nullptr) << piece.base64;
            EXPECT_EQ(call->bytes, piece.bytes) << piece.base64;
        }
    }
    {
        const HostMessage m = taken(message("0", "copyTextPiece", "\"{\\\"a\\\": 1\",true"));
        const auto* call = std::get_if<CopyTextCall>(&m.call);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->text, "{\"a\": 1");
        EXPECT_TRUE(call->piece);
        EXPECT_TRUE(call->more);
        EXPECT_EQ(std::get<HostMessageDrop>(read_host_message(frontend, frontend, message("0", "copyTextPiece", "\"x\""))),
                  HostMessageDrop::wrong_arguments);
    }
    {
        const HostMessage m = taken(message("0", "close", "\"a.log\""));
        const auto* call = std::get_if<CloseCall>(&m.call);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->url, "a.log");
    }
    {
        const std::string text = "{\n  \"a\": 1\n}";
        const auto m = taken(message("0", "copyText", "\"{\\n  \\\"a\\\": 1\\n}\""));
        const auto* call = std::get_if<CopyTextCall>(&m.call);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->text, text);
    }
    {
        const auto m = taken(message("0", "copyText", quoted_run('x', host_copy_text_max_bytes)));
        const auto* call = std::get_if<CopyTextCall>(&m.call);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->text.size(), host_copy_text_max_bytes);
    }
    {
        const auto m = taken(message("0", "openInNewTab", "\"https://developer.chrome.com/docs/devtools\""));
        const auto* call = std::get_if<OpenInNewTabCall>(&m.call);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->url, "https://developer.chrome.com/docs/devtools");
    }
    {
        const auto m = taken(message("12", "loadNetworkResource", "\"file:///tmp/app.js.map\",\"\",2147483647"));
        EXPECT_EQ(m.id, 12u);
        const auto* call = std::get_if<LoadNetworkResourceCall>(&m.call);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->url, "file:///tmp/app.js.map");
        EXPECT_EQ(call->headers, "");
        EXPECT_EQ(call->stream_id, 2147483647);
    }
    {
        const struct {
            const char* method;
            ZoomChange change;
        } zooms[] = {{"zoomIn", ZoomChange::in}, {"zoomOut", ZoomChange::out}, {"resetZoom", ZoomChange::reset}};
        for (const auto& zoom : zooms) {
            const auto m = taken(message("0", zoom.method, ""));
            const auto* call = std::get_if<ZoomCall>(&m.call);
            ASSERT_NE(call, nullptr) << zoom.method;
            EXPECT_EQ(call->change, zoom.change) << zoom.method;
        }
    }
    {
        const auto m = taken(message("4", "zoomFactor", ""));
        EXPECT_EQ(m.id, 4u);
        EXPECT_TRUE(std::holds_alternative<ZoomFactorCall>(m.call));
    }
    {
        const auto m = taken(message("0", "windowKey", "\"\u043a\",\"KeyR\",true,true,false,false,true"));
        const auto* call = std::get_if<WindowKeyCall>(&m.call);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->key, "\xD0\xBA");
        EXPECT_EQ(call->code, "KeyR");
        EXPECT_TRUE(call->ctrl);
        EXPECT_TRUE(call->shift);
        EXPECT_FALSE(call->alt);
        EXPECT_FALSE(call->meta);
        EXPECT_TRUE(call->left_by_page);
    }
    // Space around the object and members in another order are still one message.
    EXPECT_TRUE(std::holds_alternative<CopyTextCall>(
        taken(" {\"args\":[\"x\"],\"method\":\"copyText\",\"id\":0}\n").call));
}

TEST(HostMessage, PageOrigin) {
    const struct {
        const char* address;
        const char* origin;
    } cases[] = {
        {"devtools://localhost/js_app.html?ws=127.0.0.1:9229/x&v8only=true", "devtools://localhost"},
        {"http://devtools.localhost/js_app.html?ws=h:1/t", "http://devtools.localhost"},
        {"HTTP://Example.COM:80/x", "http://example.com"},
        {"https://example.com:443", "https://example.com"},
        {"https://example.com:8443/", "https://example.com:8443"},
        {"http://127.0.0.1:8000/inspector.html", "http://127.0.0.1:8000"},
        {"http://[::1]:9229/json", "http://[::1]:9229"},
        {"http://user:pass@host/", "http://host"},
        {"data:text/html,<p>x", ""},
        {"about:blank", ""},
        {"file:///tmp/x.html", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(page_origin(c.address), c.origin) << c.address;
}

// A window that sees its keys only through the page gets each press twice:
// before the page's handlers and once the page left it. Chromium's DevTools
// window zooms before the page and reloads or closes only on what the page
// left, so each press acts once, at the report of its moment; Ctrl+Q quits
// only where the desktop's convention has it.
TEST(HostDecisions, ReportedKeysActOnceAtTheirMoment) {
    using A = WindowKeyAction;
    struct Case {
        const char* what;
        const char* args;  // key, code, ctrl, shift, alt, meta, left by the page
        A on_windows;      // QuitKey::absent
        A with_ctrl_q;
    };
    const Case cases[] = {
        {"Ctrl+= before the page", R"("=","Equal",true,false,false,false,false)", A::zoom_in, A::zoom_in},
        {"Ctrl+= left by the page", R"("=","Equal",true,false,false,false,true)", A::none, A::none},
        {"Ctrl+keypad - before the page", R"("-","NumpadSubtract",true,false,false,false,false)", A::zoom_out,
         A::zoom_out},
        {"Ctrl+0 before the page", R"("0","Digit0",true,false,false,false,false)", A::reset_zoom, A::reset_zoom},
        {"F5 before the page", R"("F5","F5",false,false,false,false,false)", A::none, A::none},
        {"F5 left by the page", R"("F5","F5",false,false,false,false,true)", A::reload, A::reload},
        {"Ctrl+R on a Cyrillic layout, left", R"("к","KeyR",true,false,false,false,true)", A::reload, A::reload},
        {"Ctrl+Shift+R left", R"("R","KeyR",true,true,false,false,true)", A::reload, A::reload},
        {"Ctrl+W before the page", R"("w","KeyW",true,false,false,false,false)", A::none, A::none},
        {"Ctrl+W left by the page", R"("w","KeyW",true,false,false,false,true)", A::close, A::close},
        {"Ctrl+Q left by the page", R"("q","KeyQ",true,false,false,false,true)", A::none, A::close},
        {"Ctrl+C left by the page", R"("c","KeyC",true,false,false,false,true)", A::none, A::none},
        {"Ctrl+C before the page", R"("c","KeyC",true,false,false,false,false)", A::none, A::none},
        {"Alt+F5 left by the page", R"("F5","F5",false,false,true,false,true)", A::none, A::none},
        {"AltGr+0 (Ctrl+Alt) before the page", R"("}","Digit0",true,false,true,false,false)", A::none, A::none},
        {"Ctrl+Meta+W left by the page", R"("w","KeyW",true,false,false,true,true)", A::none, A::none},
        {"an empty key", R"("","",true,false,false,false,true)", A::none, A::none},
    };
    for (const Case& c : cases) {
        const HostMessage m = taken(message("0", "windowKey", c.args));
        const auto* call = std::get_if<WindowKeyCall>(&m.call);
        ASSERT_NE(call, nullptr) << c.what;
        EXPECT_EQ(reported_key_action(*call, QuitKey::absent), c.on_windows) << c.what;
        EXPECT_EQ(reported_key_action(*call, QuitKey::ctrl_q), c.with_ctrl_q) << c.what;
    }
}

TEST(HostDecisions, OnlyWebLinksGoToTheBrowser) {
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://developer.chrome.com/docs/devtools/javascript/source-maps", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a?b=c#d", true},
        {"https://[::1]:8080/", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"devtools://localhost/js_app.html", false},
        {"mailto:someone@example.com", false},
        {"ftp://example.com/x", false},
        {"data:text/html,x", false},
        {"https://", false},
        {"https:///path", false},
        {"https:example.com", false},
        {"https://example.com/a b", false},
        {" https://example.com", false},
        {"https://example.com/\n", false},
        {"https://example.com/--new-window", true},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(open_in_browser_allowed(c.url), c.opens) << c.url;
}

TEST(HostDecisions, WhereANetworkResourceComesFrom) {
    const struct {
        const char* url;
        const char* local_path;  // null when not a local file
        bool web;
        int net_error;  // for a refusal
    } cases[] = {
        {"file:///tmp/app.js.map", "/tmp/app.js.map", false, 0},
        {"file://localhost/tmp/a%20b.js.map", "/tmp/a b.js.map", false, 0},
        {"FILE://LOCALHOST/tmp/x.map", "/tmp/x.map", false, 0},
        {"file:///tmp/app.js.map?v=1#top", "/tmp/app.js.map", false, 0},
        {"file:///C:/work/app.js.map", "C:/work/app.js.map", false, 0},
        {"file:///tmp/%E2%82%AC.map", "/tmp/\xE2\x82\xAC.map", false, 0},
        {"file://server/share/app.js.map", nullptr, false, -20},
        // Another machine or a device through the path, in every spelling Windows takes.
        {"file:////server/share/x", nullptr, false, -20},
        {"file://///server/share/x", nullptr, false, -20},
        {"file:///%5Cserver/share/x", nullptr, false, -20},
        {"file:///%5C%5Cserver%5Cshare%5Cx", nullptr, false, -20},
        {"file:///%5c%2Fserver/x", nullptr, false, -20},
        {"file:///%2F%2Fserver/x", nullptr, false, -20},
        {"file://%5C%5Cserver/x", nullptr, false, -20},
        {"file:///%5C%5C%3F%5CC:%5Cx.map", nullptr, false, -20},
        {"file:///%5C%5C.%5Cpipe%5Cx", nullptr, false, -20},
        {"file:///C:%5C%5Cserver", "C:\\\\server", false, 0},
        {"file:///proc/self/environ", nullptr, false, -10},
        {"file:///proc", nullptr, false, -10},
        {"file:///sys/kernel/x", nullptr, false, -10},
        {"file:///dev/zero", nullptr, false, -10},
        {"file:///C:/work/CON", nullptr, false, -10},
        {"file:///C:/work/nul.map", nullptr, false, -10},
        {"file:///C:/work/com1.js.map", nullptr, false, -10},
        {"file:///C:/work/LPT9", nullptr, false, -10},
        {"file:///C:/work/conout$", nullptr, false, -10},
        {"file:///tmp/procfile.map", "/tmp/procfile.map", false, 0},
        {"file:///processes/a.map", "/processes/a.map", false, 0},
        {"file:///tmp/console.map", "/tmp/console.map", false, 0},
        {"file:///tmp/com10.map", "/tmp/com10.map", false, 0},
        {"file://127.0.0.1/tmp/app.js.map", nullptr, false, -20},
        {"file:///tmp/a%00b.map", nullptr, false, -300},
        {"file:relative.map", nullptr, false, -300},
        {"https://cdn.example.com/app.js.map", nullptr, true, 0},
        {"http://127.0.0.1:8080/app.js.map", nullptr, true, 0},
        {"https:///app.js.map", nullptr, false, -300},
        {"ftp://example.com/app.js.map", nullptr, false, -301},
        {"devtools://localhost/core/sdk/sdk.js", nullptr, false, -301},
        {"javascript:1", nullptr, false, -301},
        {"", nullptr, false, -301},
    };
    for (const auto& c : cases) {
        const ResourceSource source = resource_source(c.url);
        if (c.local_path) {
            const auto* file = std::get_if<LocalFileResource>(&source);
            ASSERT_NE(file, nullptr) << c.url;
            EXPECT_EQ(file->path, c.local_path) << c.url;
        } else if (c.web) {
            const auto* web = std::get_if<WebResource>(&source);
            ASSERT_NE(web, nullptr) << c.url;
            EXPECT_EQ(web->url, c.url);
        } else {
            const auto* refused = std::get_if<RefusedResource>(&source);
            ASSERT_NE(refused, nullptr) << c.url;
            EXPECT_EQ(refused->net_error, c.net_error) << c.url;
        }
    }
    // The front-end's own words for a remote file path.
    const auto remote = std::get<RefusedResource>(resource_source("file://server/x.map"));
    EXPECT_EQ(remote.net_error_name, "net::ERR_BLOCKED_BY_CLIENT");
    EXPECT_EQ(remote.message, "Loading from a remote file path is prohibited for security reasons.");
}

TEST(HostDecisions, SuggestedFileName) {
    const struct {
        std::string url;
        std::string name;
    } cases[] = {
        {"console-1700000000000.log", "console-1700000000000.log"},
        {"Heap-20240101T120000.heapsnapshot", "Heap-20240101T120000.heapsnapshot"},
        {"CPU-20240101T120000.cpuprofile", "CPU-20240101T120000.cpuprofile"},
        {"file:///home/user/app.ts", "app.ts"},
        {"http://example.com/dir/a%20b.js?q=1#x", "a b.js"},
        {"node:internal/main/run_main_module", "run_main_module"},
        {"file:///tmp/%2F..%2Fetc%2Fpasswd", "_.._etc_passwd"},
        {"a\\b\\c.txt", "c.txt"},
        {"..hidden", "hidden"},
        {"name. . ", "name"},
        {"https://example.com/", "download"},
        {"...", "download"},
        {"", "download"},
        {"tab\there<>|*\".log", "tab_here_____.log"},
        {"%FF.log", "\xEF\xBF\xBD.log"},
        {std::string(300, 'a') + ".log", std::string(255, 'a')},
        {std::string(254, 'a') + "\xE2\x82\xAC", std::string(254, 'a')},
    };
    for (const auto& c : cases) EXPECT_EQ(suggested_file_name(c.url), c.name) << c.url;
}

TEST(PageReply, QuotedTextReadsBackAsItsValidUtf8) {
    const struct {
        std::string bytes;
        std::string quoted;
        std::string read_back;
    } cases[] = {
        {"plain", "\"plain\"", "plain"},
        {"a\"b\\c", "\"a\\\"b\\\\c\"", "a\"b\\c"},
        {"line\nfeed\r\ttab", "\"line\\nfeed\\r\\ttab\"", "line\nfeed\r\ttab"},
        {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\"", std::string("\x00\x01\x1f\x7f", 4)},
        {"\xE2\x80\xA8\xE2\x80\xA9", "\"\\u2028\\u2029\"", "\xE2\x80\xA8\xE2\x80\xA9"},
        {"\xF0\x9F\x98\x80 \xE2\x82\xAC", "\"\xF0\x9F\x98\x80 \xE2\x82\xAC\"", "\xF0\x9F\x98\x80 \xE2\x82\xAC"},
        {"\xff", "\"\xEF\xBF\xBD\"", "\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        const std::string quoted = json_quote(c.bytes);
        EXPECT_EQ(quoted, c.quoted);
        auto parsed = read_json(quoted);
        ASSERT_EQ(parsed.index(), 0u) << quoted;
        EXPECT_EQ(std::get<0>(parsed).string, c.read_back);
    }
}

TEST(PageReply, ChunksEndOnWholeCharacters) {
    const struct {
        std::string bytes;
        std::size_t whole;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"ab\xC3", 2},
        {"ab\xC3\xA9", 4},
        {"\xE2\x82", 0},
        {"\xE2\x82\xAC", 3},
        {"a\xF0\x9F\x98", 1},
        {"a\xF0\x9F\x98\x80", 5},
        {"\x80\x80\x80\x80\x80", 5},  // not UTF-8 at all: cut nowhere, quoting replaces it
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_whole_prefix(c.bytes), c.whole) << c.bytes;
}

// The factor reaches the page as the same number: the front-end divides and
// multiplies sizes by it.
TEST(PageReply, ZoomFactorReadsBackExactly) {
    const std::string prefix = "globalThis.__tarnixHostBridge?.zoomed(";
    for (double factor : {1.0, 1.1, 1.25, 1 / 3.0, 2 / 3.0, 0.25, 5.0}) {
        const std::string script = page_zoom_script(factor);
        ASSERT_EQ(script.rfind(prefix, 0), 0u) << script;
        ASSERT_EQ(script.substr(script.size() - 2), ");") << script;
        const std::string number = script.substr(prefix.size(), script.size() - prefix.size() - 2);
        EXPECT_EQ(number.find_first_not_of("0123456789.e-"), std::string::npos) << script;
        auto parsed = read_json(number);
        ASSERT_EQ(parsed.index(), 0u) << script;
        EXPECT_EQ(std::get<0>(parsed).number, factor) << script;
    }
    EXPECT_EQ(page_zoom_script(1.1), prefix + "1.1);");
    // The answer to the page's question for its factor is that number as well.
    for (double factor : {1.0, 1.25, 1 / 3.0}) {
        auto parsed = read_json(json_number(factor));
        ASSERT_EQ(parsed.index(), 0u) << factor;
        EXPECT_EQ(std::get<0>(parsed).number, factor);
    }
    EXPECT_EQ(json_number(INFINITY), "null");
    EXPECT_EQ(json_number(NAN), "null");
}

TEST(PageReply, NetworkOutcome) {
    EXPECT_EQ(network_outcome_json(200, 0, "", ""), R"({"statusCode":200})");
    EXPECT_EQ(network_outcome_json(404, -6, "net::ERR_FILE_NOT_FOUND", ""),
              R"({"statusCode":404,"netError":-6,"netErrorName":"net::ERR_FILE_NOT_FOUND"})");
    EXPECT_EQ(network_outcome_json(400, -20, "net::ERR_BLOCKED_BY_CLIENT", "no \"remote\""),
              R"({"statusCode":400,"netError":-20,"netErrorName":"net::ERR_BLOCKED_BY_CLIENT",)"
              R"("messageOverride":"no \"remote\""})");
}

TEST(PageScripts, EmbeddedAndCallable) {
    EXPECT_NE(std::string(host_bridge_js).find("tarnix_host"), std::string::npos);
    const std::string call = reattach_target_call("devtools://localhost/js_app.html?ws=h:1/\"t\"");
    EXPECT_EQ(call.rfind("(async (address) => {", 0), 0u);
    EXPECT_NE(call.find("reattachMainTarget"), std::string::npos);
    EXPECT_NE(call.find(R"(})("devtools://localhost/js_app.html?ws=h:1/\"t\""))"), std::string::npos);
}

}  // namespace
