/*
 * Holds one global, non-owning pointer to the UI source, null until set.
 */
#include "engine/render/UiDrawSource.h"

namespace engine {
namespace {
UiDrawSource* g_source = nullptr;
}

UiDrawSource* UiDrawSource::Current() { return g_source; }
void UiDrawSource::SetCurrent(UiDrawSource* source) { g_source = source; }

}  // namespace engine
