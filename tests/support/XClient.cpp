#include "XClient.h"

#include "ChildProgram.h"

#include <QSet>

#include <xcb/damage.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template<typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template<typename Reply>
ReplyPointer<Reply> owned(Reply *reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

} // namespace

XClient::XClient()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
}

XClient::~XClient()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool XClient::isConnected() const
{
    return m_connection && m_screen;
}

QSize XClient::screenSize() const
{
    return QSize(m_screen->width_in_pixels, m_screen->height_in_pixels);
}

xcb_atom_t XClient::atom(const char *name)
{
    auto reply = owned(xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray XClient::property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    auto reply = owned(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1 << 16),
        nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QString XClient::title(xcb_window_t window)
{
    const QByteArray netName = property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
    if (!netName.isEmpty())
        return QString::fromUtf8(netName);
    return QString::fromLatin1(property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
}

bool XClient::isViewable(xcb_window_t window)
{
    auto attributes = owned(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

QList<XClient::Window> XClient::viewableWindows(qint64 pid)
{
    QList<Window> windows;
    auto tree = owned(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_screen->root), nullptr));
    if (!tree)
        return windows;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t child = children[i];
        const QByteArray pidValue = property(child, pidAtom, XCB_ATOM_CARDINAL);
        if (pidValue.size() != 4 || *reinterpret_cast<const quint32 *>(pidValue.constData()) != pid)
            continue;
        if (!isViewable(child))
            continue;
        auto geometry = owned(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, child), nullptr));
        auto origin = owned(xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, child, m_screen->root, 0, 0),
            nullptr));
        if (!geometry || !origin)
            continue; // gone meanwhile
        Window window;
        window.id = child;
        window.title = title(child);
        window.geometry = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        const QByteArray transient = property(child, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
        if (transient.size() == 4)
            window.transientFor = *reinterpret_cast<const xcb_window_t *>(transient.constData());
        windows.append(window);
    }
    return windows;
}

QStringList XClient::netWmState(xcb_window_t window)
{
    QStringList names;
    const QByteArray atoms = property(window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
    const auto *values = reinterpret_cast<const xcb_atom_t *>(atoms.constData());
    for (qsizetype i = 0; i < atoms.size() / qsizetype(sizeof(xcb_atom_t)); ++i) {
        auto name = owned(xcb_get_atom_name_reply(
            m_connection, xcb_get_atom_name(m_connection, values[i]), nullptr));
        if (name)
            names.append(QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                             xcb_get_atom_name_name_length(name.get())));
    }
    return names;
}

bool XClient::receivesKeys(xcb_window_t window)
{
    auto focus =
        owned(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    if (!focus)
        return false;
    if (focus->focus == window)
        return true;
    if (focus->focus != m_screen->root && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT)
        return false;
    auto pointer = owned(xcb_query_pointer_reply(
        m_connection, xcb_query_pointer(m_connection, m_screen->root), nullptr));
    return pointer && pointer->child == window;
}

void XClient::closeWindow(xcb_window_t window)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(m_connection);
}

bool XClient::xdotool(const QStringList &arguments, QString *error, int timeoutMs)
{
    const ChildProgram::Ended tool =
        ChildProgram::run(QStringLiteral("xdotool"), arguments, timeoutMs);
    if (tool.finished && !tool.crashed && tool.exitCode == 0)
        return true;
    if (error)
        *error = QStringLiteral("xdotool %1 failed: %2%3")
                     .arg(arguments.join(u' '), QString::fromLocal8Bit(tool.out),
                          QString::fromLocal8Bit(tool.err));
    return false;
}

int XClient::distinctColours(xcb_window_t window, const QRect &area)
{
    auto image = owned(xcb_get_image_reply(m_connection,
                                           xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                         window, static_cast<int16_t>(area.x()),
                                                         static_cast<int16_t>(area.y()),
                                                         static_cast<uint16_t>(area.width()),
                                                         static_cast<uint16_t>(area.height()), ~0u),
                                           nullptr));
    // A 24-bit screen (as the test's server has) keeps a pixel in 32 bits.
    if (!image || image->depth != 24
        || xcb_get_image_data_length(image.get()) != area.width() * area.height() * 4)
        return 0;
    const auto *pixels = reinterpret_cast<const quint32 *>(xcb_get_image_data(image.get()));
    QSet<quint32> colours;
    for (int i = 0; i < area.width() * area.height(); ++i)
        colours.insert(pixels[i] & 0xffffffu);
    return int(colours.size());
}

