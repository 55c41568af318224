#include "launcher/startup.h"

#include "discovery/frontend_url.h"
#include "discovery/target_selection.h"
#include "launcher/info_lines.h"
#include "launcher/launch_options.h"
#include "launcher/target_follower.h"
#include "base/environment.h"
#include "base/console.h"
#include "window/inspector_window.h"

Result<void> run_startup(const std::vector<std::string>& arguments) {
    Result<LaunchOptions> options = parse_launch_options(arguments);
    if (!options) return std::move(options).error();

    const LaunchOptions& launch = options.value();
    Result<WsTarget> ws_target = discover_ws_target(launch.inspector_address, launch.target_filter);
    if (!ws_target) return std::move(ws_target).error();

    const std::optional<std::string> frontend_override = environment_variable(frontend_override_variable);
    std::string frontend_url = build_frontend_url(ws_target.value(), frontend_override);
    write_stdout(startup_lines(ws_target.value().address, frontend_url));

    if (launch.print_url) return Ok{};

    Result<InspectorUi> ui = open_inspector_window(frontend_url);
    if (!ui) return std::move(ui).error();
    if (launch.follow) {
        expect_thread_beside_loop(ui.value());
        start_target_follower(FollowSetup{launch.inspector_address, launch.target_filter, ws_target.value(),
                                          frontend_override, ui.value()});
    }
    run_inspector_event_loop(std::move(ui).value());  // does not return
}
