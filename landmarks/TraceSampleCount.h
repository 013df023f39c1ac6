#pragma once

// The number of samples of a surface trace from a primitive's length: length / (10 sizeScale) x factor,
// clamped to [lowest, highest] and truncated. A length or scale that gives no number (a zero scale with a
// zero length) gives lowest; a zero scale with a positive length gives highest.
// In: sizeScale - the mesh's size scale, (dx + dy + dz) / 400 of its box.
int TraceSampleCount(float length, float sizeScale, float factor, int lowest, int highest);
