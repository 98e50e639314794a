#include "platform/services/ClipboardHandOver.h"

#include <QByteArray>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QString>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

// The clipboard-manager protocol of X11: the owner of CLIPBOARD converts the selection
// CLIPBOARD_MANAGER to the target SAVE_TARGETS, then answers the manager's requests for the
// clipboard's data until the manager replies that it has taken them.
//
// Qt's xcb plugin does this only in its clipboard's destructor, when the application object
// is destroyed, and the program ends without that clean-up. So the hand-over runs here, on
// a connection of its own: the window on it takes CLIPBOARD over from Qt's window and serves
// the text itself, because Qt's event thread reads every event of Qt's connection and
// answering there would mean running Qt's event loop (paints, timers) at the end.

namespace rt {
namespace {

// How long a manager may take; one that never answers costs the user no more than this.
constexpr int kHandOverMs = 1000;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

enum AtomName {
    Clipboard, Manager, SaveTargets, Targets, Multiple, Timestamp, Utf8String, TextPlainUtf8,
    HandOverProperty, AtomCount
};
constexpr std::array<const char*, AtomCount> kAtomNames = {
    "CLIPBOARD", "CLIPBOARD_MANAGER", "SAVE_TARGETS", "TARGETS", "MULTIPLE", "TIMESTAMP",
    "UTF8_STRING", "text/plain;charset=utf-8", "_ZINTARA_HAND_OVER"};
using Atoms = std::array<xcb_atom_t, AtomCount>;

Atoms internAtoms(xcb_connection_t* c)
{
    std::array<xcb_intern_atom_cookie_t, AtomCount> cookies{};
    for (int i = 0; i < AtomCount; ++i)
        cookies[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(kAtomNames[i])), kAtomNames[i]);
    Atoms atoms{};
    for (int i = 0; i < AtomCount; ++i) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return atoms;
}

int eventType(const xcb_generic_event_t* event) { return event->response_type & ~0x80; }

// Whether window belongs to Qt's own connection: the server gives each client a range of
// resource ids, so this asks the server's view of ownership rather than Qt's cached one.
bool isQtWindow(xcb_window_t window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || window == XCB_NONE)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(x11->connection());
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

bool isLatin1(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

class HandOver {
public:
    HandOver(xcb_connection_t* c, int screen, const QString& text)
        : c_(c), screen_(screen), atom_(internAtoms(c)), utf8_(text.toUtf8()),
          latin1_(isLatin1(text) ? text.toLatin1() : QByteArray()),
          // A property change carries at most the maximum request less its 24-byte header;
          // a file name never comes near it, so there is no incremental transfer.
          maxBytes_(qsizetype(xcb_get_maximum_request_length(c)) * 4 - 24)
    {
    }

    void run()
    {
        if (!managerPresentAndQtOwns())
            return;
        createWindow();
        if (!readServerTime() || !takeClipboard())
            return;
        askManager();
        awaitManager();
    }

private:
    bool managerPresentAndQtOwns()
    {
        const auto managerCookie = xcb_get_selection_owner(c_, atom_[Manager]);
        const auto clipboardCookie = xcb_get_selection_owner(c_, atom_[Clipboard]);
        Reply<xcb_get_selection_owner_reply_t> manager(xcb_get_selection_owner_reply(c_, managerCookie, nullptr));
        Reply<xcb_get_selection_owner_reply_t> clipboard(xcb_get_selection_owner_reply(c_, clipboardCookie, nullptr));
        return manager && manager->owner != XCB_NONE && clipboard && isQtWindow(clipboard->owner);
    }

    void createWindow()
    {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screen_ && it.rem > 1; ++i)
            xcb_screen_next(&it);
        window_ = xcb_generate_id(c_);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, 0, window_, it.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }

    // Selections are taken with a real server time; appending nothing to a property makes
    // the server report one.
    bool readServerTime()
    {
        xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, atom_[HandOverProperty], XCB_ATOM_STRING, 8, 0,
                            nullptr);
        while (auto event = nextEvent()) {
            if (eventType(event.get()) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (notify->window == window_) {
                time_ = notify->time;
                return true;
            }
        }
        return false;
    }

    bool takeClipboard()
    {
        xcb_set_selection_owner(c_, window_, atom_[Clipboard], time_);
        Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom_[Clipboard]), nullptr));
        owner_ = owner && owner->owner == window_;
        return owner_;
    }

    void askManager()
    {
        // No list of targets in the property: the manager saves every target offered.
        xcb_delete_property(c_, window_, atom_[HandOverProperty]);
        xcb_convert_selection(c_, window_, atom_[Manager], atom_[SaveTargets], atom_[HandOverProperty], time_);
    }

    void awaitManager()
    {
        while (auto event = nextEvent()) {
            switch (eventType(event.get())) {
            case XCB_SELECTION_REQUEST:
                answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event.get()));
                break;
            case XCB_SELECTION_CLEAR:
                owner_ = false;
                break;
            case XCB_SELECTION_NOTIFY: {
                const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
                if (notify->requestor == window_ && notify->selection == atom_[Manager])
                    return;
                break;
            }
            default:
                break;
            }
        }
    }

    void answer(const xcb_selection_request_event_t& request)
    {
        xcb_atom_t property = XCB_NONE;
        const bool ours = owner_ && request.selection == atom_[Clipboard] && request.owner == window_ &&
                          (request.time == XCB_CURRENT_TIME || request.time >= time_);
        if (ours && request.target == atom_[Multiple])
            property = convertMultiple(request.requestor, request.property);
        else if (ours) // a client that names no property wants the target's own
            property = convert(request.requestor, request.target,
                               request.property != XCB_NONE ? request.property : request.target);
        notify(request, property);
    }

    // Writes the clipboard as target into the requestor's property; returns the property,
    // or None for a target the clipboard does not have.
    xcb_atom_t convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property)
    {
        if (target == atom_[Targets]) {
            const std::vector<xcb_atom_t> targets = offeredTargets();
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                                std::uint32_t(targets.size()), targets.data());
            return property;
        }
        if (target == atom_[Timestamp]) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1, &time_);
            return property;
        }
        const QByteArray* data = dataFor(target);
        if (!data || data->size() > maxBytes_)
            return XCB_NONE;
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, target, 8,
                            std::uint32_t(data->size()), data->constData());
        return property;
    }

    // MULTIPLE names (target, property) pairs in the requestor's property; a pair that
    // cannot be converted gets None as its target.
    xcb_atom_t convertMultiple(xcb_window_t requestor, xcb_atom_t property)
    {
        if (property == XCB_NONE)
            return XCB_NONE;
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x10000), nullptr));
        if (!reply || reply->format != 32)
            return XCB_NONE;
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t)) / 2 * 2;
        std::vector<xcb_atom_t> pairs(values, values + count);
        bool refused = false;
        for (int i = 0; i < count; i += 2) {
            if (pairs[i + 1] == XCB_NONE || convert(requestor, pairs[i], pairs[i + 1]) == XCB_NONE) {
                pairs[i] = XCB_NONE;
                refused = true;
            }
        }
        if (refused)
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, reply->type, 32,
                                std::uint32_t(pairs.size()), pairs.data());
        return property;
    }

    std::vector<xcb_atom_t> offeredTargets() const
    {
        std::vector<xcb_atom_t> targets = {atom_[Targets], atom_[Multiple], atom_[Timestamp],
                                           atom_[Utf8String], atom_[TextPlainUtf8]};
        if (!latin1_.isNull())
            targets.push_back(XCB_ATOM_STRING);
        return targets;
    }

    const QByteArray* dataFor(xcb_atom_t target) const
    {
        if (target == atom_[Utf8String] || target == atom_[TextPlainUtf8])
            return &utf8_;
        if (target == XCB_ATOM_STRING && !latin1_.isNull())
            return &latin1_;
        return nullptr;
    }

    void notify(const xcb_selection_request_event_t& request, xcb_atom_t property)
    {
        xcb_selection_notify_event_t event{};
        event.response_type = XCB_SELECTION_NOTIFY;
        event.time = request.time;
        event.requestor = request.requestor;
        event.selection = request.selection;
        event.target = request.target;
        event.property = property;
        // An event sent to another client is always 32 bytes.
        char bytes[32] = {};
        static_assert(sizeof event <= sizeof bytes);
        std::memcpy(bytes, &event, sizeof event);
        xcb_send_event(c_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, bytes);
    }

    // The next event, or none once the hand-over's time is up.
    Reply<xcb_generic_event_t> nextEvent()
    {
        xcb_flush(c_);
        for (;;) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(c_))
                return Reply<xcb_generic_event_t>(event);
            const qint64 left = deadline_.remainingTime();
            if (left <= 0 || xcb_connection_has_error(c_))
                return nullptr;
            pollfd socket{xcb_get_file_descriptor(c_), POLLIN, 0};
            ::poll(&socket, 1, int(left));
        }
    }

    xcb_connection_t* c_;
    int screen_;
    QDeadlineTimer deadline_{kHandOverMs};
    Atoms atom_;
    QByteArray utf8_;
    QByteArray latin1_; // null when the text is not Latin-1, which STRING must be
    qsizetype maxBytes_;
    xcb_window_t window_ = XCB_NONE;
    xcb_timestamp_t time_ = XCB_CURRENT_TIME;
    bool owner_ = false;
};

} // namespace

void handClipboardToManager()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard())
        return;
    const QString text = clipboard->text(QClipboard::Clipboard);
    if (text.isEmpty())
        return;
    int screen = 0;
    Connection connection(xcb_connect(nullptr, &screen));
    if (xcb_connection_has_error(connection.get()))
        return;
    HandOver(connection.get(), screen, text).run();
}

} // namespace rt
