#include "XDisplay.h"

#include <QSet>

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

XDisplay::XDisplay()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
}

XDisplay::~XDisplay()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool XDisplay::isConnected() const
{
    return m_connection && m_screen;
}

xcb_atom_t XDisplay::atom(const char *name)
{
    auto reply = owned(xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray XDisplay::property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    auto reply = owned(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1 << 16),
        nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QString XDisplay::title(xcb_window_t window)
{
    const QByteArray netName = property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
    if (!netName.isEmpty())
        return QString::fromUtf8(netName);
    return QString::fromLatin1(property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
}

bool XDisplay::isViewable(xcb_window_t window)
{
    auto attributes = owned(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

QList<XDisplay::Window> XDisplay::viewableWindows(qint64 pid)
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

QStringList XDisplay::netWmState(xcb_window_t window)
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

bool XDisplay::receivesKeys(xcb_window_t window)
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

void XDisplay::closeWindow(xcb_window_t window)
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

int XDisplay::distinctColours(xcb_window_t window, const QRect &area)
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
