#include "launcher/error_report.h"

#include <cstdio>

#include "base/console.h"
#include "base/printable_text.h"

namespace {

using Sink = std::function<void(std::string_view)>;

void write_indented_cause(const Sink& write, const std::string& text, bool numbered, std::size_t index) {
    if (numbered) {
        char label[32];
        std::snprintf(label, sizeof label, "%5zu: ", index);
        write(label);
    } else {
        write("    ");
    }
    const std::string_view continuation = numbered ? "\n       " : "\n    ";
    escape_control_characters(text, LineBreaks::keep, [&](std::string_view piece) {
        for (std::size_t line_feed; (line_feed = piece.find('\n')) != std::string_view::npos;) {
            write(piece.substr(0, line_feed));
            write(continuation);
            piece.remove_prefix(line_feed + 1);
        }
        if (!piece.empty()) write(piece);
    });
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

void render_error_report(const ChainedError& error, const std::string* rendered_backtrace, const Sink& write) {
    write("Error: ");
    // Causes quote the inspector's reply: its control characters are shown, not obeyed.
    if (!error.links.empty()) escape_control_characters(error.links.front(), LineBreaks::keep, write);
    std::size_t causes = error.links.empty() ? 0 : error.links.size() - 1;
    if (causes > 0) {
        write("\n\nCaused by:");
        bool numbered = causes >= 2;
        for (std::size_t n = 0; n < causes; ++n) {
            write("\n");
            write_indented_cause(write, error.links[n + 1], numbered, n);
        }
    }
    if (rendered_backtrace) {
        std::string trace = trim_trailing_whitespace(*rendered_backtrace);
        write("\n\n");
        if (trace.starts_with("stack backtrace:")) {
            trace[0] = 'S';
        } else {
            write("Stack backtrace:\n");
        }
        write(trace);
    }
    write("\n");
}

std::string render_error_report(const ChainedError& error, const std::string* rendered_backtrace) {
    std::string out;
    render_error_report(error, rendered_backtrace, [&out](std::string_view piece) { out += piece; });
    return out;
}

std::string render_error_report(const ChainedError& error) {
    if (!error.backtrace) return render_error_report(error, nullptr);
    std::string trace = render_backtrace(*error.backtrace);
    return render_error_report(error, &trace);
}

void write_error_report(const ChainedError& error) {
    std::string trace;
    if (error.backtrace) trace = render_backtrace(*error.backtrace);
    // Pieces are whole characters, and the buffer is written out only between
    // them, so a console that converts each write sees no character split.
    constexpr std::size_t buffer_size = 64 * 1024;
    std::string buffer;
    buffer.reserve(buffer_size);
    render_error_report(error, error.backtrace ? &trace : nullptr, [&buffer](std::string_view piece) {
        if (buffer.size() + piece.size() > buffer_size) {
            write_stderr(buffer);
            buffer.clear();
            if (piece.size() > buffer_size) {
                write_stderr(piece);
                return;
            }
        }
        buffer += piece;
    });
    write_stderr(buffer);
}
