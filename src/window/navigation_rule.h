// The window shows the front-end it was opened on, and nothing else: the page
// may go to another address of the start address's origin (the embedded
// front-end's, or an override's), reload, or give a frame its first empty
// document; any other navigation is refused without a word, so a page cannot
// take the window, under the inspector's title, somewhere else. Both window
// hosts ask this rule about every navigation their web view is about to make.
#pragma once

#include <string>
#include <string_view>

// Which document a navigation replaces.
enum class NavigatedFrame {
    top_level,
    child,
    either,  // the web view does not say (WebKitGTK asks about both alike)
};

struct Navigation {
    std::string_view address;  // as the web view reports it
    NavigatedFrame frame = NavigatedFrame::either;
    bool reload = false;       // where the web view says so
};

// `start_address` is the address the program last sent the window to (in the
// form that web view navigates to): with --follow it moves to each new target.
bool navigation_allowed(std::string_view start_address, const Navigation& navigation);
