#include "platform/linux/XcbClipboardReader.h"

#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillet {

namespace {

// Properties of our own the answers are put in, one per request in turn: a late answer to an
// earlier request never lands where the current one is read.
constexpr std::array<const char*, 4> PropertyNames{"QUILLET_CLIPBOARD_0", "QUILLET_CLIPBOARD_1",
                                                   "QUILLET_CLIPBOARD_2", "QUILLET_CLIPBOARD_3"};

// How much of a property one reply carries, in bytes (a multiple of 4).
constexpr std::uint32_t ReadPiece = 64 * 1024;

// The length of a UTF-8 sequence from its first byte; 1 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// Drops a character cut in two at the end.
void CutAtWholeCharacter(std::string& text) {
    std::size_t back = 0;
    while (back < text.size() && back < 4) {
        const auto c = static_cast<unsigned char>(text[text.size() - 1 - back]);
        if ((c & 0xC0) != 0x80) {
            if (SequenceLength(c) > back + 1) text.resize(text.size() - 1 - back);
            return;
        }
        ++back;
    }
}

std::string Latin1ToUtf8(const std::string& latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (const char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

XcbClipboardReader::~XcbClipboardReader()
{
    Disconnect();
}

void XcbClipboardReader::Disconnect()
{
    delete notifier_; // and its timer
    notifier_ = nullptr;
    resume_ = nullptr;
    if (connection_ != nullptr)
        xcb_disconnect(connection_);
    connection_ = nullptr;
    buried_ = false;
    std::fill(std::begin(noticePending_), std::end(noticePending_), false);
    std::fill(std::begin(discarding_), std::end(discarding_), false);
    askPending_ = false;
    deferredOnce_ = false;
    next_ = 0;
    stage_ = Stage::Idle;
    property_ = 0;
}

// Made on the first summon, not at start-up: the bar's start does not wait for a second connection.
bool XcbClipboardReader::Connect()
{
    if (connection_ != nullptr || broken_)
        return !broken_;
    connection_ = xcb_connect(nullptr, nullptr);
    const xcb_setup_t* setup = xcb_connection_has_error(connection_) == 0 ? xcb_get_setup(connection_) : nullptr;
    if (setup == nullptr) {
        broken_ = true;
        return false;
    }
    std::array<const char*, 4 + PropertyCount> names{"CLIPBOARD", "UTF8_STRING", "INCR", "text/plain;charset=utf-8"};
    std::copy(PropertyNames.begin(), PropertyNames.end(), names.begin() + 4);
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, names.size()> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookies[i], nullptr);
        atoms[i] = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
    }
    clipboard_ = atoms[0];
    utf8_ = atoms[1];
    incr_ = atoms[2];
    utf8Mime_ = atoms[3];
    for (int i = 0; i < PropertyCount; ++i)
        properties_[i] = atoms[4 + static_cast<std::size_t>(i)];

    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    window_ = xcb_generate_id(connection_);
    // Property changes tell us when the next piece of a large answer is there.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    broken_ = std::any_of(atoms.begin(), atoms.end(), [](xcb_atom_t a) { return a == XCB_ATOM_NONE; }) ||
              xcb_connection_has_error(connection_) != 0;
    if (broken_)
        return false;
    // Between summons, pieces of answers nobody waits for any more are still taken off the owner's
    // hands, so that it is free for others.
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_,
                     [this] { HandleEvents(Clock::now() + ClipboardAnswerBudget); });
    // One timer of the notifier's, so a pause that never ends (no event loop) leaves nothing behind.
    resume_ = new QTimer(notifier_);
    resume_->setSingleShot(true);
    resume_->setInterval(ClipboardAnswerBudget);
    QObject::connect(resume_, &QTimer::timeout, notifier_, [this] {
        notifier_->setEnabled(true);
        HandleEvents(Clock::now() + ClipboardAnswerBudget);
    });
    return true;
}

int XcbClipboardReader::IndexOf(std::uint32_t property) const
{
    const auto* found = std::find(std::begin(properties_), std::end(properties_), property);
    return found == std::end(properties_) ? -1 : static_cast<int>(found - std::begin(properties_));
}

