#pragma once
// The clipboard's text on X11, over a connection and a hidden window of our own: a
// ConvertSelection of CLIPBOARD to UTF8_STRING (STRING when the owner refuses that), the answer
// read from a property of ours in pieces, large answers (INCR) taken chunk by chunk up to the cap.
// What comes after the cap, or too late, is deleted unread as it arrives, so the owner can finish.
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/ClipboardReader.h"

struct xcb_connection_t;
class QSocketNotifier;
class QTimer;

namespace quillet {

class XcbClipboardReader final : public ClipboardReader {
public:
    XcbClipboardReader() = default;
    ~XcbClipboardReader() override;
    XcbClipboardReader(const XcbClipboardReader&) = delete;
    XcbClipboardReader& operator=(const XcbClipboardReader&) = delete;

    void Ask(std::size_t maxBytes) override;
    std::optional<std::string> Text(std::chrono::milliseconds budget) override;

    // What a watcher can see of the pauses between turns of a flood: whether one is under way,
    // how many began, and how many events were taken off the connection in all.
    bool Paused() const;
    unsigned long Pauses() const { return pauses_; }
    unsigned long EventsTaken() const { return eventsTaken_; }

private:
    enum class Stage { Idle, Waiting, Incremental, Done, Discarding };
    static constexpr int PropertyCount = 4;

    bool Connect();
    void Disconnect();
    void Request(std::uint32_t target);
    using Clock = std::chrono::steady_clock;
    // Handles everything that has arrived; returns once nothing more is there, or at `until`
    // (the rest is handled later, see ResumeLater).
    void HandleEvents(Clock::time_point until);
    void ResumeLater();
    // `event`: an xcb_generic_event_t (a typedef xcb does not let us declare here).
    void Handle(const void* event);
    void OnAnswer(std::uint32_t property, std::uint32_t target);
    void ReadPlain();
    void GiveUp();
    bool AcceptType(std::uint32_t type);
    void SendPendingAsk();
    bool Discarding() const;
    struct PropertyShape {
        bool incremental = false;
        bool empty = true;
    };
    PropertyShape ShapeOf(std::uint32_t property);
    void Discard(int index, bool announcement);
    void ReadChunk();
    // Appends answer bytes: leading bytes up to 32 skipped, at most maxBytes_ kept.
    void Take(const std::uint8_t* bytes, std::size_t size);
    bool Full() const { return text_.size() >= maxBytes_; }
    void Finish();
    // Which of our properties this is; -1 for none.
    int IndexOf(std::uint32_t property) const;

    xcb_connection_t* connection_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* resume_ = nullptr; // a child of notifier_
    bool broken_ = false;
    // A turn ended with events still waiting: a flood, which the next Ask leaves behind.
    bool buried_ = false;
    unsigned long pauses_ = 0;
    unsigned long eventsTaken_ = 0;
    std::uint32_t window_ = 0;
    std::uint32_t clipboard_ = 0;
    std::uint32_t utf8_ = 0;
    std::uint32_t incr_ = 0;
    std::uint32_t utf8Mime_ = 0;
    std::uint32_t properties_[PropertyCount] = {};
    // Asked for, and not yet answered with a SelectionNotify.
    bool noticePending_[PropertyCount] = {};
    // Pieces of an answer still coming there, to be thrown away.
    bool discarding_[PropertyCount] = {};
    // The last Ask waits for such pieces to end before it goes out; `deferredOnce_`: it did.
    bool askPending_ = false;
    bool deferredOnce_ = false;
    int next_ = 0;

    // The transfer of the last Ask.
    Stage stage_ = Stage::Idle;
    std::uint32_t property_ = 0;
    std::uint32_t target_ = 0;
    std::size_t maxBytes_ = 0;
    std::string text_;
    bool cut_ = false;
    bool firstPiece_ = false; // of a large answer: its type is checked
};

} // namespace quillet