bool XClient::watch()
{
    const xcb_query_extension_reply_t *damage =
        xcb_get_extension_data(m_connection, &xcb_damage_id);
    if (!damage || !damage->present)
        return false;
    auto version = owned(xcb_damage_query_version_reply(
        m_connection,
        xcb_damage_query_version(m_connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    if (!version)
        return false;
    m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
    m_protocols = atom("WM_PROTOCOLS");
    m_ping = atom("_NET_WM_PING");
    // Structure events of the root too: a program answers a ping by sending it there with them.
    const quint32 events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_screen->root, XCB_CW_EVENT_MASK, &events);
    m_damage = xcb_generate_id(m_connection);
    xcb_damage_create(m_connection, m_damage, m_screen->root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    return true;
}

xcb_generic_event_t *XClient::next(Clock::time_point deadline)
{
    for (;;) {
        if (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            return event;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || xcb_connection_has_error(m_connection))
            return nullptr;
        pollfd fd { xcb_get_file_descriptor(m_connection), POLLIN, 0 };
        ::poll(&fd, 1, int(left));
    }
}

void XClient::discard()
{
    // Damage that is not subtracted stops further reports: start from an empty region.
    xcb_damage_subtract(m_connection, m_damage, XCB_NONE, XCB_NONE);
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
        free(event);
}

std::optional<XClient::Shown> XClient::waitForPaintedTopLevel(Clock::time_point deadline)
{
    Shown shown;
    while (xcb_generic_event_t *event = next(deadline)) {
        const auto freed = owned(event);
        const Clock::time_point now = Clock::now();
        const int type = event->response_type & ~0x80;
        if (type == XCB_MAP_NOTIFY && !shown.window) {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            if (map->event != m_screen->root || map->override_redirect)
                continue;
            auto geometry = owned(xcb_get_geometry_reply(
                m_connection, xcb_get_geometry(m_connection, map->window), nullptr));
            if (!geometry)
                continue; // gone meanwhile
            shown.window = map->window;
            shown.mapped = now;
            shown.geometry = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
        } else if (type == m_damageEvent) {
            const auto *damage = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
            const QRect area(damage->area.x, damage->area.y, damage->area.width,
                             damage->area.height);
            xcb_damage_subtract(m_connection, m_damage, XCB_NONE, XCB_NONE);
            xcb_flush(m_connection);
            if (shown.window && area.intersects(shown.geometry)) {
                shown.painted = now;
                return shown;
            }
        }
    }
    return std::nullopt;
}

std::optional<XClient::Clock::duration> XClient::ping(xcb_window_t window,
                                                      Clock::time_point deadline)
{
    const quint32 serial = ++m_pingSerial;
    xcb_client_message_event_t request {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = m_protocols;
    request.data.data32[0] = m_ping;
    request.data.data32[1] = serial; // in place of a time stamp: tells the answers apart
    request.data.data32[2] = window;
    const Clock::time_point sent = Clock::now();
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(m_connection);
    while (xcb_generic_event_t *event = next(deadline)) {
        const auto freed = owned(event);
        if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
            continue;
        const auto *answer = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (answer->type == m_protocols && answer->data.data32[0] == m_ping
            && answer->data.data32[1] == serial)
            return Clock::now() - sent;
    }
    return std::nullopt;
}

int XClient::mappedTopLevels()
{
    auto tree = owned(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_screen->root), nullptr));
    if (!tree)
        return 0;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    int mapped = 0;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto attributes = owned(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
            && !attributes->override_redirect)
            ++mapped;
    }
    return mapped;
}

bool XClient::waitForNoTopLevel(Clock::time_point deadline)
{
    while (mappedTopLevels() > 0) {
        xcb_generic_event_t *event = next(deadline);
        if (!event)
            return false;
        free(event);
    }
    return true;
}
