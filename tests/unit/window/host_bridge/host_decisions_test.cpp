// What the host does with the page's requests to leave the page. The error
// numbers and names are Chromium's, as the front-end words its reports from
// them.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "bridge_messages.h"
#include "window/host_bridge/host_decisions.h"

namespace {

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

}  // namespace
