/*
 * Builds the one-line error texts for failed web view calls. webview2_failure wraps the result of
 * webview2_call_error_text, which fetches the thread's COM error description and passes it to
 * webview2_error_text for formatting. That one falls back to the system's message when the
 * description is empty, trims it and escapes it.
 */
#include "window/win32/webview2_error.h"

#include <oleauto.h>

#include <cstdio>

#include "platform/win32/wide_text.h"

namespace {

std::wstring system_text(HRESULT result) {
    wchar_t buffer[2048];
    // Without arguments for placeholders such as %1, inserts must be ignored. A result the system
    // has no text for gives length 0 and so an empty string.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  static_cast<DWORD>(result), 0, buffer, 2048, nullptr);
    return std::wstring(buffer, length);
}

bool is_trailing_space(wchar_t unit) {
    return unit == L' ' || unit == L'\t' || unit == L'\r' || unit == L'\n' || unit == L'\v' || unit == L'\f';
}

}  // namespace

std::string escaped_message(std::string_view utf8) {
    std::string text;
    for (const char byte : utf8) {
        const auto unit = static_cast<unsigned char>(byte);
        switch (byte) {
        case '"': text += "\\\""; break;
        case '\\': text += "\\\\"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        case '\t': text += "\\t"; break;
        case '\0': text += "\\0"; break;
        default:
            if (unit < 0x20 || unit == 0x7F) {
                char escape[12];
                std::snprintf(escape, sizeof escape, "\\u{%x}", unit);
                text += escape;
            } else {
                text.push_back(byte);
            }
        }
    }
    return text;
}

std::string webview2_error_text(HRESULT result, std::wstring_view description) {
    std::wstring message(description.empty() ? system_text(result) : std::wstring(description));
    while (!message.empty() && is_trailing_space(message.back())) message.pop_back();

    // Two characters for "0x", eight digits and the terminator make exactly 11.
    char code[11];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    return std::string("WebView2 error: Error { code: HRESULT(") + code + "), message: \"" +
           escaped_message(wtf8_from_utf16(message)) + "\" }";
}

std::string webview2_call_error_text(HRESULT result) {
    std::wstring description;
    IErrorInfo* info = nullptr;
    // GetErrorInfo hands over the thread's error object and clears it, so this has to run before
    // other COM calls can replace it.
    if (GetErrorInfo(0, &info) == S_OK && info != nullptr) {
        BSTR text = nullptr;
        if (SUCCEEDED(info->GetDescription(&text)) && text != nullptr) {
            description.assign(text, SysStringLen(text));
            SysFreeString(text);
        }
        info->Release();
    }
    return webview2_error_text(result, description);
}

std::string webview2_cancelled_text() { return "WebView2 error: TaskCanceled"; }

ChainedError webview2_failure(HRESULT result) {
    return error_from_platform(std::string(create_webview_context), webview2_call_error_text(result));
}
