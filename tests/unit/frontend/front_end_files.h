// Files of the embedded front-end that the tests name. The pinned prebuilt
// build and the build from source hold different sets; these are files of
// each tree as it is, chosen to show the lookup and sort rules.
#pragma once

#include <string_view>

struct FrontEndFiles {
    std::string_view first;     // the first record
    std::string_view last;      // the last record
    std::string_view markdown;  // an issue description
    std::string_view markdown_backslashed;
    std::string_view png;
    // Pairs in unsigned byte order that a case-folding order would swap.
    std::string_view capital_before[3];
    std::string_view small_after[3];
};

#if TARNIX_FRONTEND_SOURCE
inline constexpr FrontEndFiles front_end_files{
    "Images/3d-center.svg",
    "ui/visual_logging/visual_logging.js",
    "models/issues_manager/descriptions/bounceTrackingMitigations.md",
    "models\\issues_manager\\descriptions\\bounceTrackingMitigations.md",
    "Images/touchCursor.png",
    {"Images/Images.js", "models/issues_manager/descriptions/SameSiteUnspecifiedLaxAllowUnsafeSet.md", "Images/zoom-in.svg"},
    {"Images/accelerometer-back.svg", "models/issues_manager/descriptions/bounceTrackingMitigations.md",
     "core/i18n/locales/en-US.json"},
};
#else
inline constexpr FrontEndFiles front_end_files{
    "Images/3d-center.svg",
    "worker_app.html",
    "models/issues_manager/descriptions/arInsecureContext.md",
    "models\\issues_manager\\descriptions\\arInsecureContext.md",
    "Images/popoverArrows.png",
    {"Images/Images.js", "models/issues_manager/descriptions/SameSiteWarnStrictLaxDowngradeStrict.md", "Tests.js"},
    {"Images/accelerometer-back.svg", "models/issues_manager/descriptions/arInsecureContext.md", "chii_app.html"},
};
#endif
