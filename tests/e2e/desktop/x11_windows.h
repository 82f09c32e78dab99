// The X server's own view of the top-level windows, of every program on the display:
// the title the window manager would show, where the window stands, and whether it
// is minimised. The virtual X server of the tests has no window manager, so
// every top-level window is a child of the root window.
#pragma once

#include <QGuiApplication>
#include <QList>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace brindle::test {

struct X11Window {
    xcb_window_t id = 0;
    QString title;     // _NET_WM_NAME, else WM_NAME
    QRect geometry;    // on the screen
    bool mapped = false;
    bool popup = false; // override-redirect: a menu, a tooltip
    bool minimised = false; // _NET_WM_STATE holds _NET_WM_STATE_HIDDEN
    qint64 pid = 0;    // _NET_WM_PID
};

namespace x11 {

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

inline xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

inline QByteArray property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name)
{
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
                               nullptr),
        &std::free);
    if (!reply)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

} // namespace x11

// Every child of the root window of this program's X display.
inline QList<X11Window> topLevelX11Windows()
{
    QList<X11Window> windows;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return windows;
    xcb_connection_t *connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t netName = x11::atom(connection, "_NET_WM_NAME");
    const xcb_atom_t netPid = x11::atom(connection, "_NET_WM_PID");
    const xcb_atom_t netState = x11::atom(connection, "_NET_WM_STATE");
    const xcb_atom_t hidden = x11::atom(connection, "_NET_WM_STATE_HIDDEN");
    const x11::Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr),
                                                  &std::free);
    if (!tree)
        return windows;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        X11Window window;
        window.id = children[i];
        const x11::Owned<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window.id), nullptr), &std::free);
        const x11::Owned<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window.id), nullptr),
            &std::free);
        if (!geometry || !attributes)
            continue;
        window.geometry = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
        window.mapped = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        window.popup = attributes->override_redirect;
        window.title = QString::fromUtf8(x11::property(connection, window.id, netName));
        if (window.title.isEmpty())
            window.title = QString::fromLatin1(x11::property(connection, window.id, XCB_ATOM_WM_NAME));
        const QByteArray states = x11::property(connection, window.id, netState);
        const auto *atoms = reinterpret_cast<const xcb_atom_t *>(states.constData());
        for (qsizetype n = 0; n < states.size() / qsizetype(sizeof(xcb_atom_t)); ++n)
            window.minimised = window.minimised || atoms[n] == hidden;
        const QByteArray pid = x11::property(connection, window.id, netPid);
        if (pid.size() >= 4)
            window.pid = *reinterpret_cast<const quint32 *>(pid.constData());
        windows.append(window);
    }
    return windows;
}

} // namespace brindle::test