void XcbClipboardReader::Request(std::uint32_t target)
{
    property_ = properties_[next_];
    noticePending_[next_] = true;
    next_ = (next_ + 1) % PropertyCount;
    target_ = target;
    stage_ = Stage::Waiting;
    xcb_delete_property(connection_, window_, property_);
    xcb_convert_selection(connection_, window_, clipboard_, target_, property_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

void XcbClipboardReader::Ask(std::size_t maxBytes)
{
    // The server keeps all that a flood queued for us, more than turns of a budget each can
    // take off: a new connection, with a window nobody floods, hears the owner at once.
    if (buried_)
        Disconnect();
    if (!Connect())
        return;
    text_.clear();
    cut_ = false;
    maxBytes_ = maxBytes;
    stage_ = Stage::Waiting;
    property_ = 0;
    // An owner still handing out pieces of an earlier answer may not even hear a new request (xclip
    // drops it): the request goes once those pieces are thrown away. Only once: an owner that
    // stopped in the middle is not waited for again.
    askPending_ = true;
    const bool waitedBefore = deferredOnce_;
    HandleEvents(Clock::now() + ClipboardAnswerBudget);
    if (askPending_ && waitedBefore) {
        std::fill(std::begin(discarding_), std::end(discarding_), false);
        SendPendingAsk();
    }
}

bool XcbClipboardReader::Discarding() const
{
    return std::find(std::begin(discarding_), std::end(discarding_), true) != std::end(discarding_);
}

void XcbClipboardReader::SendPendingAsk()
{
    if (!askPending_)
        return;
    if (Discarding()) {
        deferredOnce_ = true;
        return;
    }
    askPending_ = false;
    deferredOnce_ = false;
    Request(utf8_);
}

std::optional<std::string> XcbClipboardReader::Text(std::chrono::milliseconds budget)
{
    if (broken_ || connection_ == nullptr)
        return std::nullopt;
    const Clock::time_point until = Clock::now() + budget;
    for (;;) {
        HandleEvents(until);
        if (stage_ == Stage::Done || stage_ == Stage::Idle)
            break;
        if (xcb_connection_has_error(connection_) != 0) {
            // The server went away; the toolkit will find out on its own.
            broken_ = true;
            return std::nullopt;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) {
            GiveUp();
            return std::string();
        }
        pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
            GiveUp();
            return std::string();
        }
    }
    if (stage_ == Stage::Idle)
        return std::string();
    // Once taken, the text is not handed out again.
    stage_ = Stage::Idle;
    std::string text;
    text.swap(text_);
    return text;
}

// Too late: the rest of this answer, if it ever comes, is thrown away.
void XcbClipboardReader::GiveUp()
{
    if (stage_ == Stage::Incremental) {
        if (const int index = IndexOf(property_); index >= 0)
            discarding_[index] = true;
    }
    stage_ = Stage::Discarding;
    askPending_ = false;
}

void XcbClipboardReader::HandleEvents(Clock::time_point until)
{
    if (connection_ == nullptr)
        return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        ++eventsTaken_;
        Handle(event);
        std::free(event);
        SendPendingAsk();
        if (Clock::now() >= until) {
            // A client that keeps changing our properties would keep us here for good: the rest
            // waits for a later turn of the event loop, after as long a pause, so the bar goes on.
            // An empty socket later does not mean the flood is over: the server may hold far more.
            ResumeLater();
            buried_ = true;
            break;
        }
    }
    SendPendingAsk();
    xcb_flush(connection_);
}

void XcbClipboardReader::ResumeLater()
{
    if (resume_ == nullptr || resume_->isActive())
        return;
    // The socket is not even looked at during the pause: a flooding client would otherwise have
    // the notifier fire again at once, and the pause would be none.
    notifier_->setEnabled(false);
    ++pauses_;
    resume_->start();
}

bool XcbClipboardReader::Paused() const
{
    return resume_ != nullptr && resume_->isActive();
}

// The size of one of our properties and whether it announces pieces (INCR), without its bytes.
XcbClipboardReader::PropertyShape XcbClipboardReader::ShapeOf(std::uint32_t property)
{
    PropertyShape shape;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    if (reply != nullptr) {
        shape.incremental = reply->type == incr_;
        shape.empty = reply->bytes_after == 0;
        std::free(reply);
    }
    return shape;
}

// Deletes a piece nobody wants (after the cap, too late, or of an earlier request); an empty piece
// ends the pieces.
void XcbClipboardReader::Discard(int index, bool announcement)
{
    const std::uint32_t property = properties_[index];
    // The shape costs a round trip: asked only when it decides something, so that a backlog of
    // changes from a flooding client goes as fast as the deletions can be sent.
    if (announcement)
        discarding_[index] = ShapeOf(property).incremental;
    else if (discarding_[index] && ShapeOf(property).empty)
        discarding_[index] = false;
    xcb_delete_property(connection_, window_, property);
}

void XcbClipboardReader::Handle(const void* raw)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(raw);
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (notify->requestor != window_)
            return;
        const int index = IndexOf(notify->property);
        if (index >= 0)
            noticePending_[index] = false;
        const bool current = stage_ == Stage::Waiting && !askPending_ &&
                             (notify->property == property_ ||
                              (notify->property == XCB_ATOM_NONE && notify->target == target_));
        if (current) {
            OnAnswer(notify->property, notify->target);
        } else if (index >= 0) {
            // A late answer: deleting it also lets a large one go on, piece by piece, to its end.
            Discard(index, true);
        }
        return;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        const int index = IndexOf(change->atom);
        if (change->window != window_ || change->state != XCB_PROPERTY_NEW_VALUE || index < 0)
            return;
        // The answer being written: its notice follows, and only then may the property go (the
        // owner watches for that only once it has sent the notice).
        if (noticePending_[index])
            return;
        if (change->atom == property_ && stage_ == Stage::Incremental)
            return ReadChunk();
        Discard(index, false);
        return;
    }
    default:
        return;
    }
}

