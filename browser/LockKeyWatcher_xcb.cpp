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

// The Xkb extension on Qt's connection, null when the server has none.
const xcb_query_extension_reply_t *useXkb(xcb_connection_t *connection)
{
    xcb_xkb_use_extension_reply_t *use = xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
        nullptr);
    const bool supported = use && use->supported;
    std::free(use);
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_xkb_id);
    return supported && extension && extension->present ? extension : nullptr;
}

// Under X11 the lock keys are the keyboard's named Xkb indicators; an indicator-state
// notification on Qt's own connection tells when to read them again.
class XcbLockKeyWatcher final : public LockKeyWatcher, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    XcbLockKeyWatcher(xcb_connection_t *connection, uint8_t xkbFirstEvent, QObject *parent);
    ~XcbLockKeyWatcher() override;

    State state() const override { return m_state; }
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    // Reads the indicators; true when the state changed.
    bool read();

    xcb_connection_t *m_connection;
    uint8_t m_xkbFirstEvent;
    xcb_atom_t m_atoms[3] = {};
    State m_state;
};

XcbLockKeyWatcher::XcbLockKeyWatcher(xcb_connection_t *connection, uint8_t xkbFirstEvent,
                                     QObject *parent)
    : LockKeyWatcher(parent)
    , m_connection(connection)
    , m_xkbFirstEvent(xkbFirstEvent)
{
    const char *names[3] = { "Caps Lock", "Num Lock", "Scroll Lock" };
    for (int i = 0; i < 3; ++i)
        m_atoms[i] = internAtom(m_connection, names[i]);

    // Only the indicator-state bit is touched: Qt keeps its own Xkb selection on this connection.
    xcb_xkb_select_events(m_connection, XCB_XKB_ID_USE_CORE_KBD,
                          XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY, 0,
                          XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY, 0, 0, nullptr);
    xcb_flush(m_connection);
    QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
    read();
}

XcbLockKeyWatcher::~XcbLockKeyWatcher()
{
    if (QAbstractEventDispatcher::instance())
        QAbstractEventDispatcher::instance()->removeNativeEventFilter(this);
}

bool XcbLockKeyWatcher::read()
{
    bool found[3] = {};
    State next;
    next.caps = indicatorOn(m_connection, m_atoms[0], &found[0]);
    next.num = indicatorOn(m_connection, m_atoms[1], &found[1]);
    next.scroll = indicatorOn(m_connection, m_atoms[2], &found[2]);
    next.known = found[0] || found[1] || found[2];
    const bool different = next.known != m_state.known || next.caps != m_state.caps
        || next.num != m_state.num || next.scroll != m_state.scroll;
    m_state = next;
    return different;
}

bool XcbLockKeyWatcher::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) == m_xkbFirstEvent
        && reinterpret_cast<xcb_xkb_indicator_state_notify_event_t *>(event)->xkbType
            == XCB_XKB_INDICATOR_STATE_NOTIFY
        && read())
        emit changed();
    return false;
}

} // namespace

// On any other platform (Wayland, offscreen), or an X server without Xkb, no lock state.
LockKeyWatcher *LockKeyWatcher::create(QObject *parent)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    const xcb_query_extension_reply_t *xkb = connection ? useXkb(connection) : nullptr;
    if (!xkb)
        return new NoLockKeyWatcher(parent);
    return new XcbLockKeyWatcher(connection, xkb->first_event, parent);
}

#include "LockKeyWatcher_xcb.moc"
