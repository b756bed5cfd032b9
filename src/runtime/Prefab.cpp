/*
 * Turns prefab JSON into a checked tree of plain descriptions, then builds live nodes and
 * components from it as often as asked. FromText parses and hands over to FromJson, where
 * PrefabReader walks the JSON and throws an AssetError at the first field it refuses. Instantiate
 * then works in passes over the tree: component types are looked up, nodes created, built-in
 * components added, and registered ones last. The factory map behind ComponentRegistry is shared
 * by all prefabs, and a type must be registered before a prefab using it is instantiated, though
 * not before it is read.
 */
#include "runtime/Prefab.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/Animator.h"
#include "runtime/Assets.h"
#include "runtime/BoxCollider.h"
#include "runtime/MeshRenderer.h"
#include "runtime/Node.h"
#include "runtime/ParticleEffect.h"

namespace rt {

using nlohmann::json;

// Apart from shine, these values are copied to the MeshRenderer whether or not the JSON set them,
// so the defaults here win over the component's own.
struct MeshDesc {
    MeshShape shape = MeshShape::Box;
    Vec3 size{1.0f};
    Vec3 offset{0.0f};
    Vec4 color{1.0f};
    // Empty means the JSON gave none, and the renderer then keeps the shine it was constructed
    // with.
    std::optional<float> shine;
    float radius = 0.0f;
    bool castShadows = true;
};

struct ColliderDesc {
    Vec3 size{1.0f};
    Vec3 center{0.0f};
    // Collider replaces this 0 with the node's layer before it looks for a layer in the JSON.
    int layer = 0;
};

// Unset fields keep the component's defaults.
struct ParticlesDesc {
    // Color, count, duration and playOnEnable are not optional: they overwrite the component's
    // values even when the JSON leaves them out.
    Vec4 color{1.0f};
    int count = 20;
    float duration = 1.0f;
    std::optional<Vec4> endColor;
    std::optional<Vec2> lifetime, speed, size;
    std::optional<float> spread, gravity, drag, radius;
    bool playOnEnable = false;
};

// A registered component still to be made. The type is kept as text and not looked up until
// Instantiate, so reading a prefab does not depend on what is registered.
struct ComponentDesc {
    std::string type;
    json params;
    // The JSON path of the entry, such as children[0].components[1], kept because errors can still
    // arise at instantiation, long after the reader is gone.
    std::string where;
};

// One node with its whole subtree held by value. An empty optional means the node gets no such
// component, which differs from one that is present with default values.
struct Prefab::NodeDesc {
    std::string name = "Node";
    Vec3 position{0.0f};
    Vec3 rotation{0.0f};
    Vec3 scale{1.0f};
    bool active = true;
    int layer = 0;
    std::optional<MeshDesc> mesh;
    std::optional<ColliderDesc> collider;
    std::optional<ParticlesDesc> particles;
    std::optional<std::vector<AnimationClip>> clips;
    std::vector<ComponentDesc> components;
    std::vector<NodeDesc> children;
};

namespace {

using NodeDesc = Prefab::NodeDesc;

// The map is a function-local static, so it is constructed on first use and can take registrations
// made while other static objects are still being initialised.
std::map<std::string, ComponentRegistry::Factory>& Factories() {
    static std::map<std::string, ComponentRegistry::Factory> factories;
    return factories;
}

// Builds the paths used in errors together with Index. The root's path is empty, so its keys get
// no leading dot: "mesh" at the root, but "children[0].mesh" one level down.
std::string Join(const std::string& where, const std::string& key) {
    return where.empty() ? key : where + "." + key;
}

std::string Index(const std::string& where, std::size_t i) {
    return where + "[" + std::to_string(i) + "]";
}

// The default name of a root node: "props/Sofa" gives "Sofa", and a name without a slash is
// returned whole.
std::string LastSegment(const std::string& sourceName) {
    const std::size_t slash = sourceName.rfind('/');
    return slash == std::string::npos ? sourceName : sourceName.substr(slash + 1);
}

// Reads a prefab's JSON into node descriptions, naming the JSON path of any field it refuses.
class PrefabReader {
public:
    explicit PrefabReader(const std::string& sourceName) : source_(sourceName) {}

