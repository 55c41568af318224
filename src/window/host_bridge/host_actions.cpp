#include "window/host_bridge/host_actions.h"

#include <variant>

#include "window/host_bridge/host_decisions.h"
#include "window/host_bridge/page_reply.h"

namespace {

void answer(const HostCore& core, std::uint64_t call_id, std::string_view value_json) {
    if (call_id != 0 && core.primitives.run_in_page) core.primitives.run_in_page(page_answer_script(call_id, value_json));
}

void answer_path(const HostCore& core, std::uint64_t call_id, const std::string* path) {
    answer(core, call_id, path != nullptr ? json_quote(*path) : "null");
}

bool create_empty(const HostCore& core, const std::string& path) {
    return core.primitives.create_empty && core.primitives.create_empty(path);
}

void save(HostCore& core, std::uint64_t call_id, const SaveCall& call) {
    if (!call.force_save_as) {
        const auto known = core.path_by_url.find(call.url);
        if (known != core.path_by_url.end()) {
            const std::string path = known->second;
            answer_path(core, call_id, create_empty(core, path) ? &path : nullptr);
            return;
        }
    }
    if (!core.primitives.choose_save_path || !core.saves.empty()) {
        answer_path(core, call_id, nullptr);
        return;
    }
    const std::uint64_t request = core.next_number++;
    core.saves[request] = PendingSave{call.url, call_id};
    core.primitives.choose_save_path(request, suggested_file_name(call.url));
}

// Each piece is on disk once this returns; no file stays open between pieces.
void write_piece(const HostCore& core, std::uint64_t call_id, const WriteCall& call) {
    const auto known = core.path_by_url.find(call.url);
    const bool written =
        known != core.path_by_url.end() && core.primitives.append && core.primitives.append(known->second, call.bytes);
    answer(core, call_id, written ? "true" : "false");
}

void copy_text(HostCore& core, const CopyTextCall& copy) {
    if (!copy.piece) {
        core.copy_pending.clear();
        core.copy_too_long = false;
        if (core.primitives.copy_text) core.primitives.copy_text(copy.text);
        return;
    }
    if (core.copy_pending.size() + copy.text.size() > host_copy_total_max_bytes) {
        core.copy_too_long = true;
        core.copy_pending.clear();
    }
    if (!core.copy_too_long) core.copy_pending.append(copy.text);
    if (copy.more) return;
    if (!core.copy_too_long && core.primitives.copy_text) core.primitives.copy_text(core.copy_pending);
    core.copy_pending.clear();
    core.copy_pending.shrink_to_fit();
    core.copy_too_long = false;
}

void open_link(HostCore& core, const std::string& url) {
    if (!core.primitives.open_url || !open_in_browser_allowed(url)) return;
    const auto now = core.primitives.now ? core.primitives.now() : std::chrono::steady_clock::now();
    while (!core.links_opened.empty() && now - core.links_opened.front() >= std::chrono::seconds(1)) {
        core.links_opened.pop_front();
    }
    if (core.links_opened.size() >= links_per_second) return;
    core.links_opened.push_back(now);
    core.primitives.open_url(url);
}

void zoom(const HostCore& core, ZoomChange change) {
    if (core.primitives.zoom) core.primitives.zoom(change);
}

void act_on_key(const HostCore& core, const WindowKeyCall& key) {
    const HostPrimitives& host = core.primitives;
    switch (reported_key_action(key, host.quit_key)) {
    case WindowKeyAction::zoom_in: zoom(core, ZoomChange::in); break;
    case WindowKeyAction::zoom_out: zoom(core, ZoomChange::out); break;
    case WindowKeyAction::reset_zoom: zoom(core, ZoomChange::reset); break;
    case WindowKeyAction::reload:
        if (host.reload) host.reload();
        break;
    case WindowKeyAction::close:
        if (host.close) host.close();
        break;
    case WindowKeyAction::none: break;
    }
}

void answer_outcome(const HostCore& core, std::uint64_t call_id, const ResourceOutcome& outcome) {
    answer(core, call_id,
           network_outcome_json(outcome.status, outcome.net_error, outcome.net_error_name, outcome.message));
}

void load_resource(HostCore& core, std::uint64_t call_id, const LoadNetworkResourceCall& call) {
    const ResourceSource source = resource_source(call.url);
    if (const auto* refused = std::get_if<RefusedResource>(&source)) {
        // Chromium's embedder answers an address it will not load with 404.
        answer_outcome(core, call_id, ResourceOutcome{404, refused->net_error, refused->net_error_name, refused->message});
        return;
    }
    const auto* file = std::get_if<LocalFileResource>(&source);
    const auto* web = std::get_if<WebResource>(&source);
    const HostPrimitives& host = core.primitives;
    if ((file && !host.read_local_file) || (web && !host.start_web_load)) {
        answer_outcome(core, call_id, resource_failed(-2, "net::ERR_FAILED"));
        return;
    }
    const std::uint64_t load = core.next_number++;
    core.loads[load] = ResourceLoad{call_id, call.stream_id, {}, 0};
    if (file) {
        host.read_local_file(load, file->path);
    } else {
        host.start_web_load(load, web->url, call.headers);
    }
}

}  // namespace

