#pragma once

#include <cstdint>

// The bytes one mesh's blend field holds at its peak on a lattice of size[0] x size[1] x size[2] nodes
// (SparseDistanceField::ComputeForBlending): its grids over the band, which reaches most of the lattice
// around a scan at the band the average uses. An estimate from the lattice alone, measured on scans.
std::uint64_t EstimateFieldBytes(const int size[3]);

// The bytes the blend sums of one step hold on that lattice (CBlendAccumulators), beside the fields.
std::uint64_t EstimateSumsBytes(const int size[3]);

// How many of meshes fields may be computed at once on threads threads when free bytes of memory are left
// (Platform::MemoryFreeForWork) and the sums take their share: as many as fit, at least 1 and at most
// threads and meshes.
int FieldsAtOnce(int threads, int meshes, const int size[3], std::uint64_t free);