    NodeDesc ReadNode(const json& node, const std::string& where) const {
        // Checked before any Field call, because find on JSON that is not an object finds nothing
        // and the node would pass as one with all defaults.
        if (!node.is_object()) Fail(where.empty() ? "the prefab" : where, "must be an object");
        NodeDesc desc;
        // An empty path marks the root, which is named after its source; an unnamed child is
        // called "Node".
        desc.name = where.empty() ? LastSegment(source_) : "Node";
        if (auto* v = Field(node, "name")) desc.name = String(*v, Join(where, "name"));
        if (auto* v = Field(node, "position")) desc.position = Vector(*v, Join(where, "position"));
        if (auto* v = Field(node, "rotation")) desc.rotation = Vector(*v, Join(where, "rotation"));
        if (auto* v = Field(node, "scale")) desc.scale = Vector(*v, Join(where, "scale"));
        if (auto* v = Field(node, "active")) desc.active = Bool(*v, Join(where, "active"));
        if (auto* v = Field(node, "layer")) desc.layer = Layer(*v, Join(where, "layer"));
        if (auto* v = Field(node, "mesh")) desc.mesh = Mesh(*v, Join(where, "mesh"));
        // Must come after the layer has been read, since the collider inherits desc.layer as it
        // stands at this point.
        if (auto* v = Field(node, "collider"))
            desc.collider = Collider(*v, Join(where, "collider"), desc.layer);
        if (auto* v = Field(node, "particles")) desc.particles = Particles(*v, Join(where, "particles"));
        if (auto* v = Field(node, "clips")) desc.clips = Clips(*v, Join(where, "clips"));
        if (auto* v = Field(node, "components")) desc.components = Components(*v, Join(where, "components"));
        if (auto* v = Field(node, "children")) {
            // Each child is read by a recursive call whose path grows by one step, for example
            // from children[1] to children[1].children[0].
            const std::string at = Join(where, "children");
            if (!v->is_array()) Fail(at, "must be an array of objects");
            for (std::size_t i = 0; i < v->size(); ++i)
                desc.children.push_back(ReadNode((*v)[i], Index(at, i)));
        }
        return desc;
    }

private:
    // Marked noreturn so that functions such as Shape and Property can end in a call to it without
    // returning a value.
    [[noreturn]] void Fail(const std::string& where, const std::string& problem) const {
        throw AssetError(source_ + ": \"" + where + "\" " + problem);
    }

    // Returns a pointer into the given JSON, or null when the key is absent. An explicit null
    // value counts as present, so the typed readers refuse it instead of falling back to the
    // default.
    static const json* Field(const json& object, const char* key) {
        auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }

    std::string String(const json& v, const std::string& where) const {
        if (!v.is_string()) Fail(where, "must be a string");
        return v.get<std::string>();
    }

    bool Bool(const json& v, const std::string& where) const {
        if (!v.is_boolean()) Fail(where, "must be true or false");
        return v.get<bool>();
    }

    // The default minimum is the lowest finite float, so callers that pass none accept negative
    // numbers too.
    float Number(const json& v, const std::string& where,
                 float minimum = -std::numeric_limits<float>::max()) const {
        if (!v.is_number()) Fail(where, "must be a number");
        const float value = v.get<float>();
        if (value < minimum) Fail(where, "must not be below " + std::to_string(minimum));
        return value;
    }

    int Integer(const json& v, const std::string& where, int minimum, int maximum) const {
        // The type test comes first because get throws the JSON library's own exception on a
        // non-number. Comparing as long long keeps 4294967296 from wrapping to 0 in an int and
        // passing as a layer. A value written as 3.0 is a floating-point number and is refused.
        if (!v.is_number_integer() || v.get<long long>() < minimum || v.get<long long>() > maximum)
            Fail(where,
                 "must be an integer from " + std::to_string(minimum) + " to " + std::to_string(maximum));
        return v.get<int>();
    }

    int Layer(const json& v, const std::string& where) const { return Integer(v, where, 0, 31); }

    // The numbers of an array of `count` numbers.
    std::vector<float> Numbers(const json& v, const std::string& where, std::size_t count) const {
        // Checks length and element types together, so callers may index the result up to count -
        // 1 without a further test.
        if (!v.is_array() || v.size() != count ||
            !std::all_of(v.begin(), v.end(), [](auto& e) { return e.is_number(); }))
            Fail(where, "must be an array of " + std::to_string(count) + " numbers");
        std::vector<float> out;
        for (const auto& e : v) out.push_back(e.get<float>());
        return out;
    }

