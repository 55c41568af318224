/*
 * Carries a WebView2 resource request to serve_devtools_request and its reply back to the web
 * view. answer_web_resource_request drives it: it lets foreign addresses pass, takes a deferral,
 * copies the request into plain strings and bytes, and hands over respond as the callback that
 * builds and sets the response. Runtime strings and interfaces obtained on the way are owned here,
 * so each is freed or released once its content has been taken.
 */
#include "window/win32/devtools_scheme.h"

#include <objbase.h>
#include <shlwapi.h>

#include <string_view>

#include "frontend/frontend_scheme.h"
#include "platform/win32/wide_text.h"

namespace {

using namespace webview2;

// A string handed out by the runtime, freed with CoTaskMemFree.
std::optional<std::string> take_text(LPWSTR text) {
    // A null string counts as empty text, while nullopt is kept for text that does not convert to
    // UTF-8.
    if (text == nullptr) return std::string();
    std::optional<std::string> utf8 = utf8_from_utf16(text);
    CoTaskMemFree(text);
    return utf8;
}

bool read_stream(IStream* stream, std::vector<unsigned char>& body) {
    unsigned char chunk[16 * 1024];
    for (;;) {
        ULONG read = 0;
        const HRESULT result = stream->Read(chunk, sizeof chunk, &read);
        if (FAILED(result)) return false;
        // The bytes are appended before the end is tested, because a read that returns S_FALSE may
        // still have delivered a last, shorter piece. A 20 KiB body, for example, can arrive as 16
        // KiB and then 4 KiB.
        body.insert(body.end(), chunk, chunk + read);
        if (result == S_FALSE || read == 0) return true;
    }
}

bool read_headers(ICoreWebView2WebResourceRequest* request, std::vector<RequestHeader>& headers) {
    ICoreWebView2HttpRequestHeaders* collection = nullptr;
    if (FAILED(request->lpVtbl->get_Headers(request, &collection)) || collection == nullptr) return false;
    ICoreWebView2HttpHeadersCollectionIterator* iterator = nullptr;
    const HRESULT got_iterator = collection->lpVtbl->GetIterator(collection, &iterator);
    // The iterator holds what it needs by itself, so the collection can go before the result is
    // checked, which covers the failing path too.
    release(collection);
    if (FAILED(got_iterator) || iterator == nullptr) return false;

    bool ok = true;
    BOOL has_current = FALSE;
    while (ok && SUCCEEDED(iterator->lpVtbl->get_HasCurrentHeader(iterator, &has_current)) && has_current) {
        LPWSTR name = nullptr;
        LPWSTR value = nullptr;
        if (FAILED(iterator->lpVtbl->GetCurrentHeader(iterator, &name, &value))) {
            ok = false;
            break;
        }
        // Both strings are taken before either is checked, so that both are freed even when one is
        // not valid text.
        std::optional<std::string> name_text = take_text(name);
        std::optional<std::string> value_text = take_text(value);
        if (!name_text || !value_text) {
            ok = false;
            break;
        }
        headers.push_back(RequestHeader{*std::move(name_text), *std::move(value_text)});
        BOOL has_next = FALSE;
        if (FAILED(iterator->lpVtbl->MoveNext(iterator, &has_next))) ok = false;
    }
    release(iterator);
    return ok;
}

void put_response(ICoreWebView2WebResourceRequestedEventArgs* args, ICoreWebView2WebResourceResponse* response) {
    if (response == nullptr) return;
    args->lpVtbl->put_Response(args, response);
    // The event arguments hold their own reference once the response is set; this one came from
    // creating it and ends here.
    release(response);
}

ICoreWebView2WebResourceResponse* bad_request_response(ICoreWebView2Environment* environment) {
    return create_web_resource_response(environment, bad_request_web_view_response());
}

// What respond needs to answer, passed through the untyped context pointer. The pointers are
// borrowed and not released through it.
struct Answer {
    ICoreWebView2Environment* environment;
    ICoreWebView2WebResourceRequestedEventArgs* args;
};

// The context points at an Answer on the stack of answer_web_resource_request, so this must run
// before that function returns.
void respond(void* context, const DevtoolsReply& reply) {
    const Answer& answer = *static_cast<const Answer*>(context);
    ICoreWebView2WebResourceResponse* response =
        create_web_resource_response(answer.environment, web_view_response_for(reply));
    // A reply that cannot be made into a response is replaced by the 400 one. If that cannot be
    // made either, put_response gets null and sets nothing.
    if (response == nullptr) response = bad_request_response(answer.environment);
    put_response(answer.args, response);
}

}  // namespace

