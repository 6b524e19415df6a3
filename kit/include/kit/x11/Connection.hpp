#pragma once
// One connection to the X server with the atoms and extensions the backend uses. The
// main thread owns one; every capture worker opens its own so its events stay its own.

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit::x11 {

struct Atoms {
    xcb_atom_t WM_PROTOCOLS = XCB_NONE;
    xcb_atom_t WM_DELETE_WINDOW = XCB_NONE;
    xcb_atom_t WM_TAKE_FOCUS = XCB_NONE;
    xcb_atom_t WM_STATE = XCB_NONE;
    xcb_atom_t WM_WINDOW_ROLE = XCB_NONE;
    xcb_atom_t UTF8_STRING = XCB_NONE;
    xcb_atom_t _NET_WM_WINDOW_OPACITY = XCB_NONE;
    xcb_atom_t _MOTIF_WM_HINTS = XCB_NONE;
    xcb_atom_t RESOURCE_MANAGER = XCB_NONE;
    xcb_atom_t _NET_WM_CM_S = XCB_NONE;  // of the default screen
};

class Connection {
public:
    // Connects to `displayName` (the environment's display when empty); null on failure.
    static std::shared_ptr<Connection> open(const std::string& displayName = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* xcb() const { return connection_; }
    xcb_ewmh_connection_t* ewmh() { return &ewmh_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }
    int screenNumber() const { return screenNumber_; }
    const Atoms& atoms() const { return atoms_; }
    int fd() const { return xcb_get_file_descriptor(connection_); }
    bool hasError() const { return xcb_connection_has_error(connection_) != 0; }

    bool hasComposite() const { return hasComposite_; }
    bool hasDamage() const { return hasDamage_; }
    std::uint8_t damageEventBase() const { return damageEventBase_; }
    bool hasShm() const { return hasShm_; }
    bool hasRandr() const { return hasRandr_; }
    // Client process ids from the server, for clients that do not name their own.
    bool hasResourceIds() const { return hasResourceIds_; }
    // Whether a compositing manager owns this screen's selection right now.
    bool hasCompositingManager() const;

    // Property helpers; empty results when the property is missing or malformed.
    std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const;
    std::optional<std::string> text(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const;
    xcb_atom_t atom(const char* name) const;

private:
    Connection() = default;
    bool initialise();

    xcb_connection_t* connection_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    bool hasEwmh_ = false;
    xcb_screen_t* screen_ = nullptr;
    int screenNumber_ = 0;
    Atoms atoms_;
    bool hasComposite_ = false;
    bool hasDamage_ = false;
    std::uint8_t damageEventBase_ = 0;
    bool hasShm_ = false;
    bool hasRandr_ = false;
    bool hasResourceIds_ = false;
};

} // namespace kit::x11