void XcbClipboardReader::OnAnswer(std::uint32_t property, std::uint32_t target)
{
    if (property == XCB_ATOM_NONE) {
        // Refused: an owner of older ways may still give Latin-1 text.
        if (target == utf8_) {
            Request(XCB_ATOM_STRING);
            return;
        }
        stage_ = Stage::Done;
        return;
    }
    ReadPlain();
}

// The answer is in the property: either the text itself, or INCR, announcing pieces.
void XcbClipboardReader::ReadPlain()
{
    std::uint32_t offset = 0;
    for (;;) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, offset / 4,
                                          ReadPiece / 4),
            nullptr);
        if (reply == nullptr) {
            stage_ = Stage::Done;
            return;
        }
        if (reply->type == incr_) {
            std::free(reply);
            // Deleting the announcement asks for the first piece.
            stage_ = Stage::Incremental;
            firstPiece_ = true;
            xcb_delete_property(connection_, window_, property_);
            return;
        }
        if (offset == 0 && !AcceptType(reply->type)) {
            std::free(reply);
            xcb_delete_property(connection_, window_, property_);
            return OnAnswer(XCB_ATOM_NONE, target_);
        }
        const auto size = static_cast<std::size_t>(xcb_get_property_value_length(reply));
        const bool more = reply->bytes_after > 0 && reply->format == 8;
        Take(static_cast<const std::uint8_t*>(xcb_get_property_value(reply)), reply->format == 8 ? size : 0);
        std::free(reply);
        if (!more || Full() || size == 0) {
            cut_ = cut_ || more;
            break;
        }
        offset += static_cast<std::uint32_t>(size);
    }
    xcb_delete_property(connection_, window_, property_);
    Finish();
}

// One piece of a large answer; an empty one ends it.
void XcbClipboardReader::ReadChunk()
{
    const auto wanted = static_cast<std::uint32_t>(std::min<std::size_t>(maxBytes_ - std::min(maxBytes_, text_.size()) + 4,
                                                                         ReadPiece));
    std::uint32_t offset = 0;
    bool empty = true;
    for (;;) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, offset / 4,
                                          (wanted + 3) / 4),
            nullptr);
        if (reply == nullptr) {
            stage_ = Stage::Done;
            return;
        }
        const auto size = static_cast<std::size_t>(xcb_get_property_value_length(reply));
        const bool more = reply->bytes_after > 0;
        if (firstPiece_ && offset == 0 && (size > 0 || more)) {
            firstPiece_ = false;
            if (!AcceptType(reply->type)) {
                // Pieces of something that is not text (a picture offered under any name).
                std::free(reply);
                xcb_delete_property(connection_, window_, property_);
                discarding_[IndexOf(property_)] = true;
                text_.clear();
                cut_ = false;
                stage_ = Stage::Done;
                return;
            }
        }
        empty = empty && size == 0 && !more;
        Take(static_cast<const std::uint8_t*>(xcb_get_property_value(reply)), reply->format == 8 ? size : 0);
        std::free(reply);
        if (!more || size == 0 || Full()) {
            cut_ = cut_ || (more && Full());
            break;
        }
        offset += static_cast<std::uint32_t>(size);
    }
    // Deleting the piece asks for the next one, also when we have enough: the rest is then thrown
    // away as it comes.
    xcb_delete_property(connection_, window_, property_);
    if (empty || Full()) {
        if (!empty) {
            cut_ = true;
            discarding_[IndexOf(property_)] = true;
        }
        Finish();
    }
}

// What the owner says it sent must be text: some owners answer any question with what they hold.
// A STRING answer is Latin-1 whatever was asked.
bool XcbClipboardReader::AcceptType(std::uint32_t type)
{
    if (type == XCB_ATOM_STRING) {
        target_ = XCB_ATOM_STRING;
        return true;
    }
    return type == utf8_ || type == utf8Mime_;
}

void XcbClipboardReader::Take(const std::uint8_t* bytes, std::size_t size)
{
    std::size_t start = 0;
    if (text_.empty()) {
        while (start < size && bytes[start] <= 32)
            ++start;
    }
    const std::size_t room = maxBytes_ - std::min(maxBytes_, text_.size());
    const std::size_t count = std::min(room, size - start);
    text_.append(reinterpret_cast<const char*>(bytes) + start, count);
    if (count < size - start)
        cut_ = true;
}

void XcbClipboardReader::Finish()
{
    if (target_ == XCB_ATOM_STRING) {
        text_ = Latin1ToUtf8(text_);
        if (text_.size() > maxBytes_) {
            text_.resize(maxBytes_);
            cut_ = true;
        }
    }
    if (cut_)
        CutAtWholeCharacter(text_);
    // Pieces still to come of a text taken in part are thrown away as they arrive.
    stage_ = Stage::Done;
}

std::unique_ptr<ClipboardReader> CreateClipboardReader()
{
    return std::make_unique<XcbClipboardReader>();
}

} // namespace quillet
