#include "LockKeyWatcher.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <xcb/xcb.h>
// xkb.h names a member "explicit", a C++ keyword, so the keyword is renamed while it is read;
// clang warns of a macro that hides a keyword, which is the point here.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#ifdef __clang__
#pragma clang diagnostic pop
#endif

#include <cstdlib>

// Under X11 the lock keys are the keyboard's named Xkb indicators; an indicator-state
// notification on Qt's own connection tells when to read them again.
class LockKeyWatcher::Private : public QAbstractNativeEventFilter
{
public:
    explicit Private(LockKeyWatcher *q);
    ~Private() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    // Reads the indicators; true when the state changed.
    bool read();

    LockKeyWatcher *q;
    xcb_connection_t *connection = nullptr;
    uint8_t xkbFirstEvent = 0;
    xcb_atom_t atoms[3] = {};
    State state;
};

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

bool indicatorOn(xcb_connection_t *connection, xcb_atom_t atom, bool *found)
{
    xcb_xkb_get_named_indicator_reply_t *reply = xcb_xkb_get_named_indicator_reply(
        connection,
        xcb_xkb_get_named_indicator(connection, XCB_XKB_ID_USE_CORE_KBD,
                                    XCB_XKB_LED_CLASS_DFLT_XI_CLASS, XCB_XKB_ID_DFLT_XI_ID, atom),
        nullptr);
    if (!reply) {
        *found = false;
        return false;
    }
    *found = reply->found;
    bool on = reply->on;
    std::free(reply);
    return on;
}

} // namespace

LockKeyWatcher::Private::Private(LockKeyWatcher *q)
    : q(q)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    connection = x11->connection();

    xcb_xkb_use_extension_reply_t *use = xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
        nullptr);
    const bool supported = use && use->supported;
    std::free(use);
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_xkb_id);
    if (!supported || !extension || !extension->present) {
        connection = nullptr;
        return;
    }
    xkbFirstEvent = extension->first_event;

    const char *names[3] = { "Caps Lock", "Num Lock", "Scroll Lock" };
    for (int i = 0; i < 3; ++i)
        atoms[i] = internAtom(connection, names[i]);

    // Only the indicator-state bit is touched: Qt keeps its own Xkb selection on this connection.
    xcb_xkb_select_events(connection, XCB_XKB_ID_USE_CORE_KBD,
                          XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY, 0,
                          XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY, 0, 0, nullptr);
    xcb_flush(connection);
    QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
    read();
}

LockKeyWatcher::Private::~Private()
{
    if (connection && QAbstractEventDispatcher::instance())
        QAbstractEventDispatcher::instance()->removeNativeEventFilter(this);
}

bool LockKeyWatcher::Private::read()
{
    bool found[3] = {};
    State next;
    next.caps = indicatorOn(connection, atoms[0], &found[0]);
    next.num = indicatorOn(connection, atoms[1], &found[1]);
    next.scroll = indicatorOn(connection, atoms[2], &found[2]);
    next.known = found[0] || found[1] || found[2];
    const bool different = next.known != state.known || next.caps != state.caps
        || next.num != state.num || next.scroll != state.scroll;
    state = next;
    return different;
}

bool LockKeyWatcher::Private::nativeEventFilter(const QByteArray &eventType, void *message,
                                                qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) == xkbFirstEvent
        && reinterpret_cast<xcb_xkb_indicator_state_notify_event_t *>(event)->xkbType
            == XCB_XKB_INDICATOR_STATE_NOTIFY
        && read())
        emit q->changed();
    return false;
}

LockKeyWatcher::LockKeyWatcher(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this))
{
}

LockKeyWatcher::~LockKeyWatcher() = default;

LockKeyWatcher::State LockKeyWatcher::state() const
{
    return d->state;
}
