// The glue between WebResourceRequested and serve_devtools_request, against
// fake runtime objects: what the environment is asked to build, what is set
// on the event, and that the deferral is completed.
#include "window/win32/devtools_scheme.h"

#include <gtest/gtest.h>

#include <shlwapi.h>

#include <string>
#include <utility>
#include <vector>

#include "webview2_fakes.h"

namespace {

using namespace webview2;

// In this and the other fakes com must stay the first member: the interface pointer handed to the
// glue is then also the address of the fake, which the slots get back by reinterpret_cast. refs
// starts at 1 for the reference that exists from the beginning.
struct FakeResponse {
    ICoreWebView2WebResourceResponse com;
    ULONG refs = 1;
    int releases = 0;
};

// The braces zero the whole table before some slots are filled. A method without a fake is
// therefore a null pointer, and glue that begins to call one needs a slot for it here first.
const ICoreWebView2WebResourceResponseVtbl fake_response_vtbl = [] {
    ICoreWebView2WebResourceResponseVtbl slots{};
    slots.unknown = fake_unknown_slots<FakeResponse, ICoreWebView2WebResourceResponse>();
    return slots;
}();

// What CreateWebResourceResponse was given.
struct MadeResponse {
    // Tells a null stream from an empty one; content is "" for both.
    bool had_stream;
    std::string content;
    int status;
    std::wstring reason;
    std::wstring headers;
};

struct FakeEnvironment {
    ICoreWebView2Environment com;
    ULONG refs = 1;
    int releases = 0;
    // Counts down with each refused call, and refused calls leave no entry in made. With 1 the
    // first call fails and the second builds; with 2 both fail.
    int failures_left = 0;  // calls to refuse before building
    std::vector<MadeResponse> made;
    FakeResponse response;
};

// Reads from the stream's current position, so the glue has to hand over a stream that stands at
// its start. Read may report success at the end too, so a count of zero also ends the loop.
std::string read_all(IStream* stream) {
    std::string bytes;
    char chunk[4096];
    ULONG read = 0;
    while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &read)) && read > 0) bytes.append(chunk, read);
    return bytes;
}

const ICoreWebView2EnvironmentVtbl fake_environment_vtbl = [] {
    ICoreWebView2EnvironmentVtbl slots{};
    slots.unknown = fake_unknown_slots<FakeEnvironment, ICoreWebView2Environment>();
    slots.CreateWebResourceResponse = [](ICoreWebView2Environment* self, IStream* content, int status,
                                         LPCWSTR reason, LPCWSTR headers,
                                         ICoreWebView2WebResourceResponse** response) -> HRESULT {
        auto* fake = reinterpret_cast<FakeEnvironment*>(self);
        if (fake->failures_left > 0) {
            --fake->failures_left;
            return E_INVALIDARG;
        }
        // The stream is read out during the call, since the caller may release it afterwards. The
        // response goes out without raising refs: the caller receives the starting reference, and
        // its release brings the count to 0. The getters of the other fakes add a reference
        // instead.
        fake->made.push_back(
            MadeResponse{content != nullptr, content ? read_all(content) : "", status, reason, headers});
        *response = &fake->response.com;
        return S_OK;
    };
    return slots;
}();

struct FakeIterator {
    ICoreWebView2HttpHeadersCollectionIterator com;
    ULONG refs = 1;
    int releases = 0;
    std::vector<std::pair<std::wstring, std::wstring>> headers;
    std::size_t at = 0;
};

const ICoreWebView2HttpHeadersCollectionIteratorVtbl fake_iterator_vtbl = [] {
    ICoreWebView2HttpHeadersCollectionIteratorVtbl slots{};
    slots.unknown = fake_unknown_slots<FakeIterator, ICoreWebView2HttpHeadersCollectionIterator>();
    slots.GetCurrentHeader = [](ICoreWebView2HttpHeadersCollectionIterator* self, LPWSTR* name,
                                LPWSTR* value) -> HRESULT {
        auto* fake = reinterpret_cast<FakeIterator*>(self);
        // Asking for a header past the last one is an error, so the glue has to consult
        // get_HasCurrentHeader or the result of MoveNext first.
        if (fake->at >= fake->headers.size()) return E_FAIL;
        *name = runtime_text(fake->headers[fake->at].first.c_str());
        *value = runtime_text(fake->headers[fake->at].second.c_str());
        return S_OK;
    };
    slots.get_HasCurrentHeader = [](ICoreWebView2HttpHeadersCollectionIterator* self, BOOL* has) -> HRESULT {
        auto* fake = reinterpret_cast<FakeIterator*>(self);
        *has = fake->at < fake->headers.size();
        return S_OK;
    };
    slots.MoveNext = [](ICoreWebView2HttpHeadersCollectionIterator* self, BOOL* has) -> HRESULT {
        auto* fake = reinterpret_cast<FakeIterator*>(self);
        ++fake->at;
        *has = fake->at < fake->headers.size();
        return S_OK;
    };
    return slots;
}();

