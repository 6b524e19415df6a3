/*
 * Builds a description of client windows from X requests and window manager properties.
 * queryWindows reads the stacking list, turns it front to back and passes it to collectAll;
 * queryWindow passes a single id the same way. collectAll first sends the queries for the whole
 * list through request and then reads the answers through collect, so a long list does not pay a
 * round trip for each property. Windows that vanished meanwhile and desktop backgrounds are
 * dropped, so the result can be shorter than the input.
 */
#include "kit/x11/WindowList.hpp"

#include "kit/x11/Connection.hpp"
#include "kit/x11/WindowOwner.hpp"

#include <xcb/res.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace kit::x11 {

namespace {

template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> own(Reply* reply) {
    return {reply, &std::free};
}

// The ICCCM value in the first field of WM_STATE for a minimised window.
constexpr std::uint32_t kIconicState = 3;
// The EWMH desktop number of a window shown on all desktops. collect also assumes it when a window
// names no desktop.
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

// Holds the cookies of one window between sending and reading. collect has to redeem each of them
// once, or the replies pile up in the connection.
struct Pending {
    xcb_window_t window;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t pid, netName, name, wmClass, type, state, desktop, opacity, wmState, gtkID;
    std::optional<xcb_res_query_client_ids_cookie_t> clientIds;
};

bool contains(const xcb_ewmh_get_atoms_reply_t& atoms, xcb_atom_t atom) {
    return std::find(atoms.atoms, atoms.atoms + atoms.atoms_len, atom) != atoms.atoms + atoms.atoms_len;
}

// The values fill Pending in the order of its fields. The ten property cookies share one type, so
// a swapped pair would still compile and read the wrong property. Property lengths count 32-bit
// units: 1 is 4 bytes, 2 is 8 and 1024 is 4096.
Pending request(Connection& c, xcb_window_t w, xcb_atom_t gtkApplicationID) {
    auto* x = c.xcb();
    auto* e = c.ewmh();
    return {w,
            xcb_get_window_attributes(x, w),
            xcb_get_geometry(x, w),
            xcb_translate_coordinates(x, w, c.root(), 0, 0),
            xcb_ewmh_get_wm_pid(e, w),
            xcb_ewmh_get_wm_name(e, w),
            xcb_icccm_get_wm_name(x, w),
            xcb_icccm_get_wm_class(x, w),
            xcb_ewmh_get_wm_window_type(e, w),
            xcb_ewmh_get_wm_state(e, w),
            xcb_ewmh_get_wm_desktop(e, w),
            xcb_get_property(x, 0, w, c.atoms()._NET_WM_WINDOW_OPACITY, XCB_ATOM_CARDINAL, 0, 1),
            xcb_get_property(x, 0, w, c.atoms().WM_STATE, c.atoms().WM_STATE, 0, 2),
            xcb_get_property(x, 0, w, gtkApplicationID, c.atoms().UTF8_STRING, 0, 1024),
            std::nullopt};
}

// The server knows which local process owns the window's connection.
std::optional<std::int32_t> serverProcessID(xcb_connection_t* x, xcb_res_query_client_ids_cookie_t cookie) {
    auto reply = own(xcb_res_query_client_ids_reply(x, cookie, nullptr));
    if (!reply) return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        // The mask is checked to be sure the entry is a process ID, and the length before its
        // value is read.
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && xcb_res_client_id_value_value_length(it.data) >= 1)
            return static_cast<std::int32_t>(*xcb_res_client_id_value_value(it.data));
    }
    return std::nullopt;
}

