/*
 * Supplies the C callbacks through which the GTK module gets devtools answers and reports window
 * events. Both find the InspectorUiState through their context pointer and store whatever is
 * thrown in held_failure, since no exception may unwind through the module. The executable raises
 * it again with rethrow_held_failure once control is back on its own side.
 */
#include "window/gtk/inspector_ui_state.h"

#include <string>

#include "frontend/devtools_request.h"
#include "frontend/web_view_response.h"
#include "base/internal_failure.h"

namespace {

// Packs the module's function and its request into the one context pointer a DevtoolsResponder
// carries. It lives on answer_devtools's stack, so it must not be kept beyond that call.
struct PendingRequest {
    TarnixGtkRespond respond;
    void* request;
};

void respond_to_module(void* context, const DevtoolsReply& reply) {
    auto& pending = *static_cast<PendingRequest*>(context);
    WebViewResponse response = web_view_response_for(reply);
    // module_reply only points into this string and response, so both must live until respond
    // returns.
    std::string reason(response.reason_phrase);
    TarnixGtkReply module_reply{response.status, reason.c_str(), response.headers_text.c_str(),
                                response.content.data(), response.content.size()};
    pending.respond(pending.request, &module_reply);
}

bool answer_devtools(void* context, const char* method, const char* uri, TarnixGtkRespond respond,
                     void* request) {
    auto& state = *static_cast<InspectorUiState*>(context);
    try {
        // Only the method and the address take part in the answer.
        DevtoolsRequest devtools_request{method, uri, {}, {}};
        PendingRequest pending{respond, request};
        serve_devtools_request(nullptr, devtools_request, DevtoolsResponder{&pending, respond_to_module});
        return true;
    } catch (...) {
        state.held_failure = std::current_exception();
        return false;
    }
}

void deliver_event(void* context, int kind) {
    auto& state = *static_cast<InspectorUiState*>(context);
    try {
        // The check relies on started and loop_ended being the lowest and highest kinds.
        if (kind < static_cast<int>(LoopEventKind::started) || kind > static_cast<int>(LoopEventKind::loop_ended))
            internal_failure("the window module delivers only known event kinds");
        deliver_host_event(state, static_cast<LoopEventKind>(kind));
    } catch (...) {
        // The module gets no sign of this; a later failure replaces one still held.
        state.held_failure = std::current_exception();
    }
}

}  // namespace

// The callbacks keep the address of state, which must outlive their use.
TarnixGtkCallbacks gtk_host_callbacks(InspectorUiState& state) {
    return TarnixGtkCallbacks{&state, answer_devtools, deliver_event};
}

void rethrow_held_failure(InspectorUiState& state) {
    if (!state.held_failure) return;
    std::exception_ptr failure = state.held_failure;
    // Cleared before the throw, so the next call does not raise the same failure again.
    state.held_failure = nullptr;
    std::rethrow_exception(failure);
}

void deliver_host_event(InspectorUiState& state, LoopEventKind kind) {
    deliver_loop_event(state.loop, LoopEvent{kind});
}
