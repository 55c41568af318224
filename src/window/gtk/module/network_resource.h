// Network resources for the front-end (source maps and the sources they
// name): read by the host from a file on this machine or fetched over http(s),
// and streamed into the page's resource stream as whole UTF-8 characters, up
// to network_resource_max_bytes; what host_decisions refuses is answered as
// refused.
#pragma once

#include <cstdint>

#include <webkit2/webkit2.h>

#include "window/host_bridge/host_message.h"

// The web session, made on the first http(s) load and kept.
struct ResourceLoads {
    SoupSession* session = nullptr;
};

// Streams the resource into the page, then answers call `id` with the outcome
// as the front-end's loadNetworkResource callback takes it.
void load_network_resource(WebKitWebView* web_view, ResourceLoads& loads, std::uint64_t id,
                           const LoadNetworkResourceCall& call);
