#include "base/environment.h"

#include <windows.h>

#include <vector>

#include "platform/win32/wide_text.h"

std::optional<std::string> environment_variable(std::string_view name) {
    std::optional<std::wstring> wide_name = utf16_from_utf8(name);
    if (!wide_name || wide_name->empty() || wide_name->find(L'\0') != std::wstring::npos) return std::nullopt;

    // The size asked for includes the terminating NUL; an empty value needs 1,
    // so 0 always means "not set". Retry if the value grew in between.
    std::vector<wchar_t> buffer(64);
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wide_name->c_str(), buffer.data(),
                                                     static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (length < buffer.size()) return wtf8_from_utf16(std::wstring_view(buffer.data(), length));
        buffer.resize(length);
    }
}
