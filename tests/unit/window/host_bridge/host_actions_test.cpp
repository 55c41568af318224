// The host core both windows share, through a fake window: the files it
// keeps are a map, the page is the list of scripts run in it. What the page
// is answered is what Chromium's embedder answers the front-end's
// InspectorFrontendHost calls (a path or null for save, true or false for
// append, 404 and Chromium's net error for a load it refuses).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "window/host_bridge/host_actions.h"
#include "window/host_bridge/host_decisions.h"
#include "window/host_bridge/page_reply.h"

namespace {

// Records what the core asks of its window. The tests read the request and load numbers back from
// here, since they need them to answer a dialog or to feed a load.
struct FakeWindow {
    std::vector<std::string> page;                 // scripts run in the page, in order
    std::map<std::string, std::string> disk;       // path -> content
    std::vector<std::string> dialogs;              // suggested names of the Save dialogs shown
    std::vector<std::uint64_t> dialog_requests;
    std::vector<std::string> local_reads, web_loads, opened, copied;
    std::vector<std::uint64_t> load_numbers;
    std::vector<ZoomChange> zooms;
    int reloads = 0, closes = 0;
    bool disk_full = false;
};

// The lambdas hold w by reference, so the FakeWindow must outlive the core; the tests declare it
// first. With keys_through_page false, zoom_factor, reload and close stay unset, which stands for
// a window that handles its keys itself.
HostCore core_over(FakeWindow& w, bool keys_through_page = true) {
    HostCore core;
    HostPrimitives& host = core.primitives;
    host.run_in_page = [&w](const std::string& script) { w.page.push_back(script); };
    host.choose_save_path = [&w](std::uint64_t request, const std::string& name) {
        w.dialogs.push_back(name);
        w.dialog_requests.push_back(request);
    };
    // Indexing the map creates the entry, and clear() empties one that was there, so this both
    // creates and truncates. Paths with "/readonly/" in them play the folder that cannot be
    // written to.
    host.create_empty = [&w](const std::string& path) {
        if (path.find("/readonly/") != std::string::npos) return false;
        w.disk[path].clear();
        return true;
    };
    // Never creates a file: a path that create_empty has not made is refused, so a write the core
    // should have stopped cannot pass unseen.
    host.append = [&w](const std::string& path, std::string_view bytes) {
        const auto file = w.disk.find(path);
        if (file == w.disk.end() || w.disk_full) return false;
        file->second.append(bytes);
        return true;
    };
    host.copy_text = [&w](const std::string& text) { w.copied.push_back(text); };
    host.open_url = [&w](const std::string& url) { w.opened.push_back(url); };
    host.zoom = [&w](ZoomChange change) { w.zooms.push_back(change); };
    host.read_local_file = [&w](std::uint64_t load, const std::string& path) {
        w.local_reads.push_back(path);
        w.load_numbers.push_back(load);
    };
    host.start_web_load = [&w](std::uint64_t load, const std::string& url, const std::string&) {
        w.web_loads.push_back(url);
        w.load_numbers.push_back(load);
    };
    if (keys_through_page) {
        host.zoom_factor = [] { return 1.25; };
        host.reload = [&w] { ++w.reloads; };
        host.close = [&w] { ++w.closes; };
    }
    return core;
}

// The id is what the page's answer carries back; the tests use 0 for calls that expect none.
void send(HostCore& core, std::uint64_t id, HostCall call) { act_on_host_message(core, HostMessage{id, std::move(call)}); }

// Expected scripts come from page_answer_script itself, so these tests fix the id and the JSON of
// an answer, not the wording of the script.
std::string answered(std::uint64_t id, const std::string& json) { return page_answer_script(id, json); }

TEST(HostActions, SavingAFileAcrossItsCalls) {
    // One user's story per row: the calls the front-end makes and what is then
    // on disk and in the page.
    const std::string url = "file:///work/app.log";
    struct Step {
        const char* what;
        std::function<void(HostCore&, FakeWindow&)> act;
        std::function<void(const FakeWindow&)> expect;
    };
    // One window and one core serve all steps, so their order matters: each builds on the files,
    // dialogs and answers left by those before it, and the counts checked are running totals.
    FakeWindow w;
    HostCore core = core_over(w);
    const Step steps[] = {
        {"save new: the dialog offers the address's name",
         [&](HostCore& c, FakeWindow&) { send(c, 1, SaveCall{url, false}); },
         [&](const FakeWindow& f) {
             ASSERT_EQ(f.dialogs.size(), 1u);
             EXPECT_EQ(f.dialogs[0], "app.log");
             EXPECT_TRUE(f.page.empty()) << "answered before the user chose";
         }},
        {"the user chooses: the file exists, the page hears its path",
         [&](HostCore& c, FakeWindow& f) { save_path_chosen(c, f.dialog_requests[0], std::string("/home/u/app.log")); },
         [&](const FakeWindow& f) {
             EXPECT_EQ(f.disk.count("/home/u/app.log"), 1u);
             ASSERT_EQ(f.page.size(), 1u);
             EXPECT_EQ(f.page[0], answered(1, "\"/home/u/app.log\""));
         }},
        {"pieces are appended in order, each answered true",
         [&](HostCore& c, FakeWindow&) {
             send(c, 2, WriteCall{url, "first "});
             // Written like the piece before it, but with id 0, so the page grows by one script
             // for two writes.
             send(c, 0, WriteCall{url, "second"});
         },
         [&](const FakeWindow& f) {
             EXPECT_EQ(f.disk.at("/home/u/app.log"), "first second");
             ASSERT_EQ(f.page.size(), 2u) << "a piece without an id is not answered";
             EXPECT_EQ(f.page[1], answered(2, "true"));
         }},
        {"save again: no dialog, the same file emptied",
         [&](HostCore& c, FakeWindow&) { send(c, 3, SaveCall{url, false}); },
         [&](const FakeWindow& f) {
             // Still the one dialog from the first step: the core remembers the path chosen for
             // this address.
             EXPECT_EQ(f.dialogs.size(), 1u);
             EXPECT_EQ(f.disk.at("/home/u/app.log"), "");
             EXPECT_EQ(f.page.back(), answered(3, "\"/home/u/app.log\""));
         }},
        {"save as, forced: a dialog again, and a cancel answers null",
         [&](HostCore& c, FakeWindow& f) {
             send(c, 4, SaveCall{url, true});
             // The answer must carry the number given with the latest dialog; an empty path stands
             // for the user's cancel.
             save_path_chosen(c, f.dialog_requests.back(), std::nullopt);
         },
         [&](const FakeWindow& f) {
             EXPECT_EQ(f.dialogs.size(), 2u);
             EXPECT_EQ(f.page.back(), answered(4, "null"));
         }},
        {"after the cancel the address keeps its earlier file",
         [&](HostCore& c, FakeWindow&) { send(c, 5, WriteCall{url, "x"}); },
         [&](const FakeWindow& f) {
             // Just "x", because the save with id 3 had emptied the file and the cancelled one
             // left both file and path alone.
             EXPECT_EQ(f.disk.at("/home/u/app.log"), "x");
             EXPECT_EQ(f.page.back(), answered(5, "true"));
         }},
        {"append to an address never saved: false, nothing written",
         [&](HostCore& c, FakeWindow&) { send(c, 6, WriteCall{"file:///other.log", "y"}); },
         [&](const FakeWindow& f) {
             EXPECT_EQ(f.page.back(), answered(6, "false"));
             EXPECT_EQ(f.disk.size(), 1u);
         }},
        {"a chosen path that cannot be created answers null and is not kept",
         [&](HostCore& c, FakeWindow& f) {
             send(c, 7, SaveCall{"file:///b.log", false});
             save_path_chosen(c, f.dialog_requests.back(), std::string("/readonly/b.log"));
             // The path was chosen but could not be created, so the address has no file and this
             // write must fail.
             send(c, 8, WriteCall{"file:///b.log", "z"});
         },
         [&](const FakeWindow& f) {
             EXPECT_EQ(f.page[f.page.size() - 2], answered(7, "null"));
             EXPECT_EQ(f.page.back(), answered(8, "false"));
         }},
        {"a write the disk refuses answers false",
         [&](HostCore& c, FakeWindow& f) {
             // Stays set for the steps that follow, so a step added after this one cannot append
             // unless it resets the flag.
             f.disk_full = true;
             send(c, 9, WriteCall{url, "w"});
         },
         [&](const FakeWindow& f) { EXPECT_EQ(f.page.back(), answered(9, "false")); }},
        {"an answer for a dialog that was never asked for changes nothing",
         [&](HostCore& c, FakeWindow&) { save_path_chosen(c, 999, std::string("/home/u/x")); },
         [&](const FakeWindow& f) { EXPECT_EQ(f.disk.count("/home/u/x"), 0u); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(core, w);
        step.expect(w);
    }
}

TEST(HostActions, LoadsStreamWholeCharactersThenAnswer) {
    // Three bytes in UTF-8, so it can be cut after the first or the second.
    const std::string euro = "\xE2\x82\xAC";
    struct Case {
        const char* what;
        std::string url;
        std::vector<std::string> pieces;   // as the window's loader hands them
        std::optional<ResourceOutcome> end;
        std::vector<std::string> streamed; // what the page's stream gets
        std::string outcome;               // the answer's JSON
    };
    // Bytes of an unfinished character are held back until the next piece. "a\xE2\x82" streams
    // "a", then "\xAC" and "b" arrive and the whole character goes out with "b". At the end a
    // successful load writes what is still held, and a failed one drops it. The refused addresses
    // have no pieces and no end, so their answer must come from the call itself.
    const Case cases[] = {
        {"a character cut between two reads is written whole", "file:///tmp/a.map",
         {"a" + euro.substr(0, 2), euro.substr(2) + "b"}, resource_succeeded(), {"a", euro + "b"},
         network_outcome_json(200, 0, "", "")},
        {"a character cut at the very end is still written", "http://127.0.0.1:1/a.map", {"a\xE2\x82"},
         resource_succeeded(), {"a", "\xE2\x82"}, network_outcome_json(200, 0, "", "")},
        {"a failed load answers its error and leaves the cut bytes out", "http://127.0.0.1:1/a.map", {"ok\xE2"},
         resource_failed(-7, "net::ERR_TIMED_OUT"), {"ok"}, network_outcome_json(404, -7, "net::ERR_TIMED_OUT", "")},
        {"another host's file is refused before anything is read", "file://server/share/a.map", {}, std::nullopt, {},
         network_outcome_json(404, -20, "net::ERR_BLOCKED_BY_CLIENT",
                              "Loading from a remote file path is prohibited for security reasons.")},
        {"a scheme the host does not load is refused", "ftp://example.com/a.map", {}, std::nullopt, {},
         network_outcome_json(404, -301, "net::ERR_DISALLOWED_URL_SCHEME",
                              "Only file, http and https addresses are loaded")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWindow w;
        HostCore core = core_over(w);
        // 7 is the call's id, which the answer carries, and 3 the stream, which the pieces go to.
        // The load number used below is a third one, chosen by the core.
        send(core, 7, LoadNetworkResourceCall{c.url, "", 3});
        for (const std::string& piece : c.pieces) EXPECT_TRUE(resource_bytes(core, w.load_numbers.at(0), piece));
        if (c.end) resource_end(core, w.load_numbers.at(0), *c.end);
        std::vector<std::string> expected;
        for (const std::string& text : c.streamed) expected.push_back(page_stream_script(3, text));
        expected.push_back(answered(7, c.outcome));
        // Comparing the whole list also shows that the answer comes last and only once.
        EXPECT_EQ(w.page, expected);
        EXPECT_TRUE(core.loads.empty()) << "an ended load is forgotten";
    }
}

TEST(HostActions, ALoadPastTheLimitEndsOnceAsTooBig) {
    FakeWindow w;
    HostCore core = core_over(w);
    send(core, 5, LoadNetworkResourceCall{"file:///tmp/big.map", "", 1});
    // The loader gets a plain path, not the file address the page sent.
    ASSERT_EQ(w.local_reads, std::vector<std::string>{"/tmp/big.map"});
    const std::uint64_t load = w.load_numbers.at(0);
    EXPECT_TRUE(resource_bytes(core, load, "a"));
    // The rest of the limit and one byte more, in one read.
    EXPECT_FALSE(resource_bytes(core, load, std::string(network_resource_max_bytes, 'a')))
        << "the loader is told to stop";
    EXPECT_FALSE(resource_bytes(core, load, "more"));
    // The loader may still report its end after being told to stop. The load is already answered,
    // so its number no longer leads to an answer.
    resource_end(core, load, resource_succeeded());
    const std::vector<std::string> expected = {
        page_stream_script(1, "a"),
        answered(5, network_outcome_json(404, -8, "net::ERR_FILE_TOO_BIG", "Larger than 128 MiB"))};
    EXPECT_EQ(w.page, expected) << "answered once, nothing after the answer";
}

TEST(HostActions, TheOtherCallsReachTheirPrimitive) {
    FakeWindow w;
    HostCore core = core_over(w);
    send(core, 0, CopyTextCall{"copied"});
    send(core, 0, OpenInNewTabCall{"https://nodejs.org/api/"});
    // Handed over like the web link above, but must not reach open_url.
    send(core, 0, OpenInNewTabCall{"file:///etc/passwd"});
    send(core, 0, ZoomCall{ZoomChange::in});
    send(core, 9, ZoomFactorCall{});
    send(core, 0, WindowKeyCall{"w", "KeyW", true, false, false, false, true});
    send(core, 0, WindowKeyCall{"F5", "F5", false, false, false, false, true});
    send(core, 0, WindowKeyCall{"q", "KeyQ", true, false, false, false, true});
    // A long copy in pieces is one clipboard text once the last arrived; a
    // copy cut short by a whole one is dropped.
    send(core, 0, CopyTextCall{"[1,", true, true});
    // Marked as the last piece, so "[1," and "2]" are copied together as "[1,2]". The "lost" piece
    // that follows never gets its last one.
    send(core, 0, CopyTextCall{"2]", true, false});
    send(core, 0, CopyTextCall{"lost", true, true});
    send(core, 0, CopyTextCall{"whole", false, false});
    EXPECT_EQ(w.copied, (std::vector<std::string>{"copied", "[1,2]", "whole"}));
    EXPECT_EQ(w.opened, std::vector<std::string>{"https://nodejs.org/api/"}) << "only web links leave the page";
    EXPECT_EQ(w.zooms, std::vector<ZoomChange>{ZoomChange::in});
    // Of all these calls only the one with id 9 is answered, with the factor the fake window
    // reports.
    EXPECT_EQ(w.page, std::vector<std::string>{answered(9, "1.25")});
    EXPECT_EQ(w.closes, 1) << "Ctrl+W the page left closes; Ctrl+Q quits nothing where the window says so";
    EXPECT_EQ(w.reloads, 1);

    // A window that sees its keys as its own events takes no reports, and
    // one that hands the page its zoom is never asked for it.
    FakeWindow own_keys;
    HostCore gtk_like = core_over(own_keys, false);
    send(gtk_like, 0, WindowKeyCall{"w", "KeyW", true, false, false, false, true});
    // The zoom primitive is set even for this window, so the empty list below shows that the core
    // dropped the key report, not that it had nothing to call.
    send(gtk_like, 0, WindowKeyCall{"=", "Equal", true, false, false, false, false});
    // Has an id, yet stays unanswered, because this window has no zoom_factor to ask.
    send(gtk_like, 4, ZoomFactorCall{});
    EXPECT_TRUE(own_keys.zooms.empty());
    EXPECT_TRUE(own_keys.page.empty());
}

}  // namespace

namespace {

TEST(HostActions, APageCannotFloodTheDesktop) {
    FakeWindow w;
    HostCore core = core_over(w);
    auto clock = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    // The lambda reads clock by reference, so moving the local variable moves the core's time and
    // the test needs no waiting.
    core.primitives.now = [&clock] { return clock; };

    // Ten saves at once: one dialog; the others are answered as cancelled.
    for (std::uint64_t id = 1; id <= 10; ++id) send(core, id, SaveCall{"file:///a" + std::to_string(id), false});
    EXPECT_EQ(w.dialogs.size(), 1u);
    EXPECT_EQ(w.page.size(), 9u);
    for (const std::string& script : w.page) EXPECT_NE(script.find("null"), std::string::npos) << script;
    // Answering the open dialog is what frees the place for another; without it the save with id
    // 11 would be refused like the nine.
    save_path_chosen(core, w.dialog_requests[0], std::string("/home/u/a1"));
    send(core, 11, SaveCall{"file:///b", false});
    EXPECT_EQ(w.dialogs.size(), 2u) << "once it closed, the next save opens a dialog";

    // Links: a loop's two hundred in one second open a few; a second later, more.
    for (int i = 0; i < 200; ++i) send(core, 0, OpenInNewTabCall{"https://example.com/" + std::to_string(i)});
    EXPECT_EQ(w.opened.size(), links_per_second);
    clock += std::chrono::milliseconds(999);
    send(core, 0, OpenInNewTabCall{"https://example.com/late"});
    EXPECT_EQ(w.opened.size(), links_per_second) << "still within the same second";
    // Brings the time since the burst to exactly 1000 ms, the first moment at which a link opens
    // again; at 999 ms it was still refused.
    clock += std::chrono::milliseconds(1);
    send(core, 0, OpenInNewTabCall{"https://example.com/next"});
    EXPECT_EQ(w.opened.back(), "https://example.com/next");
}

}  // namespace