struct FakeHeaders {
    ICoreWebView2HttpRequestHeaders com;
    ULONG refs = 1;
    int releases = 0;
    FakeIterator iterator;
};

const ICoreWebView2HttpRequestHeadersVtbl fake_headers_vtbl = [] {
    ICoreWebView2HttpRequestHeadersVtbl slots{};
    slots.unknown = fake_unknown_slots<FakeHeaders, ICoreWebView2HttpRequestHeaders>();
    slots.GetIterator = [](ICoreWebView2HttpRequestHeaders* self,
                           ICoreWebView2HttpHeadersCollectionIterator** iterator) -> HRESULT {
        auto* fake = reinterpret_cast<FakeHeaders*>(self);
        // The same iterator is handed out on each call and its position is not reset, so the
        // headers of one fake request can be walked only once.
        ++fake->iterator.refs;
        *iterator = &fake->iterator.com;
        return S_OK;
    };
    return slots;
}();

struct FakeRequest {
    ICoreWebView2WebResourceRequest com;
    ULONG refs = 1;
    int releases = 0;
    std::wstring uri;
    std::wstring method = L"GET";
    // Makes get_Method return E_FAIL, which stands for a request that cannot be read.
    bool method_fails = false;
    std::string body;  // none when empty
    FakeHeaders headers;
};

const ICoreWebView2WebResourceRequestVtbl fake_request_vtbl = [] {
    ICoreWebView2WebResourceRequestVtbl slots{};
    slots.unknown = fake_unknown_slots<FakeRequest, ICoreWebView2WebResourceRequest>();
    slots.get_Uri = [](ICoreWebView2WebResourceRequest* self, LPWSTR* uri) -> HRESULT {
        *uri = runtime_text(reinterpret_cast<FakeRequest*>(self)->uri.c_str());
        return S_OK;
    };
    slots.get_Method = [](ICoreWebView2WebResourceRequest* self, LPWSTR* method) -> HRESULT {
        auto* fake = reinterpret_cast<FakeRequest*>(self);
        if (fake->method_fails) return E_FAIL;
        *method = runtime_text(fake->method.c_str());
        return S_OK;
    };
    slots.get_Content = [](ICoreWebView2WebResourceRequest* self, IStream** content) -> HRESULT {
        // A request without a body succeeds with a null stream, so the glue has to check the
        // pointer and not just the result. Otherwise the caller gets a new stream over a copy of
        // the bytes and owns its reference.
        auto* fake = reinterpret_cast<FakeRequest*>(self);
        *content = fake->body.empty()
                       ? nullptr
                       : SHCreateMemStream(reinterpret_cast<const BYTE*>(fake->body.data()),
                                           static_cast<UINT>(fake->body.size()));
        return S_OK;
    };
    slots.get_Headers = [](ICoreWebView2WebResourceRequest* self, ICoreWebView2HttpRequestHeaders** headers) -> HRESULT {
        auto* fake = reinterpret_cast<FakeRequest*>(self);
        ++fake->headers.refs;
        *headers = &fake->headers.com;
        return S_OK;
    };
    return slots;
}();

struct FakeDeferral {
    ICoreWebView2Deferral com;
    ULONG refs = 1;
    int releases = 0;
    // A count and not a flag, so that completing twice fails a test as much as not completing at
    // all.
    int completions = 0;
};

const ICoreWebView2DeferralVtbl fake_deferral_vtbl = [] {
    ICoreWebView2DeferralVtbl slots{};
    slots.unknown = fake_unknown_slots<FakeDeferral, ICoreWebView2Deferral>();
    slots.Complete = [](ICoreWebView2Deferral* self) -> HRESULT {
        ++reinterpret_cast<FakeDeferral*>(self)->completions;
        return S_OK;
    };
    return slots;
}();

