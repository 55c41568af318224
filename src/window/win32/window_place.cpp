#include "window/win32/window_place.h"

namespace {

BOOL CALLBACK add_work_area(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT& work = info.rcWork;
        reinterpret_cast<std::vector<ScreenArea>*>(areas)->push_back(
            {work.left, work.top, work.right - work.left, work.bottom - work.top});
    }
    return TRUE;
}

}  // namespace

std::vector<ScreenArea> screen_work_areas() {
    std::vector<ScreenArea> areas;
    EnumDisplayMonitors(nullptr, nullptr, add_work_area, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

std::optional<WindowPlace> window_place_of(HWND window) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!IsWindow(window) || !GetWindowPlacement(window, &placement)) return std::nullopt;
    const bool maximised = placement.showCmd == SW_SHOWMAXIMIZED ||
                           (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED));
    RECT rect{};
    if (!IsZoomed(window) && !IsIconic(window)) {
        if (!GetWindowRect(window, &rect)) return std::nullopt;
    } else {
        // The restored rectangle is in workspace coordinates: relative to the
        // work area of the window's monitor, which may start past a task bar.
        rect = placement.rcNormalPosition;
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info)) {
            OffsetRect(&rect, info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top);
        }
    }
    return WindowPlace{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, maximised};
}
