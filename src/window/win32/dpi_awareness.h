// Per-monitor DPI awareness, so the window's client area is sized in device
// pixels. The functions are looked up at run time: older systems lack the newer ones.
#pragma once

// Once per process: the first of SetProcessDpiAwarenessContext (per-monitor
// v2, then v1), SetProcessDpiAwareness, SetProcessDPIAware that exists and
// succeeds. The outcome is not reported: an unaware process still works.
void declare_dpi_awareness();