// Reads the answers in any case and decides afterwards whether the window is reported. An early
// return further up would leave replies unread.
std::optional<WindowInfo> collect(Connection& c, const CoordinateSpace& space, Pending& p, std::uint32_t currentDesktop) {
    auto* x = c.xcb();
    auto* e = c.ewmh();
    auto attributes = own(xcb_get_window_attributes_reply(x, p.attributes, nullptr));
    auto geometry = own(xcb_get_geometry_reply(x, p.geometry, nullptr));
    auto origin = own(xcb_translate_coordinates_reply(x, p.origin, nullptr));
    auto opacity = own(xcb_get_property_reply(x, p.opacity, nullptr));
    auto wmState = own(xcb_get_property_reply(x, p.wmState, nullptr));
    auto gtkID = own(xcb_get_property_reply(x, p.gtkID, nullptr));

    WindowInfo info;
    info.window = p.window;
    // These three requests fail once the window is destroyed, while a missing property is normal
    // for a living one.
    bool alive = attributes && geometry && origin;

    std::uint32_t pid = 0;
    if (xcb_ewmh_get_wm_pid_reply(e, p.pid, &pid, nullptr)) info.processID = static_cast<std::int32_t>(pid);
    if (p.clientIds) {
        // The server's answer is fetched even if the window named its own process, since its
        // cookie must be redeemed; it only fills a gap.
        auto fromServer = serverProcessID(x, *p.clientIds);
        if (!info.processID) info.processID = fromServer;
    }

    xcb_ewmh_get_utf8_strings_reply_t netName{};
    if (xcb_ewmh_get_wm_name_reply(e, p.netName, &netName, nullptr)) {
        // The UTF-8 title wins over WM_NAME below, even when it is empty. The text has no
        // terminating zero, hence the explicit length.
        info.title = std::string(netName.strings, netName.strings_len);
        xcb_ewmh_get_utf8_strings_reply_wipe(&netName);
    }
    xcb_icccm_get_text_property_reply_t name{};
    if (xcb_icccm_get_wm_name_reply(x, p.name, &name, nullptr)) {
        if (!info.title) info.title = std::string(name.name, name.name_len);
        xcb_icccm_get_text_property_reply_wipe(&name);
    }

    xcb_icccm_get_wm_class_reply_t wmClass{};
    if (xcb_icccm_get_wm_class_reply(x, p.wmClass, &wmClass, nullptr)) {
        std::optional<std::string_view> applicationID;
        // Declared out here because applicationID is a view into it and must stay valid until
        // windowOwner has run.
        std::string gtk;
        if (gtkID && gtkID->format == 8 && gtkID->type == c.atoms().UTF8_STRING) {
            gtk.assign(static_cast<const char*>(xcb_get_property_value(gtkID.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(gtkID.get())));
            applicationID = gtk;
        }
        auto owner = windowOwner(wmClass.instance_name ? wmClass.instance_name : "",
                                 wmClass.class_name ? wmClass.class_name : "", applicationID);
        info.ownerName = owner.ownerName;
        info.applicationIdentifier = owner.applicationIdentifier;
        info.applicationName = owner.applicationName;
        // The instance and class strings belong to this reply, so it is released only after
        // windowOwner has read them.
        xcb_icccm_get_wm_class_reply_wipe(&wmClass);
    }

    bool isDesktop = false;
    xcb_ewmh_get_atoms_reply_t types{};
    if (xcb_ewmh_get_wm_window_type_reply(e, p.type, &types, nullptr)) {
        isDesktop = contains(types, e->_NET_WM_WINDOW_TYPE_DESKTOP);
        // The type is handled before the state: a dock that also asks to be above keeps the dock
        // layer, because the test below needs a layer of 0.
        if (contains(types, e->_NET_WM_WINDOW_TYPE_DOCK)) info.layer = kDockLayer;
        xcb_ewmh_get_atoms_reply_wipe(&types);
    }
    bool hidden = false;
    xcb_ewmh_get_atoms_reply_t states{};
    if (xcb_ewmh_get_wm_state_reply(e, p.state, &states, nullptr)) {
        if (info.layer == 0 && contains(states, e->_NET_WM_STATE_ABOVE)) info.layer = kFloatingLayer;
        hidden = contains(states, e->_NET_WM_STATE_HIDDEN);
        xcb_ewmh_get_atoms_reply_wipe(&states);
    }
    std::uint32_t desktop = kAllDesktops;
    if (!xcb_ewmh_get_wm_desktop_reply(e, p.desktop, &desktop, nullptr)) desktop = kAllDesktops;

    // The last reply has been read by now, so leaving is possible without stranding a cookie.
    if (!alive || isDesktop) return std::nullopt;

    if (opacity && opacity->format == 32 && xcb_get_property_value_length(opacity.get()) >= 4) {
        // Opacity covers the full 32-bit range: 0xFFFFFFFF gives 1.0 and 0x80000000 about 0.5. A
        // missing property has length 0 and leaves alpha at its default.
        auto value = *static_cast<const std::uint32_t*>(xcb_get_property_value(opacity.get()));
        info.alpha = value / static_cast<double>(0xFFFFFFFFu);
    }
    if (wmState && wmState->format == 32 && xcb_get_property_value_length(wmState.get()) >= 4) {
        info.isIconic = *static_cast<const std::uint32_t*>(xcb_get_property_value(wmState.get())) == kIconicState;
    }
    // Either sign is enough, since a window manager may mark a minimised window through only one
    // of them.
    info.isIconic = info.isIconic || hidden;
    info.depth = geometry->depth;
    // The position comes from the translation to the root. The geometry's own x and y are relative
    // to the parent, which is often the window manager's frame.
    info.pixels = {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
    info.bounds = space.toGlobal(info.pixels);
    bool mapped = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    // Viewable means the window and its ancestors are mapped. A viewable window on desktop 2 still
    // counts as off screen while desktop 1 is current.
    info.isOnScreen = mapped && (desktop == kAllDesktops || desktop == currentDesktop);
    return info;
}

std::uint32_t currentDesktop(Connection& c) {
    std::uint32_t desktop = 0;
    if (!xcb_ewmh_get_current_desktop_reply(c.ewmh(), xcb_ewmh_get_current_desktop(c.ewmh(), c.screenNumber()), &desktop, nullptr))
        return 0;
    return desktop;
}

std::vector<WindowInfo> collectAll(Connection& c, const CoordinateSpace& space, const std::vector<xcb_window_t>& windows) {
    auto gtk = c.atom("_GTK_APPLICATION_ID");
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    for (auto w : windows) {
        pending.push_back(request(c, w, gtk));
        if (c.hasResourceIds()) {
            // The spec names a window, and the server answers for the client that created it.
            xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            pending.back().clientIds = xcb_res_query_client_ids(c.xcb(), 1, &spec);
        }
    }
    // Read once, so the whole list is judged against the same desktop.
    auto desktop = currentDesktop(c);
    std::vector<WindowInfo> result;
    for (auto& p : pending) {
        if (auto info = collect(c, space, p, desktop)) result.push_back(std::move(*info));
    }
    return result;
}

} // namespace

// Returns an empty list when the window manager does not publish the stacking order.
std::vector<WindowInfo> queryWindows(Connection& connection, const CoordinateSpace& space) {
    xcb_ewmh_get_windows_reply_t stacking{};
    if (!xcb_ewmh_get_client_list_stacking_reply(
            connection.ewmh(), xcb_ewmh_get_client_list_stacking(connection.ewmh(), connection.screenNumber()), &stacking, nullptr))
        return {};
    // The property lists bottom to top.
    std::vector<xcb_window_t> windows(stacking.windows, stacking.windows + stacking.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&stacking);
    std::reverse(windows.begin(), windows.end());
    return collectAll(connection, space, windows);
}

// Gives nothing for a window that is gone or is a desktop background.
std::optional<WindowInfo> queryWindow(Connection& connection, const CoordinateSpace& space, xcb_window_t window) {
    auto all = collectAll(connection, space, {window});
    if (all.empty()) return std::nullopt;
    return std::move(all.front());
}

} // namespace kit::x11