std::wstring devtools_resource_filter() { return utf16_from_utf8_lossy(frontend_http_prefix() + "*"); }

std::optional<DevtoolsRequest> read_web_resource_request(ICoreWebView2WebResourceRequest* request) {
    DevtoolsRequest read;
    LPWSTR uri = nullptr;
    if (FAILED(request->lpVtbl->get_Uri(request, &uri))) return std::nullopt;
    std::optional<std::string> uri_text = take_text(uri);
    const std::string http_prefix = frontend_http_prefix();
    if (!uri_text || !uri_text->starts_with(http_prefix)) return std::nullopt;
    read.uri = frontend_scheme_prefix() + uri_text->substr(http_prefix.size());

    LPWSTR method = nullptr;
    if (FAILED(request->lpVtbl->get_Method(request, &method))) return std::nullopt;
    std::optional<std::string> method_text = take_text(method);
    if (!method_text) return std::nullopt;
    read.method = *std::move(method_text);

    if (!read_headers(request, read.headers)) return std::nullopt;

    IStream* content = nullptr;
    if (FAILED(request->lpVtbl->get_Content(request, &content))) return std::nullopt;
    // A request without a body has a null content stream, which is no error and leaves the body
    // empty.
    if (content != nullptr) {
        const bool ok = read_stream(content, read.body);
        content->Release();
        if (!ok) return std::nullopt;
    }
    return read;
}

ICoreWebView2WebResourceResponse* create_web_resource_response(ICoreWebView2Environment* environment,
                                                               const WebViewResponse& response) {
    IStream* content = nullptr;
    if (!response.content.empty()) {
        // The stream holds its own copy: the web view reads it later.
        content = SHCreateMemStream(response.content.data(), static_cast<UINT>(response.content.size()));
        if (content == nullptr) return nullptr;
    }
    const std::wstring reason = utf16_from_utf8_lossy(response.reason_phrase);
    const std::wstring headers = utf16_from_utf8_lossy(response.headers_text);
    ICoreWebView2WebResourceResponse* made = nullptr;
    const HRESULT result = environment->lpVtbl->CreateWebResourceResponse(
        environment, content, response.status, reason.c_str(), headers.c_str(), &made);
    // The response keeps its own reference to the stream, so ours is dropped whether or not the
    // call succeeded.
    if (content != nullptr) content->Release();
    if (FAILED(result)) return nullptr;
    return made;
}

HRESULT answer_web_resource_request(ICoreWebView2Environment* environment,
                                    ICoreWebView2WebResourceRequestedEventArgs* args, const std::string& webview_id) {
    ICoreWebView2WebResourceRequest* request = nullptr;
    const HRESULT got_request = args->lpVtbl->get_Request(args, &request);

    // Only addresses of the scheme are ours; the filter may pass others.
    if (SUCCEEDED(got_request) && request != nullptr) {
        // This early look at the address separates foreign requests, which get no response from
        // here, from our own unreadable ones, which get 400. An address that cannot be fetched
        // goes on to the second case.
        LPWSTR uri = nullptr;
        if (SUCCEEDED(request->lpVtbl->get_Uri(request, &uri)) && uri != nullptr) {
            const bool ours = std::wstring_view(uri).starts_with(utf16_from_utf8_lossy(frontend_http_prefix()));
            CoTaskMemFree(uri);
            if (!ours) {
                release(request);
                return S_OK;
            }
        }
    }

    ICoreWebView2Deferral* deferral = nullptr;
    // Without a deferral the request is still answered, within the event call itself.
    if (FAILED(args->lpVtbl->GetDeferral(args, &deferral))) deferral = nullptr;

    std::optional<DevtoolsRequest> read;
    if (SUCCEEDED(got_request) && request != nullptr) read = read_web_resource_request(request);
    release(request);

    if (read) {
        Answer answer{environment, args};
        serve_devtools_request(&webview_id, *read, DevtoolsResponder{&answer, respond});
    } else {
        put_response(args, bad_request_response(environment));
    }

    // Complete comes after the response is set, since it tells the runtime that the arguments are
    // final.
    if (deferral != nullptr) {
        deferral->lpVtbl->Complete(deferral);
        release(deferral);
    }
    return S_OK;
}