    Vec3 Vector(const json& v, const std::string& where) const {
        auto n = Numbers(v, where, 3);
        return {n[0], n[1], n[2]};
    }

    Vec4 Color(const json& v, const std::string& where) const {
        if (v.is_string()) return HexColor(v.get<std::string>(), where);
        // Three numbers are an opaque color: [1, 0.5, 0] becomes (1, 0.5, 0, 1). Channels are not
        // limited to the range 0 to 1.
        if (v.is_array() && v.size() == 3) {
            auto n = Numbers(v, where, 3);
            return {n[0], n[1], n[2], 1.0f};
        }
        if (!v.is_array() || v.size() != 4) Fail(where, "must be [r,g,b,a] or \"#rrggbb\"");
        auto n = Numbers(v, where, 4);
        return {n[0], n[1], n[2], n[3]};
    }

    Vec4 HexColor(const std::string& text, const std::string& where) const {
        // Accepts # with six or eight hex digits. Testing each digit here means the stoi calls
        // below cannot throw.
        const bool shapeOk = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                             text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!shapeOk) Fail(where, "must be [r,g,b,a] or \"#rrggbb\"");
        Vec4 color{1.0f};
        // Takes two digits per channel, starting after the #. "#ff8000" gives 255/255 = 1, 128/255
        // = about 0.502 and 0, and alpha keeps its initial 1; with nine characters a fourth round
        // reads alpha from position 7.
        for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i)
            color[static_cast<int>(i)] =
                static_cast<float>(std::stoi(text.substr(1 + 2 * i, 2), nullptr, 16)) / 255.0f;
        return color;
    }

    void RequireObject(const json& v, const std::string& where) const {
        if (!v.is_object()) Fail(where, "must be an object");
    }

    MeshDesc Mesh(const json& v, const std::string& where) const {
        RequireObject(v, where);
        MeshDesc mesh;
        if (auto* s = Field(v, "shape")) mesh.shape = Shape(*s, Join(where, "shape"));
        if (auto* s = Field(v, "size")) mesh.size = Vector(*s, Join(where, "size"));
        if (auto* s = Field(v, "offset")) mesh.offset = Vector(*s, Join(where, "offset"));
        if (auto* s = Field(v, "color")) mesh.color = Color(*s, Join(where, "color"));
        if (auto* s = Field(v, "shine")) mesh.shine = Fraction(*s, Join(where, "shine"));
        if (auto* s = Field(v, "radius")) mesh.radius = Number(*s, Join(where, "radius"), 0.0f);
        if (auto* s = Field(v, "castShadows")) mesh.castShadows = Bool(*s, Join(where, "castShadows"));
        return mesh;
    }

    MeshShape Shape(const json& v, const std::string& where) const {
        // A new shape needs an entry here and its name in the error text below, which is written
        // out by hand.
        static const std::pair<const char*, MeshShape> shapes[] = {
            {"box", MeshShape::Box},         {"cylinder", MeshShape::Cylinder},
            {"sphere", MeshShape::Sphere},   {"cone", MeshShape::Cone},
            {"quad", MeshShape::Quad},       {"roundedBox", MeshShape::RoundedBox},
            {"capsule", MeshShape::Capsule}, {"torus", MeshShape::Torus},
            {"wedge", MeshShape::Wedge}};
        const std::string name = String(v, where);
        for (const auto& [key, shape] : shapes)
            if (name == key) return shape;
        Fail(where,
             "must be one of box, roundedBox, cylinder, cone, sphere, capsule, torus, wedge, quad (not \"" +
                 name + "\")");
    }

    ColliderDesc Collider(const json& v, const std::string& where, int nodeLayer) const {
        RequireObject(v, where);
        ColliderDesc collider;
        // Set before the JSON is read, so an explicit layer, even 0, replaces the inherited one.
        collider.layer = nodeLayer;
        if (auto* s = Field(v, "size")) collider.size = Vector(*s, Join(where, "size"));
        if (auto* s = Field(v, "center")) collider.center = Vector(*s, Join(where, "center"));
        if (auto* s = Field(v, "layer")) collider.layer = Layer(*s, Join(where, "layer"));
        return collider;
    }

