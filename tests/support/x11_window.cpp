// What the window test asks of the X server, as a window manager would:
//   x11_window find <title>      prints the id of the mapped top-level window titled <title> (exit 1: none)
//   x11_window size <id>         prints "<width>x<height>" of the window
//   x11_window close <id> [n]    sends the window's close request (WM_DELETE_WINDOW), n times at once
//   x11_window focused <id>      exit 0 when the window or one of its children has the input focus
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Returns the _NET_WM_NAME text, or an empty string when the property is missing or is not of type
// UTF8_STRING. The length 1024 counts 32-bit units, so at most 4096 bytes of a title are read.
std::string window_title(Display* display, Window window) {
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success && data) {
        title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    return title;
}

// Searches depth first and returns the first viewable window whose title equals the text exactly,
// or 0. An empty title matches the first viewable window that has no readable title.
Window find(Display* display, Window under, const std::string& title) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // IsViewable means that the window and all its ancestors are mapped; a mapped window
        // inside an unmapped one does not count.
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            window_title(display, children[i]) == title) {
            found = children[i];
        } else {
            // A window manager may put the program's window inside a frame of its own, so the
            // search has to go below the root's direct children.
            found = find(display, children[i], title);
        }
    }
    if (children) XFree(children);
    return found;
}

// Climbs from the window towards the root. The focus may also be None (0) or PointerRoot, which
// are not windows that XQueryTree could be asked about, so the loop ends on both.
bool is_ancestor_or_self(Display* display, Window ancestor, Window window) {
    while (window != 0 && window != PointerRoot) {
        if (window == ancestor) return true;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        // A top-level window has been compared by now, and the root itself is not accepted as an
        // ancestor of it.
        if (parent == root) return false;
        window = parent;
    }
    return false;
}

int usage() {
    std::fprintf(stderr, "usage: x11_window find <title> | size <id> | close <id> [n] | focused <id>\n");
    return 2;
}

}  // namespace

// Exit status 1 means that the answer is no or nothing was found; 2 means wrong usage or no
// display.
int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) return usage();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_window: cannot open display\n");
        return 2;
    }
    const std::string command = argv[1];
    if (command == "find") {
        Window window = find(display, DefaultRootWindow(display), argv[2]);
        if (!window) return 1;
        std::printf("%lu\n", window);
        return 0;
    }
    // Base 0 takes the decimal id that find prints as well as a 0x form.
    Window window = std::strtoul(argv[2], nullptr, 0);
    if (command == "size") {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes)) return 1;
        std::printf("%dx%d\n", attributes.width, attributes.height);
        return 0;
    }
    if (command == "close") {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        const long times = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 1;
        // With an empty event mask the server delivers the event to the client that created the
        // window. A count of zero or less sends nothing.
        for (long i = 0; i < times; ++i) XSendEvent(display, window, False, NoEventMask, &event);
        // Xlib buffers requests, so without this the process could exit before the events reach
        // the server.
        XSync(display, False);
        return 0;
    }
    if (command == "focused") {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return is_ancestor_or_self(display, window, focus) ? 0 : 1;
    }
    return usage();
}
