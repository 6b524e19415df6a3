/*
 * Drives a ViewGraph directly and reports on its nodes, without needing a window. Searches bring
 * the graph up to date, then walk the root tree followed by the trees of the presentations.
 * Questions about one node go through its path from the root, because tooltips, opacity and hidden
 * state can come from an ancestor. Simulated input is sent to the graph and then flushed, so
 * results can be read as soon as the call returns.
 */
#include "kit/ui/Inspection.hpp"

#include "Nodes.hpp"
#include "kit/dispatch/MainLoop.hpp"

#include <sstream>

namespace kit::ui {

namespace {
// Depth-first search that leaves the path from the start down to the target in path. With a root
// holding A and B, and C inside B, a search for C pushes A, pops it again and ends with root, B,
// C. On failure path is left as it was.
bool pathTo(const NodePtr& from, const Node* target, std::vector<NodePtr>& path) {
    path.push_back(from);
    if (from.get() == target) return true;
    for (auto& c : from->children)
        if (pathTo(c, target, path)) return true;
    path.pop_back();
    return false;
}

// A parent is added before its descendants, and a match doesn't stop the descent, so nested
// matches are found too.
void collect(const NodePtr& n, const std::function<bool(const Node&)>& pred, std::vector<NodePtr>& out) {
    if (pred(*n)) out.push_back(n);
    for (auto& c : n->children) collect(c, pred, out);
}
} // namespace

void Inspector::flush() const {
    // Queued work runs first because it may change state, and the update then takes those changes
    // in.
    MainLoop::main().runUntilIdle();
    graph_->updateIfNeeded();
}

std::vector<NodePtr> Inspector::findAll(const std::function<bool(const Node&)>& predicate) const {
    graph_->updateIfNeeded();
    std::vector<NodePtr> out;
    // The root may be null, in which case the presentations are still searched.
    if (graph_->root()) collect(graph_->root(), predicate, out);
    for (const auto& p : graph_->presentations()) collect(p.root, predicate, out);
    return out;
}

NodePtr Inspector::find(const std::function<bool(const Node&)>& predicate) const {
    auto all = findAll(predicate);
    // The first match in tree order, with the root tree ahead of the presentations; null when
    // nothing matches.
    return all.empty() ? nullptr : all.front();
}

NodePtr Inspector::findText(const std::string& text) const {
    return find([&](const Node& n) { return n.kind() == "Text" && n.text() == text; });
}

NodePtr Inspector::findSymbol(const std::string& name) const {
    // An empty name matches the first node that has no symbol.
    return find([&](const Node& n) { return n.symbolName() == name; });
}

NodePtr Inspector::findLabel(const std::string& label) const {
    return find([&](const Node& n) { return n.accessibility() && n.accessibility()->label == label; });
}

std::vector<std::string> Inspector::texts() const {
    std::vector<std::string> out;
    for (auto& n : findAll([](const Node& n) { return n.kind() == "Text"; })) out.push_back(n->text());
    return out;
}

// The path runs from the root to the node, both included. It is empty for null and for a node that
// is no longer in a current tree, such as one kept from before a rebuild.
std::vector<NodePtr> Inspector::ancestry(const NodePtr& node) const {
    std::vector<NodePtr> path;
    if (!node) return path;
    if (graph_->root() && pathTo(graph_->root(), node.get(), path)) return path;
    for (const auto& p : graph_->presentations()) {
        path.clear();
        if (pathTo(p.root, node.get(), path)) return path;
    }
    return {};
}

NodePtr Inspector::enclosingButton(const NodePtr& node) const {
    auto path = ancestry(node);
    // Walking backwards starts at the node itself, so a button is its own answer and the innermost
    // of nested buttons wins.
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if ((*it)->kind() == "Button") return *it;
    return nullptr;
}

std::optional<std::string> Inspector::tooltip(const NodePtr& node) const {
    auto path = ancestry(node);
    // The nearest tooltip wins over those further out, and the node's own comes first.
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (auto t = (*it)->tooltip()) return t;
    return std::nullopt;
}

const Accessibility* Inspector::accessibility(const NodePtr& node) const {
    auto path = ancestry(node);
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (auto a = (*it)->accessibility()) return a;
    return nullptr;
}

double Inspector::opacity(const NodePtr& node) const {
    double o = 1;
    // Opacities multiply down the path: a parent at 0.5 and a child at 0.5 give 0.25. A node that
    // isn't found gives 1.
    for (auto& n : ancestry(node)) o *= n->presentedOpacity(graph_->now());
    return o;
}

bool Inspector::isAccessibilityHidden(const NodePtr& node) const {
    // One hidden ancestor is enough, whatever the nodes below it say.
    for (auto& n : ancestry(node))
        if (n->accessibility() && n->accessibility()->hidden) return true;
    return false;
}

// The click is sent to a place, not to the node, so whatever the graph finds at the centre of the
// frame receives it. The node must not be null.
void Inspector::tap(const NodePtr& node) const { tap(Point{node->frame.midX(), node->frame.midY()}); }

void Inspector::tap(Point p) const {
    graph_->mouseDown(p, 1);
    graph_->mouseUp(p);
    flush();
}

void Inspector::drag(Point from, Point to, int steps) const {
    graph_->mouseDown(from, 1);
    for (int i = 1; i <= steps; ++i) {
        // The fraction ends at exactly 1: from 0 to 100 in 4 steps the moves go to 25, 50, 75 and
        // 100. With zero steps only the press and release are sent.
        double f = double(i) / steps;
        graph_->mouseDragged({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    graph_->mouseUp(to);
    flush();
}

void Inspector::hover(Point p) const {
    graph_->mouseMoved(p);
    flush();
}

void Inspector::exit() const {
    graph_->mouseExited();
    flush();
}

bool Inspector::press(const KeyPress& key) const {
    bool handled = graph_->keyDown(key);
    flush();
    return handled;
}

std::shared_ptr<cairo_surface_t> Inspector::render(double scale) const {
    graph_->updateIfNeeded();
    Size s = graph_->size();
    // Rounded up so a partial pixel at the edge is kept: 10.3 points at scale 2 give 21 pixels.
    // The minimum of 1 keeps an empty graph from asking for an image without pixels.
    int w = std::max(1, static_cast<int>(std::ceil(s.width * scale)));
    int h = std::max(1, static_cast<int>(std::ceil(s.height * scale)));
    std::shared_ptr<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface.get());
    // The graph goes on drawing in points, and this turns them into pixels.
    cairo_scale(cr, scale, scale);
    graph_->draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    return surface;
}

bool Inspector::writePNG(const std::string& path, double scale) const {
    auto s = render(scale);
    return cairo_surface_write_to_png(s.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// The image must use 4 bytes per pixel, and x and y must lie inside it, as neither is checked.
Color Inspector::pixel(cairo_surface_t* image, int x, int y) {
    cairo_surface_flush(image);
    int stride = cairo_image_surface_get_stride(image);
    const unsigned char* p = cairo_image_surface_get_data(image) + y * stride + x * 4;
    double a = p[3] / 255.0;
    // Leaving early avoids dividing by zero below. For other pixels the division undoes the
    // premultiplication: red 64 with alpha 128 gives 0.5.
    if (a == 0) return Color::clear();
    // Little-endian ARGB32: B, G, R, A, premultiplied.
    return {p[2] / 255.0 / a, p[1] / 255.0 / a, p[0] / 255.0 / a, a};
}

std::string Inspector::dump() const {
    graph_->updateIfNeeded();
    std::ostringstream out;
    // A std::function because the lambda has to call itself by name.
    std::function<void(const NodePtr&, int)> walk = [&](const NodePtr& n, int depth) {
        out << std::string(depth * 2, ' ') << n->kind();
        if (!n->text().empty()) out << " \"" << n->text() << "\"";
        if (!n->symbolName().empty()) out << " [" << n->symbolName() << "]";
        if (auto a = n->accessibility(); a && a->label) out << " label=\"" << *a->label << "\"";
        out << " " << n->frame << "\n";
        for (auto& c : n->children) walk(c, depth + 1);
    };
    if (graph_->root()) walk(graph_->root(), 0);
    // Presentations start one level in, which sets them apart from the root tree.
    for (const auto& p : graph_->presentations()) walk(p.root, 1);
    return out.str();
}

} // namespace kit::ui
