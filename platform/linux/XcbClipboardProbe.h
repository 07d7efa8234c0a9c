#pragma once
// The clipboard probe on X11: a ConvertSelection of CLIPBOARD to TARGETS, sent from a connection
// and a hidden window of our own; the owner (or the server, when there is none) answers with a
// SelectionNotify.
#include <chrono>

#include "platform/ClipboardProbe.h"

struct xcb_connection_t;

namespace quillet {

class XcbClipboardProbe final : public ClipboardProbe {
public:
    XcbClipboardProbe() = default;
    ~XcbClipboardProbe() override;
    XcbClipboardProbe(const XcbClipboardProbe&) = delete;
    XcbClipboardProbe& operator=(const XcbClipboardProbe&) = delete;

    void Ask() override;
    bool Answered(std::chrono::milliseconds budget) override;

private:
    bool Connect();
    // Takes what has arrived; true when it held the answer to our request.
    bool TakeAnswer();

    xcb_connection_t* connection_ = nullptr;
    bool broken_ = false;
    bool pending_ = false;
    unsigned window_ = 0;
    unsigned clipboard_ = 0;
    unsigned targets_ = 0;
    unsigned property_ = 0;
};

} // namespace quillet
