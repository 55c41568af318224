# Shared by the window tests that look into the front-end's page (sourced
# after window_lib.sh): the page_probe library preloaded into the program
# reports the page's uncaught errors and answers questions about where things
# are on screen; the keys and clicks themselves are xdotool's.
#   probe_env <page_probe library>  the VAR=value words that open_window needs for the probe
#   ask <expression>                prints the expression's value in the page, as JSON
#   click_on <expression> [button]  clicks (button 1, or 3 for the context menu) the centre
#                                   of the point {x, y} that <expression> gives, in page_query.js terms
#   page_errors                     the errors reported so far that are not in `expected_errors` below
e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
probe_env() {
    echo "LD_PRELOAD=$1" "TARNIX_TEST_PAGE_ERRORS=$work/page_errors.log" \
        "TARNIX_TEST_PAGE_ERROR_SCRIPT=$e2e_dir/page_error_report.js" "TARNIX_TEST_PAGE_QUERY=$work/query"
}
ask() {
    { echo '(() => {'; cat "$e2e_dir/page_query.js"; echo "return JSON.stringify($1); })()"; } >"$work/query.part"
    rm -f "$work/query.answer"
    mv "$work/query.part" "$work/query"
    wait_for 10 test -f "$work/query.answer" && cat "$work/query.answer"
}
click_on() {
    local point; point=$(ask "$1")
    [[ "$point" == '{"x":'* ]] || return 1
    local x y
    x=$(node -pe "JSON.parse(process.argv[1]).x" "$point")
    y=$(node -pe "JSON.parse(process.argv[1]).y" "$point")
    xdotool mousemove --window "$window" "$x" "$y" click "${2:-1}"
}
# The errors Chromium shows too, with the same files (one extended regular
# expression a line, matched against each reported error's JSON text):
# - the Sources navigator asks for a workspace action that the node front-end
#   never registers (an unhandled rejection each time the panel is built).
expected_errors="Cannot find registered action with ID 'sources.add-folder-to-workspace'"
page_errors() {
    [ -s "$work/page_errors.log" ] || return 0
    if [ -n "$expected_errors" ]; then grep -v -E -f <(printf '%s\n' "$expected_errors") "$work/page_errors.log"
    else cat "$work/page_errors.log"; fi
}
