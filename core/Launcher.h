#pragma once
// How the bar hands things to the desktop. Results are not examined by callers.
#include <string>

namespace quillet {

// How a launched document's window comes up, where the desktop lets the bar choose.
enum class ShowMode { Normal, Shown, Maximized };

class Launcher {
public:
    virtual ~Launcher() = default;
    // A search or a Shift+Enter address, in the default browser (maximised where that can be asked).
    virtual void OpenTarget(const std::string& target) = 0;
    // A search or an address in a private window of the default browser, started with its
    // family's switch; opened as OpenTarget does when that browser's family is not known.
    virtual void OpenPrivateTarget(const std::string& target) = 0;
    // Show an existing file (its full path) selected in the file manager.
    virtual void RevealFile(const std::string& path) = 0;
    // A local document (readme.txt, engines.ini) in its default application.
    virtual void OpenDocument(const std::string& path, ShowMode mode) = 0;
    // A page of the maker's (the About links, the donation picture), shown normally.
    virtual void OpenPage(const std::string& address) = 0;
};

} // namespace quillet