struct FakeArgs {
    ICoreWebView2WebResourceRequestedEventArgs com;
    ULONG refs = 1;
    int releases = 0;
    FakeRequest request;
    FakeDeferral deferral;
    int deferrals_taken = 0;
    // Plain pointers without a reference of their own. They are only compared by address, which
    // still works after the glue has released the response.
    std::vector<ICoreWebView2WebResourceResponse*> responses_put;
};

const ICoreWebView2WebResourceRequestedEventArgsVtbl fake_args_vtbl = [] {
    ICoreWebView2WebResourceRequestedEventArgsVtbl slots{};
    slots.unknown = fake_unknown_slots<FakeArgs, ICoreWebView2WebResourceRequestedEventArgs>();
    slots.get_Request = [](ICoreWebView2WebResourceRequestedEventArgs* self,
                           ICoreWebView2WebResourceRequest** request) -> HRESULT {
        auto* fake = reinterpret_cast<FakeArgs*>(self);
        ++fake->request.refs;
        *request = &fake->request.com;
        return S_OK;
    };
    slots.put_Response = [](ICoreWebView2WebResourceRequestedEventArgs* self,
                            ICoreWebView2WebResourceResponse* response) -> HRESULT {
        reinterpret_cast<FakeArgs*>(self)->responses_put.push_back(response);
        return S_OK;
    };
    slots.GetDeferral = [](ICoreWebView2WebResourceRequestedEventArgs* self, ICoreWebView2Deferral** deferral) -> HRESULT {
        auto* fake = reinterpret_cast<FakeArgs*>(self);
        // deferrals_taken records that a deferral was asked for at all, while refs shows whether
        // it was given back; a test for a foreign address needs the first to stay 0.
        ++fake->deferrals_taken;
        ++fake->deferral.refs;
        *deferral = &fake->deferral.com;
        return S_OK;
    };
    return slots;
}();

// A fixture wiring the fakes together.
struct SchemeFakes {
    FakeEnvironment environment;
    FakeArgs args;

    // Every nested fake needs its table before the first call, because the glue reaches them
    // through one another: the event gives the request, the request its headers, and the headers
    // their iterator.
    SchemeFakes() {
        environment.com.lpVtbl = &fake_environment_vtbl;
        environment.response.com.lpVtbl = &fake_response_vtbl;
        args.com.lpVtbl = &fake_args_vtbl;
        args.request.com.lpVtbl = &fake_request_vtbl;
        args.request.headers.com.lpVtbl = &fake_headers_vtbl;
        args.request.headers.iterator.com.lpVtbl = &fake_iterator_vtbl;
        args.deferral.com.lpVtbl = &fake_deferral_vtbl;
    }

    // S_OK is expected in all tests that come through here, also for foreign addresses, unreadable
    // requests and refused responses. Failures have to show up as a response or as none, not as an
    // error returned to the runtime.
    void answer(const std::wstring& uri) {
        args.request.uri = uri;
        EXPECT_EQ(answer_web_resource_request(&environment.com, &args.com, "42"), S_OK);
    }
};

// Takes the expected content from answer_devtools_request itself, so the test compares what passed
// through the glue with the direct answer and holds no copy of the files.
std::string file_bytes(std::string_view scheme_uri) {
    const DevtoolsReply reply = answer_devtools_request(scheme_uri);
    return std::string(reinterpret_cast<const char*>(reply.body.data()), reply.body.size());
}

