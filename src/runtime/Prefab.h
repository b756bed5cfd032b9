#pragma once
// Prefabs: a node tree described in JSON, instantiated under a parent as a deep copy.
//
// {
//   "name": "Sofa",
//   "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],      // local; rotation = Euler degrees
//   "active": true, "layer": 0,
//   "mesh": {"shape": "box"|"roundedBox"|"cylinder"|"cone"|"sphere"|"capsule"|"torus"|"wedge"|"quad",
//            "size": [x,y,z], "offset": [x,y,z], "color": [r,g,b,a] or "#rrggbb",
//            "shine": 0.25, "radius": 0.05, "castShadows": true},   // shapes: see MeshRenderer.h
//   "collider": {"size": [x,y,z], "center": [x,y,z], "layer": 11},
//   "particles": {"color": [r,g,b,a], "count": 20, "duration": 1.0,    // see ParticleEffect.h
//                 "endColor": [r,g,b,a], "lifetime": [min,max], "speed": [min,max],
//                 "size": [start,end], "spread": 60, "gravity": 2, "drag": 1, "radius": 0.1,
//                 "playOnEnable": false},                   // a range may also be one number
//   "components": [{"type": "CarController", "params": {...}}],
//   "clips": {"Take 001": {"length": 1.0,
//             "tracks": [{"path": "DoorLeft", "property": "rotation"|"position"|"scale"|"active",
//                         "keys": [[time, x, y, z], ...]}]}},     // "active" keys: [time, 0|1]
//   "children": [ ...nodes... ]
// }
// Every key is optional except that children must be objects. "clips" put an Animator on the
// node. Components are made by the ComponentRegistry from their type name; each gets its
// params and may resolve child paths in Awake. An unknown component type is an AssetError.
// A collider without a layer takes its node's; a clip without a length ends at its last key.
// The built-in components (mesh, collider, particles, clips) of the whole tree are added before
// any registered component, so an Awake also finds them on child nodes.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace rt {

class Node;
class Component;

class Prefab {
public:
    // Parses and validates a prefab; `sourceName` names it in errors. Throws AssetError.
    static Prefab FromJson(const nlohmann::json& json, const std::string& sourceName);
    static Prefab FromText(const std::string& text, const std::string& sourceName);

    const std::string& SourceName() const { return sourceName_; }
    const nlohmann::json& Json() const { return json_; }
    // Deep copy under `parent`; returns the new root node. The copy is built inactive-first so
    // components see the whole tree in Awake, then takes the prefab's active flag.
    Node* Instantiate(Node& parent) const;

    // The validated node tree a prefab instantiates from.
    struct NodeDesc;

private:
    std::string sourceName_;
    nlohmann::json json_;
    std::shared_ptr<const NodeDesc> root_;
};

// Component factories by type name, used by prefabs. A factory adds its component to the node.
class ComponentRegistry {
public:
    using Factory = std::function<Component*(Node& node, const nlohmann::json& params)>;
    static void Register(const std::string& type, Factory factory);
    static bool Has(const std::string& type);
    // Throws AssetError for an unknown type.
    static Component* Create(const std::string& type, Node& node, const nlohmann::json& params);
};

}  // namespace rt