    ParticlesDesc Particles(const json& v, const std::string& where) const {
        RequireObject(v, where);
        ParticlesDesc particles;
        if (auto* s = Field(v, "color")) particles.color = Color(*s, Join(where, "color"));
        if (auto* s = Field(v, "count")) particles.count = Integer(*s, Join(where, "count"), 0, 100000);
        if (auto* s = Field(v, "duration")) particles.duration = Number(*s, Join(where, "duration"), 0.0f);
        if (auto* s = Field(v, "endColor")) particles.endColor = Color(*s, Join(where, "endColor"));
        if (auto* s = Field(v, "lifetime")) particles.lifetime = Range(*s, Join(where, "lifetime"));
        if (auto* s = Field(v, "speed")) particles.speed = Range(*s, Join(where, "speed"));
        if (auto* s = Field(v, "size")) particles.size = Range(*s, Join(where, "size"));
        if (auto* s = Field(v, "spread")) particles.spread = Number(*s, Join(where, "spread"), 0.0f);
        // Unlike spread, drag and radius, gravity has no lower bound, so a negative value is
        // accepted.
        if (auto* s = Field(v, "gravity")) particles.gravity = Number(*s, Join(where, "gravity"));
        if (auto* s = Field(v, "drag")) particles.drag = Number(*s, Join(where, "drag"), 0.0f);
        if (auto* s = Field(v, "radius")) particles.radius = Number(*s, Join(where, "radius"), 0.0f);
        if (auto* s = Field(v, "playOnEnable"))
            particles.playOnEnable = Bool(*s, Join(where, "playOnEnable"));
        return particles;
    }

    float Fraction(const json& v, const std::string& where) const {
        const float value = Number(v, where, 0.0f);
        if (value > 1.0f) Fail(where, "must be from 0 to 1");
        return value;
    }

    // A number (both ends) or [from, to], neither below 0.
    Vec2 Range(const json& v, const std::string& where) const {
        // A single number fills both ends: 2 becomes (2, 2).
        if (v.is_number()) return Vec2(Number(v, where, 0.0f));
        if (!v.is_array() || v.size() != 2) Fail(where, "must be a number or [from, to]");
        // The two ends are not compared, so [0.5, 0.1] is valid. Particle size relies on this, as
        // its pair is a start and an end, not a minimum and a maximum.
        const Vec2 range{Number(v[0], Index(where, 0), 0.0f), Number(v[1], Index(where, 1), 0.0f)};
        return range;
    }