ResourceOutcome resource_succeeded(int status) { return ResourceOutcome{status, 0, "", ""}; }

ResourceOutcome resource_too_big() {
    return ResourceOutcome{404, -8, "net::ERR_FILE_TOO_BIG",
                           "Larger than " + std::to_string(network_resource_max_bytes >> 20) + " MiB"};
}

ResourceOutcome resource_not_a_file() { return ResourceOutcome{404, -2, "net::ERR_FAILED", "Not a file"}; }

ResourceOutcome resource_failed(int net_error, std::string net_error_name) {
    return ResourceOutcome{404, net_error, std::move(net_error_name), ""};
}

void act_on_host_message(HostCore& core, const HostMessage& message) {
    const HostCall& call = message.call;
    if (const auto* save_call = std::get_if<SaveCall>(&call)) {
        save(core, message.id, *save_call);
    } else if (const auto* write = std::get_if<WriteCall>(&call)) {
        write_piece(core, message.id, *write);
    } else if (std::holds_alternative<CloseCall>(call)) {
        // Every piece is on disk as it arrives and no file stays open: nothing left to do.
    } else if (const auto* copy = std::get_if<CopyTextCall>(&call)) {
        copy_text(core, *copy);
    } else if (const auto* link = std::get_if<OpenInNewTabCall>(&call)) {
        open_link(core, link->url);
    } else if (const auto* resource = std::get_if<LoadNetworkResourceCall>(&call)) {
        load_resource(core, message.id, *resource);
    } else if (const auto* change = std::get_if<ZoomCall>(&call)) {
        zoom(core, change->change);
    } else if (std::holds_alternative<ZoomFactorCall>(call)) {
        // A window that hands the page its zoom at document start is never asked.
        if (core.primitives.zoom_factor) answer(core, message.id, json_number(core.primitives.zoom_factor()));
    } else if (const auto* key = std::get_if<WindowKeyCall>(&call)) {
        // A window that sees its keys as its own events takes no reports.
        if (core.primitives.reload || core.primitives.close) act_on_key(core, *key);
    }
}

void save_path_chosen(HostCore& core, std::uint64_t request, const std::optional<std::string>& path) {
    const auto pending = core.saves.find(request);
    if (pending == core.saves.end()) return;
    const PendingSave save = pending->second;
    core.saves.erase(pending);
    if (path && !path->empty() && create_empty(core, *path)) {
        core.path_by_url[save.url] = *path;
        answer_path(core, save.call_id, &*path);
        return;
    }
    answer_path(core, save.call_id, nullptr);
}

bool resource_bytes(HostCore& core, std::uint64_t load, std::string_view bytes) {
    const auto found = core.loads.find(load);
    if (found == core.loads.end()) return false;
    ResourceLoad& state = found->second;
    state.total += bytes.size();
    if (state.total > network_resource_max_bytes) {
        resource_end(core, load, resource_too_big());
        return false;
    }
    std::string text = std::move(state.carry);
    text.append(bytes);
    const std::size_t whole = utf8_whole_prefix(text);
    state.carry = text.substr(whole);
    text.resize(whole);
    if (!text.empty() && core.primitives.run_in_page) core.primitives.run_in_page(page_stream_script(state.stream_id, text));
    return true;
}

void resource_end(HostCore& core, std::uint64_t load, const ResourceOutcome& outcome) {
    const auto found = core.loads.find(load);
    if (found == core.loads.end()) return;
    const ResourceLoad state = std::move(found->second);
    core.loads.erase(found);
    // A character cut short at the very end is still the stream's: the page
    // shows it as U+FFFD, as a browser shows a file that ends mid-character.
    if (!state.carry.empty() && outcome.net_error == 0 && core.primitives.run_in_page) {
        core.primitives.run_in_page(page_stream_script(state.stream_id, state.carry));
    }
    answer_outcome(core, state.call_id, outcome);
}
