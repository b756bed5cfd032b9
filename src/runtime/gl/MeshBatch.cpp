/*
 * Places a mesh on the CPU: its vertices go through the sweep, the size and the matrix rows, and
 * land at the end of one shared float list, with indices shifted to match. Vertices and indices
 * grow together, so successive calls keep their drawing order. Unlit batches store the position
 * alone.
 */
#include "runtime/gl/MeshBatch.h"

#include <algorithm>
#include <cmath>

namespace rt {

void MeshBatch::Add(const MeshGeometry& part, const MeshPlacement& placement) {
    const float* m = placement.model;
    const float* n = placement.normal;
    const float r = placement.sizeRadius[3];
    // Vertex p with normal d lands at p * max(s - 2r, 0) + d * r; shapes with no sweep are scaled
    // by s, so their normals by 1 / s.
    float inner[3], normalScale[3];
    for (int a = 0; a < 3; ++a) {
        // Size 2 with r 0.25 leaves 1.5, so a corner at 0.5 with normal 1 lands at 0.75 + 0.25 =
        // 1, half the size.
        inner[a] = std::max(placement.sizeRadius[a] - 2.0f * r, 0.0f);
        normalScale[a] = r > 0.0f ? 1.0f : 1.0f / std::max(std::abs(placement.sizeRadius[a]), 1e-5f);
    }
    const std::size_t stride = VertexFloats();
    // Taken before the resize, so it counts the earlier vertices; part indices start at 0 and need
    // it added.
    const auto base = static_cast<std::uint32_t>(vertices_.size() / stride);
    const std::size_t start = vertices_.size();
    vertices_.resize(start + part.vertices.size() * stride);
    float* out = vertices_.data() + start;
    for (const MeshVertex& v : part.vertices) {
        const float x = v.position[0] * inner[0] + v.normal[0] * r;
        const float y = v.position[1] * inner[1] + v.normal[1] * r;
        const float z = v.position[2] * inner[2] + v.normal[2] * r;
        out[0] = m[0] * x + m[1] * y + m[2] * z + m[3];
        out[1] = m[4] * x + m[5] * y + m[6] * z + m[7];
        out[2] = m[8] * x + m[9] * y + m[10] * z + m[11];
        if (lit_) {
            const float nx = v.normal[0] * normalScale[0], ny = v.normal[1] * normalScale[1],
                        nz = v.normal[2] * normalScale[2];
            out[3] = n[3];
            out[4] = n[0] * nx + n[1] * ny + n[2] * nz;
            out[5] = n[4] * nx + n[5] * ny + n[6] * nz;
            out[6] = n[8] * nx + n[9] * ny + n[10] * nz;
            std::copy(placement.color, placement.color + 4, out + 7);
        }
        out += stride;
    }
    for (std::uint16_t i : part.indices) indices_.push_back(base + i);
}

}  // namespace rt
