#include "launcher/startup.h"

#include "discovery/frontend_url.h"
#include "discovery/target_selection.h"
#include "launcher/info_lines.h"
#include "launcher/launch_options.h"
#include "base/console.h"
#include "window/inspector_window.h"

Result<void> run_startup(const std::vector<std::string>& arguments) {
    Result<LaunchOptions> options = parse_launch_options(arguments);
    if (!options) return std::move(options).error();

    Result<std::string> ws_target = discover_ws_target(options.value().inspector_address);
    if (!ws_target) return std::move(ws_target).error();

    std::string frontend_url = build_frontend_url(ws_target.value());
    write_stdout(startup_lines(ws_target.value(), frontend_url));

    if (options.value().print_url) return Ok{};

    Result<InspectorUi> ui = open_inspector_window(frontend_url);
    if (!ui) return std::move(ui).error();
    run_inspector_event_loop(std::move(ui).value());  // does not return
}