    std::vector<ComponentDesc> Components(const json& v, const std::string& where) const {
        if (!v.is_array()) Fail(where, "must be an array of objects");
        std::vector<ComponentDesc> out;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const std::string at = Index(where, i);
            RequireObject(v[i], at);
            const json* type = Field(v[i], "type");
            if (!type) Fail(at, "needs a \"type\"");
            // Params start as an empty object, so a factory gets an object to look keys up in when
            // the entry has none. Given params are passed on unchecked, whatever their JSON type.
            ComponentDesc component{String(*type, Join(at, "type")), json::object(), at};
            if (auto* params = Field(v[i], "params")) component.params = *params;
            out.push_back(std::move(component));
        }
        return out;
    }

    std::vector<AnimationClip> Clips(const json& v, const std::string& where) const {
        RequireObject(v, where);
        std::vector<AnimationClip> clips;
        // The JSON library keeps object keys sorted, so clips come out in name order, not in the
        // order they were written.
        for (const auto& [name, clipJson] : v.items()) {
            const std::string at = Join(where, name);
            RequireObject(clipJson, at);
            AnimationClip clip;
            clip.name = name;
            if (auto* tracks = Field(clipJson, "tracks")) {
                if (!tracks->is_array()) Fail(Join(at, "tracks"), "must be an array of objects");
                for (std::size_t i = 0; i < tracks->size(); ++i)
                    clip.tracks.push_back(Track((*tracks)[i], Index(Join(at, "tracks"), i)));
            }
            // Track has sorted the keys, so back() is a track's latest. Tracks ending at 0.5 and
            // 1.2 raise the length to at least 1.2; tracks without keys are skipped, as back() on
            // an empty vector is undefined.
            for (const auto& track : clip.tracks)
                if (!track.keys.empty()) clip.length = std::max(clip.length, track.keys.back().time);
            // Read last so that an explicit length wins, even one shorter than the last key.
            if (auto* length = Field(clipJson, "length"))
                clip.length = Number(*length, Join(at, "length"), 0.0f);
            clips.push_back(std::move(clip));
        }
        return clips;
    }

    AnimationTrack::Property Property(const json& v, const std::string& where) const {
        using P = AnimationTrack::Property;
        static const std::pair<const char*, P> properties[] = {
            {"position", P::Position}, {"rotation", P::Rotation}, {"scale", P::Scale}, {"active", P::Active}};
        const std::string name = String(v, where);
        for (const auto& [key, property] : properties)
            if (name == key) return property;
        Fail(where, "must be one of position, rotation, scale, active (not \"" + name + "\")");
    }

    AnimationTrack Track(const json& v, const std::string& where) const {
        RequireObject(v, where);
        AnimationTrack track;
        if (auto* s = Field(v, "path")) track.path = String(*s, Join(where, "path"));
        if (auto* s = Field(v, "property")) track.property = Property(*s, Join(where, "property"));
        // Depends on the property, so it must follow the line above; the key format differs
        // between the two cases.
        const bool steps = track.property == AnimationTrack::Property::Active;
        if (auto* keys = Field(v, "keys")) {
            const std::string at = Join(where, "keys");
            if (!keys->is_array()) Fail(at, "must be an array of keys");
            for (std::size_t i = 0; i < keys->size(); ++i) {
                auto n = Numbers((*keys)[i], Index(at, i), steps ? 2 : 4);
                // An active key such as [0.5, 1] has its one value copied to x, y and z, which
                // lets both kinds of track share AnimationKey.
                AnimationKey key{n[0], steps ? Vec3(n[1]) : Vec3(n[1], n[2], n[3])};
                if (key.time < 0.0f) Fail(Index(at, i), "must not have a negative time");
                track.keys.push_back(key);
            }
        }
        // Keys may be written in any order. The stable sort leaves keys with equal times in their
        // written order.
        std::stable_sort(track.keys.begin(), track.keys.end(),
                         [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
        return track;
    }

    std::string source_;
};

// Pairs a new node with its description for the later passes. Both pointers are borrowed, and the
// description belongs to the prefab's tree, so these pairs serve within one Instantiate call.
struct BuiltNode {
    Node* node;
    const NodeDesc* desc;
};

// Walks the whole tree before anything is created, so an unknown type deep in a child fails
// without leaving a trace in the scene.
void CheckComponentTypes(const NodeDesc& desc, const std::string& sourceName) {
    for (const auto& component : desc.components)
        if (!ComponentRegistry::Has(component.type))
            throw AssetError(sourceName + ": \"" + component.where + "\" has the unknown component type \"" +
                             component.type + "\"");
    for (const auto& child : desc.children) CheckComponentTypes(child, sourceName);
}

// Creates the node tree below `node` in pre-order, without components.
void BuildTree(Node& node, const NodeDesc& desc, std::vector<BuiltNode>& built) {
    // Name and active flag are not applied here for the node passed in: the caller does that,
    // because the root must stay inactive until the end.
    node.SetLocalPosition(desc.position);
    node.SetLocalEulerAngles(desc.rotation);
    node.SetLocalScale(desc.scale);
    node.SetLayer(desc.layer);
    // Added before its children, so a root with children A and C, where A has a child B, gives
    // root, A, B, C. Components are added in this order.
    built.push_back({&node, &desc});
    for (const auto& childDesc : desc.children) {
        Node* child = node.CreateChild(childDesc.name);
        child->SetActive(childDesc.active);
        BuildTree(*child, childDesc, built);
    }
}

// Copies just the fields the JSON set. The size pair goes to startSize and endSize, while lifetime
// and speed fill a minimum and a maximum.
void ApplyParticleLook(ParticleEffect& particles, const ParticlesDesc& desc) {
    if (desc.endColor) particles.endColor = *desc.endColor;
    if (desc.lifetime) {
        particles.lifetimeMin = desc.lifetime->x;
        particles.lifetimeMax = desc.lifetime->y;
    }
    if (desc.speed) {
        particles.speedMin = desc.speed->x;
        particles.speedMax = desc.speed->y;
    }
    if (desc.size) {
        particles.startSize = desc.size->x;
        particles.endSize = desc.size->y;
    }
    if (desc.spread) particles.spread = *desc.spread;
    if (desc.gravity) particles.gravity = *desc.gravity;
    if (desc.drag) particles.drag = *desc.drag;
    if (desc.radius) particles.radius = *desc.radius;
    particles.playOnEnable = desc.playOnEnable;
}

void AddBuiltInComponents(Node& node, const NodeDesc& desc) {
    if (desc.mesh) {
        auto* mesh = node.AddComponent<MeshRenderer>();
        mesh->shape = desc.mesh->shape;
        mesh->size = desc.mesh->size;
        mesh->offset = desc.mesh->offset;
        mesh->color = desc.mesh->color;
        if (desc.mesh->shine) mesh->shine = *desc.mesh->shine;
        mesh->radius = desc.mesh->radius;
        mesh->castShadows = desc.mesh->castShadows;
    }
    if (desc.collider)
        node.AddComponent<BoxCollider>(desc.collider->size, desc.collider->center, desc.collider->layer);
    if (desc.particles) {
        auto* particles = node.AddComponent<ParticleEffect>();
        particles->color = desc.particles->color;
        particles->count = desc.particles->count;
        particles->duration = desc.particles->duration;
        ApplyParticleLook(*particles, *desc.particles);
    }
    // An empty clips object still adds an Animator, because the optional is set even when its list
    // has no entries.
    if (desc.clips) {
        auto* animator = node.AddComponent<Animator>();
        for (const auto& clip : *desc.clips) animator->AddClip(clip);
    }
}

void AddRegisteredComponents(Node& node, const NodeDesc& desc, const std::string& sourceName) {
    for (const auto& component : desc.components) {
        Component* made = nullptr;
        try {
            made = ComponentRegistry::Create(component.type, node, component.params);
        } catch (const AssetError&) {
            // Passed on unchanged, since wrapping it below would put a second source and path
            // around its message.
            throw;
        } catch (const std::exception& error) {
            throw AssetError(sourceName + ": \"" + component.where + "\" (" + component.type +
                             ") failed: " + error.what());
        }
        // A factory that returns null is treated as a failure, so a missing component does not go
        // unnoticed.
        if (!made)
            throw AssetError(sourceName + ": \"" + component.where + "\" (" + component.type +
                             ") was not created");
    }
}

}  // namespace