TEST(Win32DevtoolsScheme, RepliesReachTheWebViewAsResponses) {
    struct Case {
        const wchar_t* uri;
        int status;
        const wchar_t* reason;
        const wchar_t* headers;
        std::string content;
    };
    const std::string not_found = "Not Found";
    // Besides plain lookups the rows fix some rules: a query does not change the file served, a
    // bare host gets js_app.html, any host beginning with "devtools." will do, as
    // devtools.other.host shows, and paths are case-sensitive, so JS_APP.HTML is a 404.
    const Case cases[] = {
        {L"http://devtools.localhost/js_app.html?ws=127.0.0.1:9229/x&v8only=true", 200, L"OK",
         L"content-type: text/html; charset=utf-8\n", file_bytes("devtools://localhost/js_app.html")},
        {L"http://devtools.localhost", 200, L"OK", L"content-type: text/html; charset=utf-8\n",
         file_bytes("devtools://localhost/js_app.html")},
        {L"http://devtools.other.host/Images/bell.svg", 200, L"OK", L"content-type: image/svg+xml\n",
         file_bytes("devtools://localhost/Images/bell.svg")},
        {L"http://devtools.localhost/favicon.ico", 404, L"Not Found", L"content-type: text/plain; charset=utf-8\n",
         not_found},
        {L"http://devtools.localhost/JS_APP.HTML", 404, L"Not Found", L"content-type: text/plain; charset=utf-8\n",
         not_found},
    };
    for (const Case& c : cases) {
        SchemeFakes fakes;
        fakes.answer(c.uri);
        // Narrowing character by character is enough here because the addresses in the table are
        // ASCII.
        SCOPED_TRACE(testing::Message() << "uri " << std::string(c.uri, c.uri + wcslen(c.uri)));
        ASSERT_EQ(fakes.environment.made.size(), 1u);
        const MadeResponse& made = fakes.environment.made[0];
        EXPECT_EQ(made.status, c.status);
        EXPECT_EQ(made.reason, c.reason);
        EXPECT_EQ(made.headers, c.headers);
        EXPECT_TRUE(made.had_stream);
        // The size is compared first and the content through EXPECT_TRUE, so a mismatch does not
        // print whole files into the log.
        EXPECT_EQ(made.content.size(), c.content.size());
        EXPECT_TRUE(made.content == c.content);
        ASSERT_EQ(fakes.args.responses_put.size(), 1u);
        EXPECT_EQ(fakes.args.responses_put[0], &fakes.environment.response.com);
        EXPECT_EQ(fakes.args.deferrals_taken, 1);
        EXPECT_EQ(fakes.args.deferral.completions, 1);
        // Every reference the glue took is given back.
        EXPECT_EQ(fakes.args.deferral.refs, 1u);
        // Back to 1, the count the fake began with: what get_Request added has been released.
        EXPECT_EQ(fakes.args.request.refs, 1u);
        EXPECT_EQ(fakes.environment.response.refs, 0u) << "our reference to the response is released";
    }
}

// These are near misses: the right host under https, an unrelated host, a host where "devtools" is
// not followed by a dot, and the internal devtools address itself. The request is released again,
// but no deferral is taken, since nothing will be answered.
TEST(Win32DevtoolsScheme, AddressesOutsideTheSchemeAreLeftToTheWebView) {
    for (const wchar_t* uri : {L"https://devtools.localhost/js_app.html", L"http://example.com/",
                               L"http://devtoolsx.localhost/", L"devtools://localhost/js_app.html"}) {
        SchemeFakes fakes;
        fakes.answer(uri);
        SCOPED_TRACE(std::string(uri, uri + wcslen(uri)));
        EXPECT_TRUE(fakes.environment.made.empty());
        EXPECT_TRUE(fakes.args.responses_put.empty());
        EXPECT_EQ(fakes.args.deferrals_taken, 0);
        EXPECT_EQ(fakes.args.request.refs, 1u);
    }
}

// 400 "Bad Request" without content or headers, and the deferral completed.
void expect_bad_request(const SchemeFakes& fakes) {
    // back() on an empty vector is undefined, so this has to stop the helper first. A fatal
    // assertion leaves only this function; the calling test goes on.
    ASSERT_FALSE(fakes.environment.made.empty());
    const MadeResponse& made = fakes.environment.made.back();
    EXPECT_EQ(made.status, 400);
    EXPECT_EQ(made.reason, L"Bad Request");
    EXPECT_EQ(made.headers, L"");
    EXPECT_FALSE(made.had_stream);
    EXPECT_EQ(fakes.args.responses_put.size(), 1u);
    EXPECT_EQ(fakes.args.deferral.completions, 1);
}

