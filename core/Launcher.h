#pragma once
// How the bar hands things to the desktop. Results are not examined by callers.
#include <string>

namespace quillet {

class Launcher {
public:
    virtual ~Launcher() = default;
    // A search or direct address, in the default browser.
    virtual void OpenTarget(const std::string& target) = 0;
    // Show an existing file (its full path) selected in the file manager.
    virtual void RevealFile(const std::string& path) = 0;
    // A local document (readme.txt, engines.ini) in its default application.
    virtual void OpenDocument(const std::string& path) = 0;
};

} // namespace quillet
