/*
 * Answers the same surface kind at every point of its object. The kind is looked up on each call,
 * so a changed GroundType takes effect at once.
 */
#pragma once
#include "ground/GroundDetection.h"
#include "ground/IGroundEntity.h"

namespace Zavrin {

// One surface kind for the whole object.
class ObjectGroundEntity : public IGroundEntity {
 public:
  Zavrin::GroundType GroundType = Zavrin::GroundType::Default;

  const GroundConfig* GetGroundConfig(const engine::Vector3&) override {
    return GroundDetection::GetGroundConfig(GroundType);
  }

  static void Describe(engine::TypeBuilder<ObjectGroundEntity>& t) {
    t.Field("GroundType", &ObjectGroundEntity::GroundType);
  }
};

}  // namespace Zavrin
