#include "launcher/startup.h"

#include "discovery/target_selection.h"
#include "frontend/frontend_url.h"
#include "launcher/follow_watcher.h"
#include "launcher/info_lines.h"
#include "launcher/launch_options.h"
#include "base/environment.h"
#include "base/background_stdout.h"
#include "base/console.h"
#include "window/inspector_window.h"

Result<void> run_startup(const std::vector<std::string>& arguments) {
    Result<LaunchOptions> options = parse_launch_options(arguments);
    if (!options) return std::move(options).error();

    const LaunchOptions& launch = options.value();
    Result<WsTarget> ws_target = discover_ws_target(launch.inspector_address, launch.target_filter);
    if (!ws_target) return std::move(ws_target).error();

    const std::optional<std::string> frontend_override = environment_variable(frontend_override_variable);
    std::string frontend_url = build_frontend_url(ws_target.value().address, ws_target.value().secure, frontend_override);
    std::string lines = startup_lines(ws_target.value().address, frontend_url);
    if (launch.print_url) {
        write_stdout(lines);  // the outcome of print mode: written before the process ends
        return Ok{};
    }
    // Information beside the window: a standard output nobody reads must not keep it from opening.
    write_stdout_in_background(std::move(lines));

    Result<InspectorUi> ui = open_inspector_window(frontend_url);
    if (!ui) {
        finish_background_stdout(background_stdout_end_wait);
        return std::move(ui).error();
    }
    expect_thread_beside_loop(ui.value());  // the writer of the lines
    if (launch.follow) {
        let_finished_targets_go(ui.value());
        start_target_follower(FollowSetup{launch.inspector_address, launch.target_filter, ws_target.value(),
                                          frontend_override, ui.value()});
    }
    run_inspector_event_loop(std::move(ui).value());  // does not return
}
