/*
 * Opens an xcb connection to an X server and gathers what the rest of a session needs from it: the
 * chosen screen, the EWMH tables, a set of interned atoms and flags for the usable extensions.
 * open() runs initialise() once and hands out an object only if that succeeds. The flags record
 * which extensions answered with a sufficient version. The query methods afterwards each send a
 * request and wait for its reply, and turn a failed reply into an empty result.
 */
#include "kit/x11/Connection.hpp"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>

namespace kit::x11 {

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb replies are malloc'd and belong to the caller, so each is wrapped here to be released with
// free on every path. A null reply is fine, since unique_ptr doesn't call its deleter on null.
template <typename Reply>
ReplyPtr<Reply> own(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

} // namespace

std::shared_ptr<Connection> Connection::open(const std::string& displayName) {
    std::shared_ptr<Connection> connection(new Connection());
    // A null name makes xcb fall back to the DISPLAY variable. xcb_connect also writes the screen
    // number, which initialise() needs to find the right root.
    connection->connection_ = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &connection->screenNumber_);
    if (!connection->initialise()) return nullptr;
    return connection;
}

Connection::~Connection() {
    if (hasEwmh_) xcb_ewmh_connection_wipe(&ewmh_);
    if (connection_) xcb_disconnect(connection_);
}

bool Connection::initialise() {
    if (!connection_ || xcb_connection_has_error(connection_)) return false;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // The setup data lists screens as variable-length records, so they can only be stepped
    // through, not indexed. Running out before reaching screenNumber_ leaves rem at 0 and fails
    // the set-up.
    for (int i = 0; it.rem && i < screenNumber_; ++i) xcb_screen_next(&it);
    if (!it.rem) return false;
    // Points into setup data owned by the connection, so it is valid only until xcb_disconnect.
    screen_ = it.data;

    auto* ewmhCookies = xcb_ewmh_init_atoms(connection_, &ewmh_);
    hasEwmh_ = xcb_ewmh_init_atoms_replies(&ewmh_, ewmhCookies, nullptr) != 0;
    if (!hasEwmh_) return false;

    struct Wanted {
        const char* name;
        xcb_atom_t* slot;
    };
    // Must outlive the table below, which keeps only its c_str() pointer. For screen 0 the name is
    // _NET_WM_CM_S0.
    std::string cmName = "_NET_WM_CM_S" + std::to_string(screenNumber_);
    const Wanted wanted[] = {
        {"WM_PROTOCOLS", &atoms_.WM_PROTOCOLS},
        {"WM_DELETE_WINDOW", &atoms_.WM_DELETE_WINDOW},
        {"WM_TAKE_FOCUS", &atoms_.WM_TAKE_FOCUS},
        {"WM_STATE", &atoms_.WM_STATE},
        {"WM_WINDOW_ROLE", &atoms_.WM_WINDOW_ROLE},
        {"UTF8_STRING", &atoms_.UTF8_STRING},
        {"_NET_WM_WINDOW_OPACITY", &atoms_._NET_WM_WINDOW_OPACITY},
        {"_MOTIF_WM_HINTS", &atoms_._MOTIF_WM_HINTS},
        {"RESOURCE_MANAGER", &atoms_.RESOURCE_MANAGER},
        {cmName.c_str(), &atoms_._NET_WM_CM_S},
    };
    std::vector<xcb_intern_atom_cookie_t> cookies;
    // All requests go out before any reply is read, so the whole table costs about one round trip
    // instead of one per atom. Cookies keep the table's order, which lets the next loop pair them
    // by index.
    for (const auto& w : wanted) cookies.push_back(xcb_intern_atom(connection_, 0, std::strlen(w.name), w.name));
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        auto reply = own(xcb_intern_atom_reply(connection_, cookies[i], nullptr));
        if (reply) *wanted[i].slot = reply->atom;
    }

    // Each extension must be told our version before its requests are used.
    if (auto ext = xcb_get_extension_data(connection_, &xcb_composite_id); ext && ext->present) {
        auto v = own(xcb_composite_query_version_reply(connection_, xcb_composite_query_version(connection_, 0, 4), nullptr));
        // Version 0.2 is the lowest accepted, the one that added naming a window's pixmap: 0.1
        // leaves the flag false, 0.4 sets it.
        hasComposite_ = v && (v->major_version > 0 || v->minor_version >= 2);
    }
    if (auto ext = xcb_get_extension_data(connection_, &xcb_xfixes_id); ext && ext->present) {
        // No flag is kept here: the exchange itself matters, and the reply is taken so that it
        // gets freed.
        auto v = own(xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 5, 0), nullptr));
        (void)v;
    }
    if (auto ext = xcb_get_extension_data(connection_, &xcb_damage_id); ext && ext->present) {
        auto v = own(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
        hasDamage_ = v != nullptr;
        // The server assigns extension event numbers at run time, so Damage events can only be
        // recognised relative to this base.
        damageEventBase_ = ext->first_event;
    }
    if (auto ext = xcb_get_extension_data(connection_, &xcb_shm_id); ext && ext->present) {
        auto v = own(xcb_shm_query_version_reply(connection_, xcb_shm_query_version(connection_), nullptr));
        hasShm_ = v != nullptr;
    }
    if (auto ext = xcb_get_extension_data(connection_, &xcb_randr_id); ext && ext->present) {
        auto v = own(xcb_randr_query_version_reply(connection_, xcb_randr_query_version(connection_, 1, 5), nullptr));
        // RandR 1.5 introduced monitor objects; a server answering 1.4 counts as not having the
        // extension.
        hasRandr_ = v && (v->major_version > 1 || v->minor_version >= 5);
    }
    if (auto ext = xcb_get_extension_data(connection_, &xcb_res_id); ext && ext->present) {
        auto v = own(xcb_res_query_version_reply(connection_, xcb_res_query_version(connection_, 1, 2), nullptr));
        hasResourceIds_ = v && (v->server_major > 1 || v->server_minor >= 2);
    }
    // A missing reply above merely leaves a flag or atom unset, so a connection lost on the way is
    // caught here.
    return !xcb_connection_has_error(connection_);
}

bool Connection::hasCompositingManager() const {
    // A compositing manager announces itself by owning this per-screen selection. The server is
    // asked on each call, so the answer follows a manager starting or stopping.
    auto reply = own(xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atoms_._NET_WM_CM_S), nullptr));
    return reply && reply->owner != XCB_NONE;
}

std::vector<std::uint32_t> Connection::cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const {
    auto reply = own(xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, property, type, 0, 4096), nullptr));
    // On a type mismatch the server reports the actual type and sends no data, and for an absent
    // property it reports type and format 0. Both end as an empty vector, which therefore can't be
    // told from a property that holds no values.
    if (!reply || reply->type != type || reply->format != 32) return {};
    auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and each format 32 item takes four: 16 bytes give 4 values.
    int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(data, data + count);
}

std::optional<std::string> Connection::text(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const {
    auto reply = own(xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, property, type, 0, 65536), nullptr));
    if (!reply || reply->type != type || reply->format != 8) return std::nullopt;
    auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    // Built with an explicit length because property data isn't null-terminated. An existing but
    // empty property gives an empty string, whereas an absent one gives nullopt.
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// Creates the atom if the server doesn't know the name yet, so XCB_NONE means a failed request,
// not an unknown name. Each call waits for a round trip.
xcb_atom_t Connection::atom(const char* name) const {
    auto reply = own(xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

} // namespace kit::x11
