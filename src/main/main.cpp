// The process entry: runs the start-up sequence and turns its outcome into the
// exit status (0 print mode, 1 after an error report, 101 internal failure).
#include <mutex>

#include "launcher/error_report.h"
#include "base/internal_failure.h"
#include "launcher/startup.h"
#include "platform/command_line.h"
#include "base/console.h"
#include "base/thread.h"

int main(int argc, char** argv) {
    keep_running_on_closed_pipes();
    set_current_thread_name("main");
    int status = 0;
    try {
        Result<void> outcome = run_startup(command_line_arguments(argc, argv));
        if (!outcome) {
            write_error_report(outcome.error());
            status = 1;
        }
    } catch (const InternalFailure&) {
        // The notice was written where the failure happened.
        status = 101;
    }
    return status;
}
