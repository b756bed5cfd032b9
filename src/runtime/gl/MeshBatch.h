#pragma once
// Meshes placed on the CPU into one vertex list per pass, drawn with one call. The furniture
// is hundreds of meshes of a dozen triangles each; a driver that shades vertices on the CPU
// (Mesa's software renderer does, and so do phone drivers' instancing fallbacks) pays a fixed
// price per instance that outweighs placing a few vertices here.
//
//   batch.Clear();
//   batch.Add(parts[shape][part], placement);   // for each mesh, in drawing order
//   upload batch.Vertices() and batch.Indices(); glDrawElements(GL_TRIANGLES, ..., GL_UNSIGNED_INT)
#include <cstdint>
#include <vector>

#include "runtime/gl/PrimitiveMeshes.h"

namespace rt {

// Where and how one mesh is drawn: the rows of its model matrix (3x4) and of its normal matrix
// (3x3 in 3x4; the w of the first row holds the shine), its size and sweep radius (see
// PrimitiveMeshes.h), its colour.
struct MeshPlacement {
    float model[12];
    float normal[12];
    float sizeRadius[4];
    float color[4];
};

// A vertex of a lit mesh in world space; the normal is not of unit length.
struct LitVertex {
    float position[3];
    float shine;
    float normal[3];
    float color[4];
};

class MeshBatch {
public:
    // lit: LitVertex; otherwise positions alone (three floats), for depth.
    explicit MeshBatch(bool lit) : lit_(lit) {}

    void Clear() {
        vertices_.clear();
        indices_.clear();
    }
    void Add(const MeshGeometry& part, const MeshPlacement& placement);

    const std::vector<float>& Vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& Indices() const { return indices_; }
    std::size_t VertexFloats() const { return lit_ ? sizeof(LitVertex) / sizeof(float) : 3; }

private:
    bool lit_;
    std::vector<float> vertices_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace rt
