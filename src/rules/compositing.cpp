/*
 * Maps a compositing mode to layers; the page count matters only for inFullScreenOnly, where 0
 * gives oneLayer and 1 or more composited.
 */
#include "rules/compositing.hpp"

namespace kv::rules {

Layers layersFor(Compositing compositing, unsigned pagesInFullScreen) {
  switch (compositing) {
    case Compositing::engineChoice:
      return Layers::engineChoice;
    case Compositing::never:
      return Layers::oneLayer;
    case Compositing::inFullScreenOnly:
      return pagesInFullScreen > 0 ? Layers::composited : Layers::oneLayer;
  }
  return Layers::engineChoice;
}

}  // namespace kv::rules
