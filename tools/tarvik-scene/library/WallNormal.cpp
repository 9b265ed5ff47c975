// A wall's normal.
#include "library/WallNormal.h"

#include <cmath>

// Sums one cross-product term per edge, the last edge closing back to the first corner, and scales
// the sum to unit length.
Vec3 WallNormal(const TZed& wall) {
    const TVertex corners[4] = {wall.P1, wall.P2, wall.P3, wall.P4};
    Vec3 n;
    for (int i = 0; i < 4; ++i) {
        const TVertex& a = corners[i];
        const TVertex& b = corners[(i + 1) % 4];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // The negated test also sends a NaN length to +y.
    if (!(length > 1e-12)) return {0, 1, 0};
    return {n.x / length, n.y / length, n.z / length};
}
