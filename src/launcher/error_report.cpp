#include "launcher/error_report.h"

#include <cstdio>

#include "base/printable_text.h"

namespace {

void append_indented_cause(std::string& out, const std::string& text, bool numbered, std::size_t index) {
    if (numbered) {
        char label[32];
        std::snprintf(label, sizeof label, "%5zu: ", index);
        out += label;
    } else {
        out += "    ";
    }
    const char* continuation = numbered ? "\n       " : "\n    ";
    for (char c : escape_control_characters(text, LineBreaks::keep)) {
        if (c == '\n') {
            out += continuation;
        } else {
            out += c;
        }
    }
}

std::string trim_trailing_whitespace(std::string text) {
    while (!text.empty()) {
        char c = text.back();
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            text.pop_back();
        } else {
            break;
        }
    }
    return text;
}

}  // namespace

std::string render_error_report(const ChainedError& error, const std::string* rendered_backtrace) {
    std::string out = "Error: ";
    // Causes quote the inspector's reply: its control characters are shown, not obeyed.
    if (!error.links.empty()) out += escape_control_characters(error.links.front(), LineBreaks::keep);
    std::size_t causes = error.links.empty() ? 0 : error.links.size() - 1;
    if (causes > 0) {
        out += "\n\nCaused by:";
        bool numbered = causes >= 2;
        for (std::size_t n = 0; n < causes; ++n) {
            out += "\n";
            append_indented_cause(out, error.links[n + 1], numbered, n);
        }
    }
    if (rendered_backtrace) {
        std::string trace = trim_trailing_whitespace(*rendered_backtrace);
        out += "\n\n";
        if (trace.starts_with("stack backtrace:")) {
            trace[0] = 'S';
        } else {
            out += "Stack backtrace:\n";
        }
        out += trace;
    }
    out += "\n";
    return out;
}

std::string render_error_report(const ChainedError& error) {
    if (!error.backtrace) return render_error_report(error, nullptr);
    std::string trace = render_backtrace(*error.backtrace);
    return render_error_report(error, &trace);
}
