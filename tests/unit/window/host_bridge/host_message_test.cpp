// The checking of the page's messages. The message form is the bridge's
// contract ({"id":N,"method":"name","args":[...]}); the methods and their
// arguments are those of the front-end's InspectorFrontendHost.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

#include "json/json_reader.h"
#include "window/host_bridge/host_message.h"
#include "bridge_messages.h"

namespace {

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

}  // namespace