TEST(Win32DevtoolsScheme, UnreadableRequestGetsBadRequest) {
    {
        SCOPED_TRACE("the method cannot be read");
        SchemeFakes fakes;
        fakes.args.request.method_fails = true;
        fakes.answer(L"http://devtools.localhost/js_app.html");
        // Exactly one response is built: a request that cannot be read goes straight to the 400,
        // with no other response made before it.
        EXPECT_EQ(fakes.environment.made.size(), 1u);
        expect_bad_request(fakes);
    }
    {
        SCOPED_TRACE("the address holds an unpaired surrogate");
        SchemeFakes fakes;
        // The surrogate is followed by a dot and not by its low half, so the address has no UTF-8
        // form.
        fakes.answer(std::wstring(L"http://devtools.localhost/js_app") + wchar_t(0xD800) + L".html");
        EXPECT_EQ(fakes.environment.made.size(), 1u);
        expect_bad_request(fakes);
    }
    {
        SCOPED_TRACE("a header value holds an unpaired surrogate");
        SchemeFakes fakes;
        // The first header is fine and the second is a lone low surrogate, so reading stops
        // partway through the list. The iterator must be released on that path as well, which the
        // count at the end checks.
        fakes.args.request.headers.iterator.headers = {{L"accept", L"*/*"}, {L"x", std::wstring(1, wchar_t(0xDC00))}};
        fakes.answer(L"http://devtools.localhost/js_app.html");
        EXPECT_EQ(fakes.environment.made.size(), 1u);
        expect_bad_request(fakes);
        EXPECT_EQ(fakes.args.request.headers.iterator.refs, 1u);
    }
}

TEST(Win32DevtoolsScheme, ResponseTheEnvironmentRefusesBecomesBadRequest) {
    SchemeFakes fakes;
    fakes.environment.failures_left = 1;
    fakes.answer(L"http://devtools.localhost/js_app.html");
    // The environment was asked twice, but the refused call left no entry; the one recorded is the
    // 400 built in its place.
    EXPECT_EQ(fakes.environment.made.size(), 1u);
    expect_bad_request(fakes);
}

TEST(Win32DevtoolsScheme, NothingIsSetWhenNoResponseCanBeMadeButTheDeferralCompletes) {
    SchemeFakes fakes;
    // Both the real response and the 400 that should replace it are refused. Completing the
    // deferral still matters, as the runtime holds the request open until that happens.
    fakes.environment.failures_left = 2;
    fakes.answer(L"http://devtools.localhost/js_app.html");
    EXPECT_TRUE(fakes.environment.made.empty());
    EXPECT_TRUE(fakes.args.responses_put.empty());
    EXPECT_EQ(fakes.args.deferral.completions, 1);
}

TEST(Win32DevtoolsScheme, RequestIsReadWithMethodHeadersBodyAndSchemeAddress) {
    SchemeFakes fakes;
    fakes.args.request.uri = L"http://devtools.localhost/core/i18n/locales/en-US.json?x=\u00e9#frag";
    fakes.args.request.method = L"POST";
    // The explicit length keeps the zero byte; without it the string would end after "a". The body
    // has to arrive as three bytes.
    fakes.args.request.body = std::string("a\0b", 3);
    fakes.args.request.headers.iterator.headers = {{L"Accept", L"*/*"}, {L"Range", L"bytes=0-1"}};

    // Calls the reading step alone, without the environment or the event, so each field can be
    // looked at before an answer is made from it.
    std::optional<DevtoolsRequest> read = read_web_resource_request(&fakes.args.request.com);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->uri, "devtools://localhost/core/i18n/locales/en-US.json?x=\xC3\xA9#frag");
    EXPECT_EQ(read->method, "POST");
    ASSERT_EQ(read->headers.size(), 2u);
    EXPECT_EQ(read->headers[0].name, "Accept");
    EXPECT_EQ(read->headers[1].value, "bytes=0-1");
    EXPECT_EQ(read->body, (std::vector<unsigned char>{'a', 0, 'b'}));
    EXPECT_EQ(fakes.args.request.headers.refs, 1u);
    EXPECT_EQ(fakes.args.request.headers.iterator.refs, 1u);
}

TEST(Win32DevtoolsScheme, EmptyBodyGivesNoStream) {
    SchemeFakes fakes;
    // An empty body must give a null stream and not a stream of length zero, which had_stream
    // tells apart. Status and reason still have to arrive.
    const WebViewResponse empty{204, "No Content", "", {}};
    ICoreWebView2WebResourceResponse* made = create_web_resource_response(&fakes.environment.com, empty);
    EXPECT_EQ(made, &fakes.environment.response.com);
    ASSERT_EQ(fakes.environment.made.size(), 1u);
    EXPECT_FALSE(fakes.environment.made[0].had_stream);
    EXPECT_EQ(fakes.environment.made[0].status, 204);
    EXPECT_EQ(fakes.environment.made[0].reason, L"No Content");
}

}  // namespace
