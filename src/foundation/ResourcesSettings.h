#pragma once
#include "engine/core/Asset.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// Templates that code creates at run time.
class ResourcesSettings : public engine::Asset {
 public:
  static void Describe(engine::TypeBuilder<ResourcesSettings>&) {}
};

}  // namespace Zavrin
