#pragma once
// Registers the UI components and their designer fields, so scene files can build canvases.
namespace engine {

void RegisterUiTypes();

}  // namespace engine
