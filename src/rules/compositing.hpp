#pragma once

namespace kv::rules {

// How the views of one settings object draw their pages' layers.
enum class Compositing {
  engineChoice,      // as the engine decides: where a GPU draws them, always composited
  never,             // painted by the processor as one layer
  inFullScreenOnly,  // as never, but composited while one of the pages is in full screen
};

// What the engine is told now.
enum class Layers { engineChoice, composited, oneLayer };

// Painted on the processor, composited layers cost about 50 MiB a window (their tiles and the
// textures they are copied into) and one layer costs a few, but the engine draws a <video>
// in full screen only as a composited layer: black otherwise. So inFullScreenOnly composites
// while any page sharing the settings is in full screen, and goes back to one layer when the
// last leaves.
Layers layersFor(Compositing compositing, unsigned pagesInFullScreen);

}  // namespace kv::rules
