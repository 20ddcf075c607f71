#pragma once

namespace Zavrin {

// Registers the sound components and their records.
void RegisterEffectsTypes();

}  // namespace Zavrin
