#pragma once
// Where the viewer's camera stands to show a model or a whole track: a three-quarter front view that
// fits a model's bounds in the frame, or a high oblique view over a track's extent.
#include "engine/core/Bounds.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace viewer {

struct CameraPose {
  engine::Vector3 position;
  engine::Quaternion rotation;
  float farClip = 1000;
};

// From the model's front left, slightly above, far enough that the bounds' sphere fills most of a
// frame of this vertical field of view and aspect (width over height).
CameraPose FrameModel(const engine::Bounds& bounds, float fieldOfView, float aspect);

// Looking down at 55 degrees from the south, far enough that the whole horizontal extent is in view.
CameraPose FrameTrack(const engine::Bounds& bounds, float fieldOfView, float aspect);

}  // namespace viewer
