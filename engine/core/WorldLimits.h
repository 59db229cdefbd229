#pragma once
// How far authored and recorded things may reach. A float keeps better than a centimetre out to 100 km
// from the origin, and every level fits in a few km; a point beyond that is an authoring mistake, and one
// at 1e30 m makes routes, physics and drawing meaningless (a route through it once hung the level start).
namespace crumple::WorldLimits {

constexpr float kMaxCoordinateM = 100000.0f; // any position's x, y or z, m from the origin
constexpr float kMaxScale = 10000.0f;        // a transform's scale, either way, per axis
constexpr float kMaxSizeM = 10000.0f;        // a collider's size, radius or height

} // namespace crumple::WorldLimits