Prefab Prefab::FromJson(const json& json, const std::string& sourceName) {
    Prefab prefab;
    prefab.sourceName_ = sourceName;
    // The empty path tells ReadNode that this is the root. Copies of a Prefab share this tree
    // through the pointer, which is possible because it is const.
    prefab.root_ = std::make_shared<const NodeDesc>(PrefabReader(sourceName).ReadNode(json, ""));
    prefab.json_ = json;
    return prefab;
}

Prefab Prefab::FromText(const std::string& text, const std::string& sourceName) {
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(text, nullptr, true, true);
    } catch (const nlohmann::json::parse_error& error) {
        throw AssetError(sourceName + ": JSON syntax error at byte " + std::to_string(error.byte) + " (" +
                         error.what() + ")");
    } catch (const nlohmann::json::exception& error) {
        // A number beyond what a double holds, such as 1e400.
        throw AssetError(sourceName + ": invalid JSON (" + std::string(error.what()) + ")");
    }
    return FromJson(parsed, sourceName);
}

Node* Prefab::Instantiate(Node& parent) const {
    // A default-constructed Prefab has no tree.
    if (!root_) throw AssetError("an empty prefab cannot be instantiated");
    CheckComponentTypes(*root_, sourceName_);
    Node* root = parent.CreateChild(root_->name);
    // Keeps the copy inactive while it is built, so that components do not wake in a half-finished
    // tree.
    root->SetActive(false);
    try {
        std::vector<BuiltNode> built;
        BuildTree(*root, *root_, built);
        for (const auto& [node, desc] : built) AddBuiltInComponents(*node, *desc);
        // A separate loop, not merged with the one above: a registered component on the root may
        // look for a mesh or collider on a child that comes later in the list.
        for (const auto& [node, desc] : built) AddRegisteredComponents(*node, *desc, sourceName_);
    } catch (...) {
        // Removes the partly built copy before the exception goes on, whatever its type, so the
        // parent does not keep a fragment.
        root->Destroy();
        throw;
    }
    root->SetActive(root_->active);
    return root;
}

void ComponentRegistry::Register(const std::string& type, Factory factory) {
    // Registering a type again replaces its earlier factory.
    Factories()[type] = std::move(factory);
}

bool ComponentRegistry::Has(const std::string& type) {
    return Factories().count(type) > 0;
}

Component* ComponentRegistry::Create(const std::string& type, Node& node, const nlohmann::json& params) {
    auto it = Factories().find(type);
    if (it == Factories().end()) throw AssetError("unknown component type \"" + type + "\"");
    return it->second(node, params);
}

}  // namespace rt
