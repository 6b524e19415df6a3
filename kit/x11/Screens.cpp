/*
 * Reads monitors, scale and panel space from the X server and turns them into one layout in global
 * coordinates. queryScreens collects the monitors in root pixels, puts the primary one first,
 * builds the coordinate space from it and the scale, and converts the frames last. The visible
 * part of a monitor comes from dock struts if there are some, else from the window manager's work
 * area, else it is the whole monitor. Nothing is kept between calls, and a query that fails falls
 * back to a default instead of reporting an error.
 */
#include "kit/x11/Screens.hpp"

#include "kit/x11/Connection.hpp"

#include <xcb/randr.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace kit::x11 {

namespace {

// XCB allocates replies with malloc, so they must go back through free, not delete. A null reply
// gives an empty pointer, which the callers test before use.
template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> own(Reply* reply) {
    return {reply, &std::free};
}

// The name inside the reply has no terminating zero, so its length is passed along, and it is
// copied before the reply is freed.
std::string atomName(Connection& c, xcb_atom_t atom) {
    auto reply = own(xcb_get_atom_name_reply(c.xcb(), xcb_get_atom_name(c.xcb(), atom), nullptr));
    if (!reply) return {};
    return std::string(xcb_get_atom_name_name(reply.get()), static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

std::vector<StrutPartial> dockStruts(Connection& c) {
    std::vector<StrutPartial> struts;
    xcb_ewmh_get_windows_reply_t clients{};
    if (!xcb_ewmh_get_client_list_reply(c.ewmh(), xcb_ewmh_get_client_list(c.ewmh(), c.screenNumber()), &clients, nullptr))
        return struts;
    // Requests for all windows go out before the first answer is read, so the wait is about one
    // round trip instead of two for each window.
    std::vector<xcb_get_property_cookie_t> partial, plain;
    for (std::uint32_t i = 0; i < clients.windows_len; ++i) {
        partial.push_back(xcb_ewmh_get_wm_strut_partial(c.ewmh(), clients.windows[i]));
        plain.push_back(xcb_ewmh_get_wm_strut(c.ewmh(), clients.windows[i]));
    }
    for (std::uint32_t i = 0; i < clients.windows_len; ++i) {
        xcb_ewmh_wm_strut_partial_t p{};
        xcb_ewmh_get_extents_reply_t e{};
        // Both answers are read even when the partial strut is enough, because an unread reply
        // stays queued in the connection.
        bool hasPartial = xcb_ewmh_get_wm_strut_partial_reply(c.ewmh(), partial[i], &p, nullptr) != 0;
        bool hasPlain = xcb_ewmh_get_wm_strut_reply(c.ewmh(), plain[i], &e, nullptr) != 0;
        if (hasPartial) {
            struts.push_back({p.left, p.right, p.top, p.bottom, p.left_start_y, p.left_end_y, p.right_start_y,
                              p.right_end_y, p.top_start_x, p.top_end_x, p.bottom_start_x, p.bottom_end_x});
        } else if (hasPlain) {
            // The older strut spans its whole edge.
            constexpr std::uint32_t all = 0x7fffffff;
            struts.push_back({e.left, e.right, e.top, e.bottom, 0, all, 0, all, 0, all, 0, all});
        }
    }
    // The window ids point into this reply, so it can be released only after the loops.
    xcb_ewmh_get_windows_reply_wipe(&clients);
    return struts;
}

// The work area list has one entry for each desktop. A missing property, or a current desktop of 2
// with only one entry listed, gives no area.
std::optional<PixelRect> workArea(Connection& c) {
    std::uint32_t desktop = 0;
    if (!xcb_ewmh_get_current_desktop_reply(c.ewmh(), xcb_ewmh_get_current_desktop(c.ewmh(), c.screenNumber()), &desktop, nullptr))
        desktop = 0;
    xcb_ewmh_get_workarea_reply_t areas{};
    if (!xcb_ewmh_get_workarea_reply(c.ewmh(), xcb_ewmh_get_workarea(c.ewmh(), c.screenNumber()), &areas, nullptr))
        return std::nullopt;
    std::optional<PixelRect> area;
    if (desktop < areas.workarea_len) {
        const auto& g = areas.workarea[desktop];
        area = PixelRect{static_cast<int>(g.x), static_cast<int>(g.y), static_cast<int>(g.width), static_cast<int>(g.height)};
    }
    xcb_ewmh_get_workarea_reply_wipe(&areas);
    return area;
}

// Right and bottom edges are exclusive. {0, 0, 1920, 1080} with {0, 30, 3840, 1050} gives edges
// 1920 and 1080, so {0, 30, 1920, 1050}. Rectangles that only touch give size 0, not a negative
// one.
PixelRect intersect(PixelRect a, PixelRect b) {
    int minX = std::max(a.x, b.x), minY = std::max(a.y, b.y);
    int maxX = std::min(a.x + a.width, b.x + b.width), maxY = std::min(a.y + a.height, b.y + b.height);
    if (maxX <= minX || maxY <= minY) return {minX, minY, 0, 0};
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace

double queryBackingScale(Connection& connection) {
    // The resource database lives on the first screen's root.
    auto* setup = xcb_get_setup(connection.xcb());
    auto root = xcb_setup_roots_iterator(setup).data->root;
    auto text = connection.text(root, connection.atoms().RESOURCE_MANAGER, XCB_ATOM_STRING);
    return text ? backingScaleFromResources(*text) : 1.0;
}

ScreenLayout queryScreens(Connection& connection) {
    auto* screen = connection.screen();
    int rootWidth = screen->width_in_pixels, rootHeight = screen->height_in_pixels;
    struct Raw {
        std::string name;
        bool primary;
        PixelRect pixels;
    };
    std::vector<Raw> raw;
    if (connection.hasRandr()) {
        // The last argument, 1, asks for active monitors only.
        auto reply = own(xcb_randr_get_monitors_reply(connection.xcb(), xcb_randr_get_monitors(connection.xcb(), connection.root(), 1), nullptr));
        if (reply) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
                raw.push_back({atomName(connection, it.data->name), it.data->primary != 0,
                               {it.data->x, it.data->y, it.data->width, it.data->height}});
            }
        }
    }
    // From here on the list has at least one entry, which the primary search and raw.front() below
    // rely on.
    if (raw.empty()) raw.push_back({"default", true, {0, 0, rootWidth, rootHeight}});
    // Without a marked primary the first monitor is the primary.
    auto primary = std::find_if(raw.begin(), raw.end(), [](const Raw& r) { return r.primary; });
    if (primary == raw.end()) primary = raw.begin();
    // Moves the primary to the front and keeps the order of the rest: A, B, C with C primary
    // becomes C, A, B.
    std::rotate(raw.begin(), primary, primary + 1);

    double scale = queryBackingScale(connection);
    ScreenLayout layout;
    // The space is anchored to the primary monitor, so this has to follow the rotation.
    layout.space = CoordinateSpace(raw.front().pixels, scale);

    auto struts = dockStruts(connection);
    std::optional<PixelRect> area;
    // The work area is a single rectangle for the whole root, so it is clipped to each monitor
    // below; struts are weighed monitor by monitor.
    if (struts.empty()) area = workArea(connection);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        PixelRect visible = struts.empty() ? (area ? intersect(raw[i].pixels, *area) : raw[i].pixels)
                                           : visibleArea(raw[i].pixels, struts, rootWidth, rootHeight);
        layout.monitors.push_back({raw[i].name, i == 0, raw[i].pixels, layout.space.toGlobal(raw[i].pixels),
                                   layout.space.toGlobal(visible), scale});
    }
    return layout;
}

Point queryPointer(Connection& connection, const CoordinateSpace& space) {
    auto reply = own(xcb_query_pointer_reply(connection.xcb(), xcb_query_pointer(connection.xcb(), connection.root()), nullptr));
    if (!reply) return {};
    return space.toGlobal(reply->root_x, reply->root_y);
}

} // namespace kit::x11
