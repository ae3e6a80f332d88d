// Opens the settings panel's policy pages in the player's browser. Only http and https addresses
// go out, and the browser is started directly with the address as its one argument (no shell), so
// an address from content can never become a command line.
#pragma once
#include <string>

namespace Views {

class WebPage {
public:
    // The program started with the address; a stand-in in tests.
    static inline std::string BrowserCommand = "xdg-open";

    // True for "http://host..." and "https://host..." with no spaces or control characters.
    static bool IsWebAddress(const std::string& url);
    // Starts the browser on `url`; false (with a log line) when the address is refused or the
    // browser cannot be started.
    static bool Open(const std::string& url);
};

}  // namespace Views
